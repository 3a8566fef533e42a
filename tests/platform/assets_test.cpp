#include "platform/assets.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>

#include "platform/data_dir.h"
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// (psapi.h needs windows.h before it.)
#include <psapi.h>
#else
#include <sys/resource.h>
#endif
#include <zlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;

void Put32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) *out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string* out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  *out += body;
  Put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                         static_cast<uInt>(body.size()))));
}

// A PNG whose header claims width x height 8-bit RGBA, followed by a few hundred bytes of
// pixels at most, as a damaged or hostile file would be.
std::string ClaimingPng(uint32_t width, uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(&ihdr, width);
  Put32(&ihdr, height);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  PutChunk(&png, "IHDR", ihdr);
  const std::string rows(256, '\0');
  std::string packed(compressBound(static_cast<uLong>(rows.size())), '\0');
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
           reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()));
  packed.resize(packed_size);
  PutChunk(&png, "IDAT", packed);
  PutChunk(&png, "IEND", "");
  return png;
}

// Writes rows of samples as a PNG of the given colour type and depth through libpng itself, so a
// picture stored in any layout the format allows can be checked against its RGBA.
void WritePng(const fs::path& path, int width, int height, int color_type, int bit_depth,
              int interlace, const std::vector<std::vector<uint8_t>>& rows,
              const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {}) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, bit_depth, color_type, interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// The largest this process has been, in bytes.
size_t PeakMemory() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakWorkingSetSize;
#else
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
#endif
}

// A scratch assets folder with one good picture, which each case breaks in its own way.
class AssetsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Named by process too: ctest runs cases side by side, each in a process of its own, and
    // their fixtures may well sit at the same address.
    dir_ = fs::temp_directory_path() / ("brumvik-assets-" + std::to_string(getpid()) + "-" +
                                        std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_ / "textures");
    fs::create_directories(dir_ / "sounds");
    const uint8_t pixels[4 * 4 * 4] = {};
    const Status saved = SavePng((dir_ / "textures/ok.png").string(), 4, 4, pixels);
    ASSERT_TRUE(saved) << saved.message();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // A picture as large as allowed, each pixel telling where it is.
  static uint8_t Sample(int x, int y, int c) { return static_cast<uint8_t>(x * (c + 1) + y * 3); }
  void WriteLargestPicture(const std::string& name) {
    constexpr int kSide = kMaxPictureSide;
    std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        for (int c = 0; c < 4; ++c)
          pixels[(static_cast<size_t>(y) * kSide + x) * 4 + c] = Sample(x, y, c);
    const Status saved = SavePng((dir_ / name).string(), kSide, kSide, pixels.data());
    ASSERT_TRUE(saved) << saved.message();
  }

  // Loads and waits for the pictures: the message of whichever step failed, or "".
  std::string Load() {
    auto assets = LoadAssets(dir_.string(), "scene.txt");
    std::string error = assets.message();
    if (assets) {
      (*assets)->WaitUntilLoaded();
      error = (*assets)->LoadStatus().message();
      if (error.empty()) return "";
    }
    EXPECT_FALSE(error.empty());
    return error.substr(error.find("scene.txt"));  // drop the scratch folder
  }

  static std::string Scene(const std::string& more) {
    return "window \"t\" 64 48\n"
           "font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 12 U+0020 U+007E\n"
           "material ok transparent\n" +
           more + "group Root\n  sprite S material=ok\n";
  }

  fs::path dir_;
};

TEST_F(AssetsTest, LoadsAndBuildsTree) {
  Write("scene.txt", Scene(""));
  auto loaded = LoadAssets(dir_.string(), "scene.txt");
  ASSERT_TRUE(loaded) << loaded.message();
  Assets& assets = **loaded;
  EXPECT_EQ(assets.materials.size(), 1u);
  auto root = BuildTree(assets);
  ASSERT_EQ(root->child_count(), 1u);
  auto* sprite = static_cast<Sprite*>(root->child(0)->FindChild("S"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->material, assets.materials.Find("ok"));
  assets.WaitUntilLoaded();
  EXPECT_EQ(assets.LoadStatus().message(), "");
  EXPECT_TRUE(assets.materials.Ready(0));
  EXPECT_EQ(sprite->material->image.width, 4);
  EXPECT_TRUE(assets.font.Loaded());
  EXPECT_EQ(assets.waves.Count(), 0);
}

TEST_F(AssetsTest, BrokenAssetsGiveOneClearMessage) {
  const struct {
    const char* more;  // an extra scene line before the tree (line 4)
    const char* file;  // written into the folder first, or null
    std::string contents;
    const char* named;  // the message names this file
  } cases[] = {
      {"material gone opaque\n", nullptr, "", "textures/gone.png"},
      {"material bad opaque\n", "textures/bad.png", std::string("\x89PNG\r\n\x1a\nnot really"),
       "textures/bad.png"},
      {"material cut opaque\n", "textures/cut.png", ClaimingPng(64, 64), "textures/cut.png"},
      {"material huge opaque\n", "textures/huge.png", ClaimingPng(16384, 16384),
       "textures/huge.png: picture is 16384x16384, larger than 4096 a side"},
  };
  for (const auto& c : cases) {
    Write("scene.txt", Scene(c.more));
    if (c.file) Write(c.file, c.contents);
    const std::string message = Load();
    EXPECT_EQ(message.rfind("scene.txt:4: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
}

// An English picture that is missing or broken is named with its material's line, as the
// picture it stands in for would be.
TEST_F(AssetsTest, BrokenEnglishPictureIsNamedWithItsLine) {
  fs::create_directories(dir_ / "textures/en");
  fs::copy_file(dir_ / "textures/ok.png", dir_ / "textures/word.png");
  Write("scene.txt", Scene("material word opaque english\n"));
  std::string message = Load();
  EXPECT_EQ(message.rfind("scene.txt:4: ", 0), 0u) << message;
  EXPECT_NE(message.find("textures/en/word.png"), std::string::npos) << message;
  Write("textures/en/word.png", ClaimingPng(64, 64));
  message = Load();
  EXPECT_EQ(message.rfind("scene.txt:4: ", 0), 0u) << message;
  EXPECT_NE(message.find("textures/en/word.png"), std::string::npos) << message;
}

// A sound file that is missing or broken does not stop the game: its clip is declared all the
// same, and the clip bank reports it and keeps it silent.
TEST_F(AssetsTest, MissingOrBrokenWavesStillLoad) {
  Write("scene.txt", Scene("wave beep once\nwave menu loop\n"));
  Write("sounds/menu.wav", "RIFF");
  auto assets = LoadAssets(dir_.string(), "scene.txt");
  ASSERT_TRUE(assets) << assets.message();
  EXPECT_EQ((*assets)->waves.Count(), 2);
  EXPECT_TRUE((*assets)->waves.Find("beep"));
  EXPECT_TRUE((*assets)->waves.Find("menu"));
}

TEST_F(AssetsTest, MissingDescriptionOrFont) {
  EXPECT_EQ(Load(), "scene.txt: cannot open the scene description");
  Write("scene.txt", "window \"t\" 64 48\nfont /nonexistent.ttf 12 U+0020 U+007E\ngroup Root\n");
  const auto loaded = LoadAssets(dir_.string(), "scene.txt");
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.message().find("scene.txt:2: /nonexistent.ttf: cannot open"), std::string::npos)
      << loaded.message();
}

// Names outside ASCII, as an install folder or a Windows user's profile may have: the game's
// UTF-8 names reach the files on every system (on Windows through its UTF-16 calls).
TEST_F(AssetsTest, FolderAndFilesWithCyrillicNames) {
  const fs::path prefix = dir_ / fs::path(u8"Игры Пётр");
  const fs::path data = prefix / "share" / "brumvik";
  fs::create_directories(prefix / "bin");
  fs::create_directories(data / "textures");
  fs::create_directories(data / "fonts");
  const auto utf8 = [](const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
  };
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                data / "fonts" / fs::path(u8"шрифт.ttf"));
  const uint8_t pixels[4 * 4 * 4] = {};
  const Status saved = SavePng(utf8(data / "textures" / "ok.png"), 4, 4, pixels);
  ASSERT_TRUE(saved) << saved.message();
  std::ofstream(data / "scene.txt", std::ios::binary) << "window \"t\" 64 48\n"
                                                         "font fonts/шрифт.ttf 12 U+0020 U+007E\n"
                                                         "material ok transparent\n"
                                                         "group Root\n  sprite S material=ok\n";

  const std::string found = DataDirFor(utf8(prefix / "bin" / "brumvik"));
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(found.begin(), found.end())), data)) << found;
  auto loaded = LoadAssets(found, "scene.txt");
  ASSERT_TRUE(loaded) << loaded.message();
  (*loaded)->WaitUntilLoaded();
  EXPECT_EQ((*loaded)->LoadStatus().message(), "");
  EXPECT_TRUE((*loaded)->font.Loaded());
  ASSERT_EQ((*loaded)->materials.size(), 1u);
  EXPECT_TRUE((*loaded)->materials.Ready(0));
  EXPECT_EQ(DataDirFor(utf8(dir_ / "bin" / "brumvik")), "");  // no scene.txt there
}

// A header is believed only as far as the bound: a picture claiming more is refused from the
// header alone, before the pixels it claims are allocated (16384 a side would be 1 GiB).
TEST_F(AssetsTest, PictureHeaderPastTheBoundIsRefusedBeforeAllocating) {
  const struct {
    uint32_t width, height;
  } claims[] = {{16384, 16384}, {4097, 16}, {16, 4097}, {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& claim : claims) {
    const std::string name = "textures/claim.png";
    const std::string png = ClaimingPng(claim.width, claim.height);
    ASSERT_LT(png.size(), 1000u);
    Write(name, png);
    const size_t peak_before = PeakMemory();
    const Result<Image> image = LoadPng((dir_ / name).string());
    EXPECT_LT(PeakMemory() - peak_before, size_t{64} << 20) << claim.width;
    ASSERT_FALSE(image) << claim.width;
    EXPECT_NE(image.message().find("textures/claim.png: "), std::string::npos) << image.message();
    if (claim.width <= 0xFFFF) {  // libpng itself refuses the absurd ones, with its own words
      EXPECT_NE(image.message().find(": picture is " + std::to_string(claim.width) + "x" +
                                     std::to_string(claim.height) + ", larger than 4096 a side"),
                std::string::npos)
          << image.message();
    }
  }
}

TEST_F(AssetsTest, LargestPictureWithinTheBoundLoads) {
  WriteLargestPicture("textures/big.png");
  const Result<Image> image = LoadPng((dir_ / "textures/big.png").string());
  ASSERT_TRUE(image) << image.message();
  ASSERT_EQ(image->width, kMaxPictureSide);
  ASSERT_EQ(image->height, kMaxPictureSide);
  ASSERT_EQ(image->rgba.size(), size_t{kMaxPictureSide} * kMaxPictureSide * 4);
  // The first, last and a middle row whole, and the diagonal: every row lands in its place.
  for (const int y : {0, kMaxPictureSide / 2 + 1, kMaxPictureSide - 1}) {
    for (int x = 0; x < kMaxPictureSide; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(image->rgba[(static_cast<size_t>(y) * kMaxPictureSide + x) * 4 + c],
                  Sample(x, y, c))
            << x;
  }
  for (int i = 0; i < kMaxPictureSide; ++i)
    ASSERT_EQ(image->rgba[(static_cast<size_t>(i) * kMaxPictureSide + i) * 4 + 2], Sample(i, i, 2))
        << i;
}

// Every way a PNG may store its pixels comes out as the same 8-bit RGBA.
TEST_F(AssetsTest, EveryPngLayoutDecodesToRgba) {
  constexpr int kW = 5, kH = 3;  // small, yet every interlace pass has pixels
  const auto r = [](int x, int y) { return static_cast<uint8_t>(40 * x + 7 * y); };
  const auto a = [](int x, int y) { return static_cast<uint8_t>(255 - 30 * x - y); };
  const std::vector<png_color> palette = {{0, 0, 0}, {255, 0, 0}, {0, 128, 255}, {9, 9, 9}};
  const std::vector<uint8_t> palette_alpha = {0, 128, 255};  // the last entry stays opaque
  using Rgba = std::array<uint8_t, 4>;
  const struct {
    const char* name;
    int color_type, bit_depth, interlace;
    std::function<std::vector<int>(int, int)> stored;  // the samples of one pixel
    std::function<Rgba(int, int)> expected;
  } cases[] = {
      {"rgba", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE,
       [&](int x, int y) {
         return std::vector<int>{r(x, y), 1, 2, a(x, y)};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), 1, 2, a(x, y)};
       }},
      {"rgba interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7,
       [&](int x, int y) {
         return std::vector<int>{r(x, y), 1, 2, a(x, y)};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), 1, 2, a(x, y)};
       }},
      {"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE,
       [&](int x, int y) {
         return std::vector<int>{r(x, y), 3, 4};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), 3, 4, 255};
       }},
      {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7,
       [&](int x, int y) {
         return std::vector<int>{r(x, y), 3, 4};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), 3, 4, 255};
       }},
      {"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE,
       [&](int x, int y) { return std::vector<int>{r(x, y)}; },
       [&](int x, int y) {
         return Rgba{r(x, y), r(x, y), r(x, y), 255};
       }},
      {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE,
       [&](int x, int y) {
         return std::vector<int>{r(x, y), a(x, y)};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), r(x, y), r(x, y), a(x, y)};
       }},
      {"one-bit grey", PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE,
       [&](int x, int y) { return std::vector<int>{(x + y) % 2}; },
       [&](int x, int y) {
         const uint8_t v = (x + y) % 2 ? 255 : 0;
         return Rgba{v, v, v, 255};
       }},
      {"16-bit rgba", PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_NONE,
       [&](int x, int y) {  // each sample 257 times a byte, which scales down to that byte
         return std::vector<int>{r(x, y), r(x, y), 5, 5, 6, 6, a(x, y), a(x, y)};
       },
       [&](int x, int y) {
         return Rgba{r(x, y), 5, 6, a(x, y)};
       }},
      {"palette with alpha", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE,
       [&](int x, int y) { return std::vector<int>{(x + y) % 4}; },
       [&](int x, int y) {
         const int i = (x + y) % 4;
         const png_color c = palette[i];
         return Rgba{c.red, c.green, c.blue, i < 3 ? palette_alpha[i] : uint8_t{255}};
       }},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<uint8_t>> rows(kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        for (const int sample : c.stored(x, y)) {
          if (c.bit_depth == 1) {  // packed from the high bit down
            if (x % 8 == 0) rows[y].push_back(0);
            rows[y].back() |= static_cast<uint8_t>(sample << (7 - x % 8));
          } else {
            rows[y].push_back(static_cast<uint8_t>(sample));
          }
        }
      }
    }
    const fs::path path = dir_ / "textures/layout.png";
    WritePng(path, kW, kH, c.color_type, c.bit_depth, c.interlace, rows,
             c.color_type == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>{},
             c.color_type == PNG_COLOR_TYPE_PALETTE ? palette_alpha : std::vector<uint8_t>{});
    const Result<Image> image = LoadPng(path.string());
    ASSERT_TRUE(image) << c.name << ": " << image.message();
    ASSERT_EQ(image->width, kW) << c.name;
    ASSERT_EQ(image->height, kH) << c.name;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint8_t* p = &image->rgba[(static_cast<size_t>(y) * kW + x) * 4];
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), c.expected(x, y))
            << c.name << " at " << x << "," << y;
      }
    }
  }
}

// Where there are no threads the window's loop runs the loader between frames: a picture (or the
// font) per step, nothing before the first frame, and never past the pixels it may hold.
TEST_F(AssetsTest, InSlicesDecodesAPicturePerStepBetweenFrames) {
  const uint8_t pixels[2 * 2 * 4] = {};
  ASSERT_TRUE(SavePng((dir_ / "textures/two.png").string(), 2, 2, pixels));
  Write("scene.txt", Scene("material two opaque\n"));
  auto loaded = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
  ASSERT_TRUE(loaded) << loaded.message();
  Assets& assets = **loaded;
  assets.StartDecoding(1, Worker::Mode::kSlices);  // any decoded picture is too much
  EXPECT_FALSE(assets.font.Loaded()) << "loaded before the loop ran it";

  Worker::RunSlices(0);  // the font first: the game measures its texts from the start
  EXPECT_TRUE(assets.font.Loaded());
  EXPECT_FALSE(assets.materials.Ready(0));
  Worker::RunSlices(0);
  EXPECT_TRUE(assets.materials.Ready(0));
  EXPECT_FALSE(assets.materials.Ready(1));
  Worker::RunSlices(1);
  EXPECT_FALSE(assets.materials.Ready(1)) << "decoded while the first picture's pixels wait";

  assets.materials.ReleasePixels(0);  // the window made its texture
  Worker::RunSlices(0);
  EXPECT_TRUE(assets.materials.Ready(1));
  EXPECT_FALSE(assets.Loaded());
  assets.materials.ReleasePixels(1);
  Worker::RunSlices(0);
  ASSERT_TRUE(assets.Loaded());
  EXPECT_EQ(assets.LoadStatus().message(), "");
}

// The pictures decode in the order the screens first need them: those of the groups and the
// materials named, in the order given (a picture where it is first named), then the others in
// the description's order. The first names are what a window waits for.
TEST_F(AssetsTest, DecodesTheNamedPicturesFirstInTheirOrder) {
  const uint8_t pixel[4] = {};
  for (const std::string name : {"sky", "car", "tile", "rock"})
    ASSERT_TRUE(SavePng((dir_ / "textures" / (name + ".png")).string(), 1, 1, pixel));
  Write("scene.txt",
        Scene("material sky opaque\nmaterial car transparent\n"
              "material tile opaque\nmaterial rock transparent\n"
              "group Race\n  group Road\n    sprite Car material=car\n"
              "  sprite Rock material=rock\n"
              "group Splash\n  sprite Sky material=sky\n  sprite Car2 material=car\n"));
  auto loaded = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
  ASSERT_TRUE(loaded) << loaded.message();
  Assets& assets = **loaded;
  const auto index = [&](const char* name) { return size_t(assets.materials.Find(name)->index); };
  assets.DecodeFirst({"tile", "Splash", "Race"}, 2);  // "tile": the game puts it on sprites
  EXPECT_EQ(assets.FirstPictures(),
            (std::vector<size_t>{index("tile"), index("sky"), index("car")}));

  EXPECT_FALSE(assets.FirstNeedsFont()) << "no text in the first screen";

  assets.StartDecoding(0, Worker::Mode::kSlices);
  std::vector<std::string> decoded;
  while (!assets.Loaded()) {
    Worker::RunSlices(0);  // a picture (or the font) a step
    for (size_t i = 0; i < assets.materials.size(); ++i) {
      const std::string& name = assets.materials.at(i).name;
      if (assets.materials.Ready(i) && std::ranges::find(decoded, name) == decoded.end())
        decoded.push_back(name);
    }
    if (assets.font.Loaded() && std::ranges::find(decoded, "font") == decoded.end())
      decoded.push_back("font");
  }
  EXPECT_TRUE(assets.LoadStatus()) << assets.LoadStatus().message();
  EXPECT_EQ(decoded, (std::vector<std::string>{"tile", "sky", "car", "font", "rock", "ok"}));

  // A first screen that shows text waits for the font too.
  auto again = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
  ASSERT_TRUE(again) << again.message();
  (*again)->DecodeFirst({"Root"}, 1);
  EXPECT_FALSE((*again)->FirstNeedsFont());
  Write("scene.txt", Scene("group Title\n  text Version text=\"1.0\"\n"));
  auto titled = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
  ASSERT_TRUE(titled) << titled.message();
  (*titled)->DecodeFirst({"Title"}, 1);
  EXPECT_TRUE((*titled)->FirstNeedsFont());

  // In slices, however long the window gives the loader, it gets its turn back as soon as the
  // first screen's pictures are in, before the font's long step; unless that screen shows text.
  for (const bool shows_text : {false, true}) {
    Write("scene.txt", Scene(std::string("material sky opaque\ngroup First\n  sprite Sky "
                                         "material=sky\n") +
                             (shows_text ? "  text Version text=\"1.0\"\n" : "")));
    auto sliced = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
    ASSERT_TRUE(sliced) << sliced.message();
    (*sliced)->DecodeFirst({"First"}, 1);
    (*sliced)->StartDecoding(0, Worker::Mode::kSlices);
    Worker::RunSlices(3600);
    for (const size_t i : (*sliced)->FirstPictures())
      EXPECT_TRUE((*sliced)->materials.Ready(i)) << "text shown: " << shows_text;
    EXPECT_EQ((*sliced)->font.Loaded(), shows_text) << "text shown: " << shows_text;
    Worker::RunSlices(3600);
    EXPECT_TRUE((*sliced)->Loaded()) << "text shown: " << shows_text;
    EXPECT_TRUE((*sliced)->font.Loaded()) << "text shown: " << shows_text;
    // Waiting for it all runs through that turn.
    auto waited = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
    ASSERT_TRUE(waited) << waited.message();
    (*waited)->DecodeFirst({"First"}, 1);
    (*waited)->StartDecoding(0, Worker::Mode::kSlices);
    (*waited)->WaitUntilLoaded();
    EXPECT_TRUE((*waited)->font.Loaded()) << "text shown: " << shows_text;
  }
}

TEST_F(AssetsTest, InSlicesWaitingRunsTheLoaderToTheSameEnd) {
  Write("scene.txt", Scene("material missing opaque\n"));
  Write("textures/missing.png", "not a picture");
  for (const Worker::Mode mode : {Worker::Mode::kThread, Worker::Mode::kSlices}) {
    auto loaded = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
    ASSERT_TRUE(loaded) << loaded.message();
    (*loaded)->StartDecoding(0, mode);
    (*loaded)->WaitUntilLoaded();
    const std::string error = (*loaded)->LoadStatus().message();
    EXPECT_NE(error.find("scene.txt:4: "), std::string::npos) << error;
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
    EXPECT_TRUE((*loaded)->materials.Ready(0));
  }
}

// Stopping the loader (as closing the game does, through ~Assets) ends it within a row of the
// picture it is decoding, and while it waits for pixels to be released.
TEST_F(AssetsTest, StoppingEndsLoadingWithinAPicture) {
  WriteLargestPicture("textures/big.png");
  Write("scene.txt", Scene("material big opaque\n"));  // after the 4 x 4 "ok"
  constexpr size_t kOkRows = 4;
  {
    auto loaded = LoadAssets(dir_.string(), "scene.txt");
    ASSERT_TRUE(loaded) << loaded.message();
    Assets& assets = **loaded;
    // Until the big picture is under way.
    while (assets.materials.RowsDecoded() <= kOkRows && !assets.Loaded()) std::this_thread::yield();
    ASSERT_FALSE(assets.Loaded()) << "the whole picture decoded before the stop";
    assets.StopDecoding();
    EXPECT_LT(assets.materials.RowsDecoded(), kOkRows + kMaxPictureSide);
    EXPECT_TRUE(assets.materials.Ready(0));
    EXPECT_FALSE(assets.materials.Ready(1));
    ASSERT_TRUE(assets.Loaded());  // nobody waiting for it waits forever
    EXPECT_NE(assets.LoadStatus().message().find("scene.txt:4: "), std::string::npos);
    EXPECT_NE(assets.LoadStatus().message().find("big.png: decoding stopped"), std::string::npos)
        << assets.LoadStatus().message();
  }
  {
    // A window that never makes textures keeps the worker waiting after "ok"; a stop still ends it.
    auto loaded = LoadAssets(dir_.string(), "scene.txt", Decode::kLater);
    ASSERT_TRUE(loaded) << loaded.message();
    Assets& assets = **loaded;
    assets.StartDecoding(1);
    while (!assets.materials.Ready(0)) std::this_thread::yield();
    assets.StopDecoding();
    EXPECT_EQ(assets.materials.RowsDecoded(), kOkRows);
    EXPECT_FALSE(assets.materials.Ready(1));
    EXPECT_TRUE(assets.Loaded());
  }
}

}  // namespace
}  // namespace platform
