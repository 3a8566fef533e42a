/*
 * Checks how WaveList stores clips and finds them by name: loaded from disk, declared by path
 * alone, or added from memory. The fixture writes three small files and loads them before each of
 * its tests, so their indices are 0, 1 and 2 in load order. The global operator new and delete are
 * replaced for the whole test binary to count allocations, which lets one test show that a lookup
 * makes none.
 */
#include "platform/audio/wave_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "wav_bytes.h"

// Counts every allocation of the test binary, so a test can show a call allocates nothing.
namespace {
// Atomic because code on other threads of the test binary may allocate too.
std::atomic<long> g_allocations{0};
}  // namespace

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  // Relaxed order is enough: the counter guards no other data.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for a size of 0, which would look like running out of memory, so one
  // byte is requested instead. The default array form of new calls this one and is counted as
  // well.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The compiler may call this sized form instead, so it too has to hand malloc's memory to free.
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
    // The order of these three calls fixes the indices the tests rely on.
    Load("menu", "menu.wav", true);
    Load("beep1", "beep1.wav", false);
    Load("jump1", "jump1.wav", false);
  }

  void Load(const std::string& name, const std::string& file, bool looped) {
    // ASSERT_TRUE returns from this helper only, so SetUp goes on to the next clip; GoogleTest
    // then skips the test body because of the fatal failure.
    const platform::Status loaded = waves_.Load(name, Path(file), looped);
    ASSERT_TRUE(loaded) << loaded.message();
  }

  std::string Path(const std::string& file) const { return (dir_.path() / file).string(); }

  // Declared before waves_, so the folder is destroyed after the list.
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
  // 8-bit samples centre on 0x80, so 0x80, 0xC0 and 0x40 become 0, 0.5 and -0.5.
  EXPECT_EQ(waves_.Samples(beep), (std::vector<float>{0.0f, 0.5f, -0.5f}));

  const int menu = *waves_.Find("menu");
  EXPECT_TRUE(waves_.Looped(menu));
  EXPECT_EQ(waves_.Format(menu).channels, 2);
  EXPECT_EQ(waves_.Frames(menu), 2);
}

TEST_F(WaveListTest, OnlyTheExactNameIsFound) {
  // Near misses: another digit, another case, a prefix, a trailing space and an empty name.
  for (const char* name : {"beep3", "Beep1", "beep", "beep1 ", ""})
    EXPECT_EQ(waves_.Find(name), std::nullopt) << "'" << name << "'";
}

TEST_F(WaveListTest, FindAllocatesNothing) {
  const std::string_view names[] = {"menu", "beep1", "jump1", "nothing"};
  // Read after the names are set up, so just the lookups fall between the two readings.
  const long before = g_allocations.load();
  int sum = 0;
  for (int round = 0; round < 100; ++round) {
    // A round adds 0 + 1 + 2 for the known names and 100 for the missing one, so 100 rounds make
    // 10300.
    for (std::string_view name : names) sum += waves_.Find(name).value_or(100);
  }
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_EQ(sum, 10300);
}

TEST_F(WaveListTest, FailedLoadOrDeclarationLeavesListUnchanged) {
  WriteFile(dir_.path() / "broken.wav", Bytes{'R', 'I', 'F', 'F'});
  // The four calls run in order while the array is built, before any check. Both duplicate-name
  // rows use a valid file, so the name alone makes them fail.
  const struct {
    platform::Status status;
    std::string message;
  } cases[] = {
      {waves_.Load("broken", Path("broken.wav"), false),
       Path("broken.wav") + ": too short to be a WAVE file (4 bytes)"},
      {waves_.Load("missing", Path("missing.wav"), false),
       Path("missing.wav") + ": cannot open (No such file or directory)"},
      {waves_.Load("beep1", Path("jump1.wav"), false),
       Path("jump1.wav") + ": a wave named 'beep1' is already loaded"},
      {waves_.Declare("menu", Path("jump1.wav"), true),
       Path("jump1.wav") + ": a wave named 'menu' is already loaded"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.status);
    EXPECT_EQ(c.status.message(), c.message);
  }
  EXPECT_EQ(waves_.Count(), 3);
  EXPECT_EQ(waves_.Find("broken"), std::nullopt);
  EXPECT_EQ(waves_.Find("missing"), std::nullopt);
  // jump1.wav has one frame, so a count of 3 shows that the refused load did not replace the clip.
  EXPECT_EQ(waves_.Frames(*waves_.Find("beep1")), 3);
}

TEST_F(WaveListTest, DeclaredClipNamesItsFileAndHoldsNoSound) {
  const platform::Status declared = waves_.Declare("jump2", Path("jump1.wav"), false);
  ASSERT_TRUE(declared) << declared.message();
  const int jump2 = *waves_.Find("jump2");
  EXPECT_EQ(waves_.Path(jump2), Path("jump1.wav"));
  EXPECT_EQ(waves_.Frames(jump2), 0);
  EXPECT_TRUE(waves_.Path(*waves_.Find("jump1")).empty()) << "a loaded clip holds its sound";
}

// Declaring does not open the file: a missing one is the clip bank's to report, and the clip
// keeps its name so the game's requests for it find it (and stay silent).
TEST_F(WaveListTest, DeclaringAMissingFileKeepsTheClip) {
  const platform::Status declared = waves_.Declare("crash1", Path("deleted.wav"), false);
  ASSERT_TRUE(declared) << declared.message();
  // The three loaded clips hold 0 to 2, so the declared one gets the next index.
  EXPECT_EQ(waves_.Find("crash1"), 3);
  EXPECT_EQ(waves_.Path(3), Path("deleted.wav"));
}

TEST(WaveListAdd, RejectsUnplayableData) {
  WaveList waves;
  EXPECT_FALSE(waves.Add("empty", {{1, 22050, 16}, {}}, false));
  // Three samples cannot make whole frames with two channels.
  EXPECT_FALSE(waves.Add("ragged", {{2, 22050, 16}, {0.0f, 0.0f, 0.0f}}, false));
  EXPECT_FALSE(waves.Add("norate", {{1, 0, 16}, {0.0f}}, false));
  // One complete frame at a valid rate, so the four channels are the reason for refusal.
  const platform::Status quad =
      waves.Add("quad", {{4, 22050, 16}, {0.0f, 0.0f, 0.0f, 0.0f}}, false);
  EXPECT_EQ(quad.message(), "wave 'quad' has no frames or an unsupported format");
  EXPECT_EQ(waves.Count(), 0);
  const platform::Status ok = waves.Add("ok", {{1, 22050, 16}, {0.5f}}, true);
  EXPECT_TRUE(ok) << ok.message();
  // Index 0 shows that the refused clips used up no place.
  EXPECT_EQ(waves.Find("ok"), 0);
}

}  // namespace
