// e2e-check: checks what a scripted run wrote, so a missing, stale or wrong file fails the test.
//
//   e2e-check picture FILE.png WIDTH HEIGHT [SKY.png]
//       the screenshot has exactly that size; with SKY.png, at least 90 % of its pixels have
//       colours of the sky picture (each channel within the sky's own range, give or take 8)
//   e2e-check sound FILE.wav FRAMES SECONDS QUIET_FRAMES
//       the recording is 48 kHz stereo and lasts exactly FRAMES frames of SECONDS each; it is
//       silent during the first QUIET_FRAMES frames and sounds in every tenth of a second after
//   e2e-check peak FILE.wav
//       no sample of the recording is louder than -0.3 dBFS (0.96605 of full scale)
//   e2e-check alike A.png B.png TOLERANCE
//       the two screenshots have the same size and no channel of any pixel differs by more
//       than TOLERANCE levels (0 to 255)
//   e2e-check sound-alike A.wav B.wav TOLERANCE
//       the two recordings have the same format and length, and in no hundredth of a second
//       are they louder or quieter than each other by more than TOLERANCE levels (of 32768)
//       RMS: the same sounds at the same moments, played from a lossy codec's files in one
//   e2e-check beside OUT.png LEFT_DIR RIGHT_DIR NAME...
//       lays each NAME.png of LEFT_DIR beside the one of RIGHT_DIR, at half their size, a row
//       a pair, into OUT.png for a person to look at; fails when a pair is missing or the two
//       differ in size
//
// Prints what it measured and exits 0 when the file passes, 1 when it does not, 2 on bad usage.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/wave_file.h"
#include "platform/image.h"

namespace {

constexpr int kRate = 48000;
constexpr float kLoudest = 0.96605f;  // -0.3 dBFS

int Fail(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return 1;
}

bool ToNumber(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int CheckPicture(int argc, char** argv) {
  double width = 0, height = 0;
  if ((argc != 5 && argc != 6) || !ToNumber(argv[3], &width) || !ToNumber(argv[4], &height))
    return 2;
  const std::string path = argv[2];
  platform::Result<platform::Image> loaded_shot = platform::LoadPng(path);
  if (!loaded_shot) return Fail(loaded_shot.message());
  const platform::Image& shot = *loaded_shot;
  std::printf("%s: %d x %d\n", path.c_str(), shot.width, shot.height);
  if (shot.width != static_cast<int>(width) || shot.height != static_cast<int>(height))
    return Fail(path + ": expected " + argv[3] + " x " + argv[4]);
  if (argc == 5) return 0;

  platform::Result<platform::Image> loaded_sky = platform::LoadPng(argv[5]);
  if (!loaded_sky) return Fail(loaded_sky.message());
  const platform::Image& sky = *loaded_sky;
  std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
  for (size_t i = 0; i < sky.rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      low[c] = std::min<int>(low[c], sky.rgba[i + c]);
      high[c] = std::max<int>(high[c], sky.rgba[i + c]);
    }
  }
  constexpr int kSlack = 8;
  size_t like_sky = 0;
  const size_t pixels = shot.rgba.size() / 4;
  for (size_t i = 0; i < shot.rgba.size(); i += 4) {
    bool inside = true;
    for (size_t c = 0; c < 3; ++c)
      inside =
          inside && shot.rgba[i + c] + kSlack >= low[c] && shot.rgba[i + c] <= high[c] + kSlack;
    like_sky += inside;
  }
  const double share = pixels ? static_cast<double>(like_sky) / static_cast<double>(pixels) : 0;
  std::printf("%s: %.1f %% of the pixels have the sky's colours\n", path.c_str(), share * 100);
  if (share < 0.9) return Fail(path + ": the sky does not fill the picture");
  return 0;
}

int CheckSound(int argc, char** argv) {
  double frames = 0, seconds = 0, quiet_frames = 0;
  if (argc != 6 || !ToNumber(argv[3], &frames) || !ToNumber(argv[4], &seconds) ||
      !ToNumber(argv[5], &quiet_frames))
    return 2;
  const std::string path = argv[2];
  const auto read = platform::ReadWaveFile(path);
  if (!read) return Fail(read.message());
  const platform::WaveData& wave = *read;
  const long expected = std::lround(frames * seconds * kRate);
  const long quiet = std::lround(quiet_frames * seconds * kRate);
  std::printf("%s: %d channels at %d Hz, %d frames (expected %ld)\n", path.c_str(),
              wave.format.channels, wave.format.rate, wave.Frames(), expected);
  if (wave.format.channels != 2 || wave.format.rate != kRate)
    return Fail(path + ": expected stereo at 48000 Hz");
  if (wave.Frames() != expected) return Fail(path + ": wrong length");

  // The loudest sample of each stretch, both channels.
  const auto peak = [&](long from, long to) {
    float p = 0;
    for (long i = from * 2; i < to * 2; ++i) p = std::max(p, std::abs(wave.samples[i]));
    return p;
  };
  const float before = peak(0, quiet);
  std::printf("%s: peak %.4f before the sound\n", path.c_str(), before);
  if (before != 0) return Fail(path + ": sound before the script made one");
  if (quiet >= expected) return Fail(path + ": nothing after the quiet part to check");
  for (long from = quiet; from < expected; from += kRate / 10) {
    const long to = std::min(expected, from + kRate / 10);
    const float p = peak(from, to);
    std::printf("%s: peak %.4f from frame %ld\n", path.c_str(), p, from);
    if (p < 0.01f) return Fail(path + ": silent where the script made a sound");
  }
  return 0;
}

// The loudest sample of the whole recording, both channels, must be at or below -0.3 dBFS: the
// mix never reaches full scale, so nothing clips on the way to the speakers.
int CheckPeak(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string path = argv[2];
  const auto read = platform::ReadWaveFile(path);
  if (!read) return Fail(read.message());
  const platform::WaveData& wave = *read;
  if (wave.samples.empty()) return Fail(path + ": no samples");
  float peak = 0;
  long at = 0, above = 0;
  for (std::size_t i = 0; i < wave.samples.size(); ++i) {
    const float s = std::abs(wave.samples[i]);
    if (s > peak) {
      peak = s;
      at = static_cast<long>(i) / wave.format.channels;
    }
    above += s > kLoudest;
  }
  std::printf("%s: peak %.5f (%.2f dBFS) at frame %ld, %ld samples above %.5f\n", path.c_str(),
              peak, 20 * std::log10(std::max(peak, 1e-9f)), at, above, kLoudest);
  if (above > 0) return Fail(path + ": louder than -0.3 dBFS");
  return 0;
}

int CheckAlike(int argc, char** argv) {
  double tolerance = 0;
  if (argc != 5 || !ToNumber(argv[4], &tolerance) || tolerance < 0) return 2;
  const platform::Result<platform::Image> a = platform::LoadPng(argv[2]);
  const platform::Result<platform::Image> b = platform::LoadPng(argv[3]);
  if (!a) return Fail(a.message());
  if (!b) return Fail(b.message());
  if (a->width != b->width || a->height != b->height)
    return Fail(std::string(argv[2]) + " and " + argv[3] + ": not the same size");
  int most = 0;
  long pixels = 0;
  for (size_t i = 0; i < a->rgba.size(); i += 4) {
    int here = 0;
    for (size_t c = 0; c < 4; ++c) here = std::max(here, std::abs(a->rgba[i + c] - b->rgba[i + c]));
    most = std::max(most, here);
    pixels += here > 0;
  }
  std::printf("%s: %ld pixels differ, by %d levels at most\n", argv[3], pixels, most);
  return most <= tolerance
             ? 0
             : Fail(std::string(argv[3]) + ": more than " + argv[4] + " levels from " + argv[2]);
}

int CheckSoundAlike(int argc, char** argv) {
  double tolerance = 0;
  if (argc != 5 || !ToNumber(argv[4], &tolerance) || tolerance < 0) return 2;
  const auto a = platform::ReadWaveFile(argv[2]);
  const auto b = platform::ReadWaveFile(argv[3]);
  if (!a) return Fail(a.message());
  if (!b) return Fail(b.message());
  if (a->format.channels != b->format.channels || a->format.rate != b->format.rate ||
      a->Frames() != b->Frames())
    return Fail(std::string(argv[2]) + " and " + argv[3] + ": not the same format and length");
  // A lossy codec keeps how loud each moment is, not the waveform: the loudness of each
  // hundredth of a second is compared.
  const int channels = a->format.channels;
  const long block = a->format.rate / 100;
  const auto loudness = [&](const platform::WaveData& w, long from, long to) {
    double square = 0;
    for (long i = from * channels; i < to * channels; ++i) square += w.samples[i] * w.samples[i];
    return 32768.0 * std::sqrt(square / static_cast<double>((to - from) * channels));
  };
  double most = 0;
  long most_at = 0;
  for (long from = 0; from < a->Frames(); from += block) {
    const long to = std::min<long>(a->Frames(), from + block);
    const double differ = std::abs(loudness(*a, from, to) - loudness(*b, from, to));
    if (differ > most) {
      most = differ;
      most_at = from;
    }
  }
  std::printf(
      "%s: loudness differs by %.0f levels RMS at most, in the hundredth of a second "
      "from frame %ld\n",
      argv[3], most, most_at);
  return most <= tolerance ? 0
                           : Fail(std::string(argv[3]) + ": more than " + argv[4] +
                                  " levels RMS louder or quieter than " + argv[2]);
}

}  // namespace

struct Half {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

int Beside(int argc, char** argv) {
  if (argc < 6) return 2;
  std::vector<Half> halves;  // left, right, left, right...
  int width = 0, height = 0;
  for (int n = 5; n < argc; ++n) {
    for (const char* dir : {argv[3], argv[4]}) {
      const std::string path = std::string(dir) + "/" + argv[n] + ".png";
      platform::Result<platform::Image> shot = platform::LoadPng(path);
      if (!shot) return Fail(shot.message());
      if (halves.size() % 2 == 1 &&
          (shot->width != 2 * halves.back().width || shot->height != 2 * halves.back().height))
        return Fail(path + ": not the size of the one beside it");
      // Each pixel of the half the average of four.
      Half half;
      half.width = shot->width / 2;
      half.height = shot->height / 2;
      half.rgba.resize(static_cast<size_t>(half.width) * half.height * 4);
      for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
          for (int c = 0; c < 4; ++c) {
            const auto at = [&](int dx, int dy) {
              return shot
                  ->rgba[(static_cast<size_t>(2 * y + dy) * shot->width + 2 * x + dx) * 4 + c];
            };
            half.rgba[(static_cast<size_t>(y) * half.width + x) * 4 + c] =
                static_cast<uint8_t>((at(0, 0) + at(1, 0) + at(0, 1) + at(1, 1) + 2) / 4);
          }
      width = std::max(width, 2 * half.width);
      height += halves.size() % 2 == 0 ? half.height : 0;
      halves.push_back(std::move(half));
    }
  }
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4, 0);
  int top = 0;
  for (size_t i = 0; i < halves.size(); i += 2) {
    for (size_t side = 0; side < 2; ++side) {
      const Half& h = halves[i + side];
      for (int y = 0; y < h.height; ++y)
        std::copy_n(&h.rgba[static_cast<size_t>(y) * h.width * 4], static_cast<size_t>(h.width) * 4,
                    &sheet[(static_cast<size_t>(top + y) * width + side * (width / 2)) * 4]);
    }
    top += halves[i].height;
  }
  const platform::Status saved = platform::SavePng(argv[2], width, height, sheet.data());
  if (!saved) return Fail(saved.message());
  std::printf("%s: %zu pairs, %d x %d\n", argv[2], halves.size() / 2, width, height);
  return 0;
}

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  int result = 2;
  if (what == "picture") result = CheckPicture(argc, argv);
  if (what == "sound") result = CheckSound(argc, argv);
  if (what == "peak") result = CheckPeak(argc, argv);
  if (what == "alike") result = CheckAlike(argc, argv);
  if (what == "sound-alike") result = CheckSoundAlike(argc, argv);
  if (what == "beside") result = Beside(argc, argv);
  if (result == 2) {
    std::fprintf(stderr,
                 "usage: e2e-check picture FILE.png WIDTH HEIGHT [SKY.png]\n"
                 "       e2e-check sound FILE.wav FRAMES SECONDS QUIET_FRAMES\n"
                 "       e2e-check peak FILE.wav\n"
                 "       e2e-check alike A.png B.png TOLERANCE\n"
                 "       e2e-check sound-alike A.wav B.wav TOLERANCE\n"
                 "       e2e-check beside OUT.png LEFT_DIR RIGHT_DIR NAME...\n");
  }
  return result;
}
