// Every shipped picture and sound against the game's catalogue, so a wrong export cannot slip in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/assets.h"
#include "platform/audio/wave_file.h"
#include "platform/image.h"

namespace {

const std::string kAssets = BRUMVIK_ASSETS_DIR;

enum Channels { kGreyAlpha = 4, kRGB = 2, kRGBA = 6 };  // PNG colour types

struct Picture {
  const char* name;
  int width, height;
  Channels channels;
  bool opaque;
};

const Picture kPictures[] = {
    {"texRock", 256, 256, kGreyAlpha, false},  {"bk", 256, 256, kRGBA, true},
    {"talmoren", 512, 512, kRGBA, false},      {"texGameTitle", 1024, 256, kRGBA, false},
    {"texHouse1", 512, 1024, kRGBA, false},    {"texHouse2", 512, 1024, kRGBA, false},
    {"texHouse3", 512, 1024, kRGBA, false},    {"texHouse4", 512, 1024, kRGBA, false},
    {"texHouse5", 512, 1024, kRGBA, false},    {"texHouse6", 512, 1024, kRGBA, false},
    {"texHouse7", 512, 1024, kRGBA, false},    {"texHouse8", 512, 1024, kRGBA, false},
    {"texFlower1", 256, 128, kRGBA, false},    {"texFlower2", 256, 128, kRGBA, false},
    {"texCloud1", 256, 256, kRGBA, false},     {"texCloud2", 256, 256, kRGBA, false},
    {"texCloud3", 512, 128, kRGBA, false},     {"texCloud4", 256, 128, kRGBA, false},
    {"texCloud5", 512, 128, kRGBA, false},     {"texMenuBar", 512, 128, kRGBA, false},
    {"texMenuPlay", 512, 128, kRGBA, false},   {"texMenuRecords", 512, 128, kRGBA, false},
    {"texMenuExit", 512, 128, kRGBA, false},   {"texRecordsTitle", 1024, 256, kRGBA, false},
    {"selBar", 256, 256, kRGBA, false},        {"selNone", 256, 256, kRGBA, false},
    {"selCarOrange", 256, 256, kRGBA, false},  {"selCarGreen", 256, 256, kRGBA, false},
    {"texChoose", 512, 128, kRGBA, false},     {"texGreenBody", 512, 256, kRGBA, false},
    {"texOrangeBody", 512, 256, kRGBA, false}, {"texGreenRear", 128, 128, kRGBA, false},
    {"texGreenForw", 128, 128, kRGBA, false},  {"texOrangeRear", 128, 128, kRGBA, false},
    {"texOrangeForw", 128, 128, kRGBA, false}, {"asfalt", 128, 64, kRGB, true},
    {"texMan", 256, 128, kRGBA, false},        {"texDerevo", 512, 256, kRGBA, false},
    {"texLife", 128, 128, kRGBA, false},       {"texGrass", 128, 128, kRGB, true},
    {"texStart", 256, 256, kRGBA, false},      {"texGuide", 256, 256, kRGBA, false},
    {"texCollision", 256, 256, kRGBA, false},  {"texOY", 512, 256, kRGBA, false},
    {"texTheEnd", 1024, 256, kRGBA, false},    {"texAlphabet", 1024, 512, kRGBA, false},
    {"texNewRecord", 1024, 128, kRGBA, false}, {"texLetterSel", 128, 128, kRGBA, false},
    {"texBonus1", 128, 128, kRGBA, false},     {"texBonus2", 128, 128, kRGBA, false},
    {"texBonus3", 128, 128, kRGBA, false},     {"plus50", 128, 128, kRGBA, false},
    {"texPause", 512, 128, kRGBA, false},      {"texGlimstad", 256, 64, kRGBA, false},
    {"texFinish", 256, 256, kRGBA, false},     {"texDistance", 512, 64, kRGBA, false},
    {"texLevelPass", 1024, 512, kRGBA, false}, {"texWRocks", 512, 128, kRGBA, false},
    {"texWORocks", 512, 128, kRGBA, false},
};

struct Clip {
  const char* name;
  bool looped;
  int channels, rate, bits;
  double min_seconds, max_seconds;  // the nominal length, 10 % either way
};

constexpr Clip C(const char* name, bool looped, int ch, int rate, int bits, double lo, double hi) {
  return {name, looped, ch, rate, bits, lo * 0.9, hi * 1.1};
}

const Clip kClips[] = {
    C("menu", true, 2, 44100, 16, 16.7, 16.7),
    C("beep1", false, 1, 22050, 8, 0.3, 0.3),
    C("beep2", false, 1, 22050, 8, 0.1, 0.1),
    C("jump1", false, 1, 44100, 16, 0.3, 0.4),
    C("jump2", false, 1, 44100, 16, 0.3, 0.4),
    C("jump3", false, 1, 44100, 16, 0.3, 0.4),
    C("jump4", false, 1, 22050, 8, 0.3, 0.3),
    C("enter1", false, 1, 22050, 8, 0.2, 0.9),
    C("enter2", false, 1, 22050, 8, 0.2, 0.9),
    C("enter3", false, 1, 22050, 8, 0.2, 0.9),
    C("enter4", false, 1, 22050, 8, 0.2, 0.9),
    C("enter5", false, 1, 22050, 8, 0.2, 0.9),
    C("select", true, 2, 44100, 16, 9.6, 9.6),
    C("game", true, 2, 44100, 16, 27.5, 27.5),
    C("records", true, 2, 48000, 24, 14.8, 14.8),
    C("fennok", false, 1, 22050, 8, 1.1, 1.1),
    C("landing", false, 1, 22050, 8, 0.4, 0.4),
    C("crash1", false, 1, 22050, 8, 3.0, 3.0),
    C("loselife", false, 2, 11025, 16, 1.7, 1.7),
    C("gameover", false, 2, 11025, 16, 3.4, 3.4),
    C("newrecord", false, 1, 20338, 8, 2.0, 2.0),
    C("wrongletter", false, 1, 16000, 8, 0.2, 0.2),
    C("deleted", false, 1, 22050, 16, 0.4, 0.4),
    C("nameentered", false, 1, 22050, 16, 1.2, 1.2),
    C("letter", false, 1, 22050, 16, 1.3, 1.3),
    C("deadMusic", true, 2, 44100, 16, 30.5, 30.5),
    C("enternameMusic", true, 2, 44100, 16, 10.7, 10.7),
    C("gameoverMusic", true, 2, 44100, 16, 5.1, 5.1),
    C("bonus", false, 1, 11025, 8, 0.4, 0.4),
    C("pausesound", false, 1, 11025, 8, 0.7, 0.7),
    C("levelpass", false, 1, 22050, 16, 1.7, 1.7),
};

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
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.name);
    const std::string path = kAssets + "/textures/" + p.name + ".png";
    PngHeader h;
    ASSERT_TRUE(ReadPngHeader(path, &h)) << path;
    EXPECT_EQ(h.width, static_cast<uint32_t>(p.width));
    EXPECT_EQ(h.height, static_cast<uint32_t>(p.height));
    EXPECT_TRUE(PowerOfTwo(h.width) && PowerOfTwo(h.height));
    EXPECT_EQ(h.bit_depth, 8);
    EXPECT_EQ(h.color_type, p.channels);
    platform::Image image;
    std::string error;
    ASSERT_TRUE(platform::LoadPng(path, &image, &error)) << error;
    if (p.opaque) {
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
    EXPECT_EQ(h.color_type, kRGBA) << "32 bits per pixel";
  }
}

TEST(Catalogue, EveryClipHasItsFormatAndLength) {
  for (const Clip& c : kClips) {
    SCOPED_TRACE(c.name);
    platform::WaveData data;
    std::string error;
    ASSERT_TRUE(platform::ReadWaveFile(kAssets + "/sounds/" + c.name + ".wav", &data, &error))
        << error;
    EXPECT_EQ(data.format.channels, c.channels);
    EXPECT_EQ(data.format.rate, c.rate);
    EXPECT_EQ(data.format.bits, c.bits);
    const double seconds = static_cast<double>(data.Frames()) / data.format.rate;
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
    float peak = 0;
    for (float s : data.samples) peak = std::max(peak, std::abs(s));
    EXPECT_LE(peak, 0.8913f) << "peaks stay at -1 dBFS or below";
    EXPECT_GT(peak, 0.05f) << "not silent";
  }
}

TEST(Catalogue, SceneDescriptionDeclaresExactlyTheCatalogue) {
  std::ifstream in(kAssets + "/scene.txt");
  std::stringstream text;
  text << in.rdbuf();
  platform::SceneDescription d;
  std::string error;
  ASSERT_TRUE(platform::ParseSceneDescription(text.str(), "scene.txt", &d, &error)) << error;

  ASSERT_EQ(d.materials.size(), std::size(kPictures));
  for (size_t i = 0; i < d.materials.size(); ++i) {
    EXPECT_EQ(d.materials[i].name, kPictures[i].name);
    EXPECT_EQ(d.materials[i].file, std::string("textures/") + kPictures[i].name + ".png");
    EXPECT_EQ(d.materials[i].transparent, !kPictures[i].opaque) << kPictures[i].name;
  }
  ASSERT_EQ(d.waves.size(), std::size(kClips));
  for (size_t i = 0; i < d.waves.size(); ++i) {
    EXPECT_EQ(d.waves[i].name, kClips[i].name);
    EXPECT_EQ(d.waves[i].file, std::string("sounds/") + kClips[i].name + ".wav");
    EXPECT_EQ(d.waves[i].looped, kClips[i].looped) << kClips[i].name;
  }
}

}  // namespace
