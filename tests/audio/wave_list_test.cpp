#include "platform/audio/wave_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "wav_bytes.h"

// Counts every allocation of the test binary, so a test can show a call allocates nothing.
namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using platform::WaveList;
using namespace wav_bytes;

// Three clips on disk, loaded in the game's manner.
class WaveListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.path() / "menu.wav", Wave16(2, 44100, {100, -100, 200, -200}));
    WriteFile(dir_.path() / "beep1.wav",
              Riff({Chunk("fmt ", FmtBody(1, 22050, 8)), Chunk("data", Bytes{0x80, 0xC0, 0x40})}));
    WriteFile(dir_.path() / "jump1.wav", Wave16(1, 44100, {16384}));
    Load("menu", "menu.wav", true);
    Load("beep1", "beep1.wav", false);
    Load("jump1", "jump1.wav", false);
  }

  void Load(const std::string& name, const std::string& file, bool looped) {
    std::string error;
    ASSERT_TRUE(waves_.Load(name, Path(file), looped, &error)) << error;
  }

  std::string Path(const std::string& file) const { return (dir_.path() / file).string(); }

  TempDir dir_{"wave_list"};
  WaveList waves_;
};

TEST_F(WaveListTest, FindsClipsInLoadOrderWithTheirData) {
  ASSERT_EQ(waves_.Count(), 3);
  EXPECT_EQ(waves_.Find("menu"), 0);
  EXPECT_EQ(waves_.Find("beep1"), 1);
  EXPECT_EQ(waves_.Find("jump1"), 2);

  const int beep = *waves_.Find("beep1");
  EXPECT_EQ(waves_.Name(beep), "beep1");
  EXPECT_FALSE(waves_.Looped(beep));
  EXPECT_EQ(waves_.Format(beep).channels, 1);
  EXPECT_EQ(waves_.Format(beep).rate, 22050);
  EXPECT_EQ(waves_.Format(beep).bits, 8);
  EXPECT_EQ(waves_.Frames(beep), 3);
  EXPECT_EQ(waves_.Samples(beep), (std::vector<float>{0.0f, 0.5f, -0.5f}));

  const int menu = *waves_.Find("menu");
  EXPECT_TRUE(waves_.Looped(menu));
  EXPECT_EQ(waves_.Format(menu).channels, 2);
  EXPECT_EQ(waves_.Frames(menu), 2);
}

TEST_F(WaveListTest, OnlyTheExactNameIsFound) {
  for (const char* name : {"beep3", "Beep1", "beep", "beep1 ", ""})
    EXPECT_EQ(waves_.Find(name), std::nullopt) << "'" << name << "'";
}

TEST_F(WaveListTest, FindAllocatesNothing) {
  const std::string_view names[] = {"menu", "beep1", "jump1", "nothing"};
  const long before = g_allocations.load();
  int sum = 0;
  for (int round = 0; round < 100; ++round) {
    for (std::string_view name : names) sum += waves_.Find(name).value_or(100);
  }
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_EQ(sum, 10300);
}

TEST_F(WaveListTest, FailedLoadOrDeclarationLeavesListUnchanged) {
  WriteFile(dir_.path() / "broken.wav", Bytes{'R', 'I', 'F', 'F'});
  std::string error;
  EXPECT_FALSE(waves_.Load("broken", Path("broken.wav"), false, &error));
  EXPECT_EQ(error, Path("broken.wav") + ": too short to be a WAVE file (4 bytes)");

  EXPECT_FALSE(waves_.Load("missing", Path("missing.wav"), false, &error));
  EXPECT_EQ(error.rfind(Path("missing.wav") + ": cannot open", 0), 0u) << error;
  EXPECT_FALSE(waves_.Declare("missing", Path("missing.wav"), false, &error));
  EXPECT_EQ(error, Path("missing.wav") + ": cannot open (No such file or directory)");

  EXPECT_FALSE(waves_.Load("beep1", Path("jump1.wav"), false, &error));
  EXPECT_EQ(error, Path("jump1.wav") + ": a wave named 'beep1' is already loaded");
  EXPECT_FALSE(waves_.Declare("menu", Path("jump1.wav"), true, &error));
  EXPECT_EQ(error, Path("jump1.wav") + ": a wave named 'menu' is already loaded");

  EXPECT_EQ(waves_.Count(), 3);
  EXPECT_EQ(waves_.Find("broken"), std::nullopt);
  EXPECT_EQ(waves_.Frames(*waves_.Find("beep1")), 3);
}

TEST_F(WaveListTest, DeclaredClipNamesItsFileAndHoldsNoSound) {
  std::string error;
  ASSERT_TRUE(waves_.Declare("jump2", Path("jump1.wav"), false, &error)) << error;
  const int jump2 = *waves_.Find("jump2");
  EXPECT_EQ(waves_.Path(jump2), Path("jump1.wav"));
  EXPECT_EQ(waves_.Frames(jump2), 0);
  EXPECT_TRUE(waves_.Path(*waves_.Find("jump1")).empty()) << "a loaded clip holds its sound";
}

TEST(WaveListAdd, RejectsUnplayableData) {
  WaveList waves;
  std::string error;
  EXPECT_FALSE(waves.Add("empty", {{1, 22050, 16}, {}}, false, &error));
  EXPECT_FALSE(waves.Add("ragged", {{2, 22050, 16}, {0.0f, 0.0f, 0.0f}}, false, &error));
  EXPECT_FALSE(waves.Add("norate", {{1, 0, 16}, {0.0f}}, false, &error));
  EXPECT_FALSE(waves.Add("quad", {{4, 22050, 16}, {0.0f, 0.0f, 0.0f, 0.0f}}, false, &error));
  EXPECT_EQ(waves.Count(), 0);
  EXPECT_TRUE(waves.Add("ok", {{1, 22050, 16}, {0.5f}}, true, &error)) << error;
  EXPECT_EQ(waves.Find("ok"), 0);
}

}  // namespace
