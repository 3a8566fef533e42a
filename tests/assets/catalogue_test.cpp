// Every shipped picture and sound against the catalogue in assets/src and the scene
// description, so a wrong export or a forgotten entry cannot slip in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "build_paths.h"
#include "platform/assets.h"
#include "platform/audio/wave_file.h"
#include "platform/image.h"
#include "tests/assets/catalogue_tsv.h"

namespace {

const std::string kAssets = brumvik::build::kAssetsDir;

// PNG colour types by the catalogue's pixel layout.
int ColourType(const std::string& layout) {
  if (layout == "LA") return 4;
  if (layout == "RGB") return 2;
  if (layout == "RGBA") return 6;
  return -1;
}

// The catalogue, read once for every test; a broken TSV fails the test that asks for it.
const std::vector<catalogue::Picture>& Pictures() {
  static std::vector<catalogue::Picture> pictures;
  static std::string error = [] {
    std::string e;
    catalogue::ReadPictures(kAssets, &pictures, &e);
    return e;
  }();
  EXPECT_EQ(error, "");
  return pictures;
}

const std::vector<catalogue::Clip>& Clips() {
  static std::vector<catalogue::Clip> clips;
  static std::string error = [] {
    std::string e;
    catalogue::ReadClips(kAssets, &clips, &e);
    return e;
  }();
  EXPECT_EQ(error, "");
  return clips;
}

platform::SceneDescription Description() {
  std::ifstream in(kAssets + "/scene.txt");
  std::stringstream text;
  text << in.rdbuf();
  platform::Result<platform::SceneDescription> d =
      platform::ParseSceneDescription(text.str(), "scene.txt");
  EXPECT_TRUE(d) << d.message();
  return d ? std::move(*d) : platform::SceneDescription{};
}

// Width, height, bit depth and colour type as the PNG's header stores them.
struct PngHeader {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, color_type = -1;
};

bool ReadPngHeader(const std::string& path, PngHeader* h) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[26];
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  const auto be32 = [&](int at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  h->width = be32(16);
  h->height = be32(20);
  h->bit_depth = b[24];
  h->color_type = b[25];
  return true;
}

bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

TEST(Catalogue, EveryPictureHasItsSizeAndLayout) {
  ASSERT_FALSE(Pictures().empty());
  for (const catalogue::Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    const std::string path = kAssets + "/" + platform::MaterialFile(p.name);
    PngHeader h;
    ASSERT_TRUE(ReadPngHeader(path, &h)) << path;
    EXPECT_EQ(h.width, static_cast<uint32_t>(p.width));
    EXPECT_EQ(h.height, static_cast<uint32_t>(p.height));
    EXPECT_TRUE(PowerOfTwo(h.width) && PowerOfTwo(h.height));
    EXPECT_EQ(h.bit_depth, 8);
    EXPECT_EQ(h.color_type, ColourType(p.layout)) << p.layout;
  }
}

// What the description says about blending must hold for the picture: an opaque material is
// drawn without blending, so a single see-through pixel in it would show as a solid one.
TEST(Catalogue, DeclaredTransparencyMatchesThePicture) {
  const platform::SceneDescription d = Description();
  ASSERT_FALSE(d.materials.empty());
  for (const auto& m : d.materials) {
    SCOPED_TRACE(m.name);
    const platform::Result<platform::Image> loaded = platform::LoadPng(kAssets + "/" + m.file);
    ASSERT_TRUE(loaded) << loaded.message();
    const platform::Image& image = *loaded;
    ASSERT_FALSE(image.rgba.empty());
    if (!m.transparent) {
      for (size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255) << i / 4;
    } else {
      // A transparent picture lets the sky through somewhere (its corners, at least).
      EXPECT_LT(image.rgba[3], 255) << "top-left corner is opaque";
    }
  }
}

TEST(Catalogue, WindowIconSizes) {
  for (int size : {32, 48, 64, 128}) {
    PngHeader h;
    const std::string path = kAssets + "/icon/icon" + std::to_string(size) + ".png";
    ASSERT_TRUE(ReadPngHeader(path, &h)) << path;
    EXPECT_EQ(h.width, static_cast<uint32_t>(size));
    EXPECT_EQ(h.height, static_cast<uint32_t>(size));
    EXPECT_EQ(h.bit_depth, 8);
    EXPECT_EQ(h.color_type, ColourType("RGBA")) << "32 bits per pixel";
  }
}

TEST(Catalogue, EveryClipHasItsFormatAndLength) {
  const float kMinus1dB = static_cast<float>(std::pow(10.0, -1.0 / 20));
  ASSERT_FALSE(Clips().empty());
  for (const catalogue::Clip& c : Clips()) {
    SCOPED_TRACE(c.name);
    auto read = platform::ReadWaveFile(kAssets + "/" + platform::WaveFile(c.name));
    ASSERT_TRUE(read) << read.message();
    const platform::WaveData& data = *read;
    EXPECT_EQ(data.format.channels, c.channels);
    EXPECT_EQ(data.format.rate, c.rate);
    EXPECT_EQ(data.format.bits, c.bits);
    const double seconds = static_cast<double>(data.Frames()) / data.format.rate;
    EXPECT_GE(seconds, c.seconds * 0.9);
    EXPECT_LE(seconds, c.seconds * 1.1);
    float peak = 0;
    for (float s : data.samples) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, kMinus1dB) << "peaks stay at -1 dBFS or below";
    EXPECT_GT(peak, 0.05f) << "not silent";
  }
}

// The description declares exactly the catalogue, in its order, so the game finds every
// picture and clip by the name the artists gave it and nothing unlisted ships.
TEST(Catalogue, SceneDescriptionDeclaresExactlyTheCatalogue) {
  const platform::SceneDescription d = Description();
  std::vector<std::string> declared, listed;
  // The English pictures are listed after all the others, in the materials' order.
  for (const auto& m : d.materials) declared.push_back(m.name);
  for (const auto& m : d.materials)
    if (!m.english_file.empty()) declared.push_back("en/" + m.name);
  for (const auto& p : Pictures()) listed.push_back(p.name);
  EXPECT_EQ(declared, listed) << "materials against pictures.tsv";

  declared.clear();
  listed.clear();
  for (const auto& w : d.waves) declared.push_back(w.name + (w.looped ? " loop" : " once"));
  for (const auto& c : Clips()) listed.push_back(c.name + (c.looped ? " loop" : " once"));
  EXPECT_EQ(declared, listed) << "waves against sounds.tsv";

  std::set<std::string> pictures;
  for (const auto& p : Pictures()) pictures.insert(p.name);
  for (const auto& n : d.nodes) {
    if (!n.material.empty()) {
      EXPECT_TRUE(pictures.count(n.material)) << n.name << " " << n.material;
    }
  }
}

// Nothing ships that the catalogue does not list: a leftover export would be dead weight.
TEST(Catalogue, AssetFoldersHoldOnlyTheCatalogue) {
  std::set<std::string> expected, found;
  for (const auto& p : Pictures()) expected.insert(platform::MaterialFile(p.name));
  for (const auto& c : Clips()) expected.insert(platform::WaveFile(c.name));
  for (const char* folder : {"textures", "sounds"}) {
    const std::filesystem::path root = kAssets + "/" + folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (!entry.is_directory())
        found.insert(std::string(folder) + "/" +
                     entry.path().lexically_relative(root).generic_string());
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
