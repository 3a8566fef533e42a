#include "platform/audio/wave_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/audio/clip_bank.h"
#include "platform/audio/wave_file.h"
#include "signal.h"
#include "tests/environment.h"
#include "wav_bytes.h"

#ifdef _WIN32
#include <process.h>
static int ProcessId() { return _getpid(); }
#else
#include <unistd.h>
static int ProcessId() { return static_cast<int>(getpid()); }
#endif

namespace {

using platform::WaveData;
using platform::WaveList;
using platform::WavePlayer;

constexpr int kRate = WavePlayer::kRate;
constexpr int kFade = WavePlayer::kFadeFrames;

// Decoded 16-bit sound from integer sample values.
WaveData Pcm(int channels, int rate, const std::vector<int>& values) {
  WaveData data{{channels, rate, 16}, {}};
  for (int v : values) data.samples.push_back(static_cast<float>(v) / 32768.0f);
  return data;
}

std::vector<int> Constant(int frames, int value) {
  return std::vector<int>(static_cast<std::size_t>(frames), value);
}

// A distinct value per frame within +-limit, so shifted or dropped frames show.
std::vector<int> Pattern(int frames, int limit) {
  std::vector<int> v;
  for (int i = 0; i < frames; ++i) v.push_back((i * 7919) % (2 * limit + 1) - limit);
  return v;
}

float S(int value) { return static_cast<float>(value) / 32768.0f; }

class PlayerTest : public ::testing::Test {
 protected:
  int Add(const std::string& name, WaveData data, bool looped) {
    const platform::Status added = waves_.Add(name, std::move(data), looped);
    EXPECT_TRUE(added) << added.message();
    return waves_.Count() - 1;
  }

  WavePlayer& Player() {
    if (!player_) player_.emplace(waves_);
    return *player_;
  }

  // Mixes `frames` frames, cut into calls of the given sizes (repeated).
  std::vector<float> Mix(int frames, const std::vector<int>& chunks = {4096}) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
    int done = 0;
    for (std::size_t c = 0; done < frames; ++c) {
      const int n = std::min(chunks[c % chunks.size()], frames - done);
      Player().Mix(out.data() + 2 * done, n);
      done += n;
    }
    return out;
  }

  WaveList waves_;
  std::optional<WavePlayer> player_;
};

// ---- One clip -----------------------------------------------------------------------------

TEST_F(PlayerTest, ClipAtOutputRateComesOutExactlyOnBothSides) {
  const std::vector<int> values = Pattern(1000, 30000);
  const int clip = Add("beep", Pcm(1, 48000, values), false);
  // The same stream however the harness cuts it into frames.
  for (const std::vector<int>& chunks :
       {std::vector<int>{1500}, std::vector<int>{1, 7, 333, 800}}) {
    Player().Play(clip);
    const std::vector<float> out = Mix(1500, chunks);
    for (int i = 0; i < 1500; ++i) {
      const float expected = i < 1000 ? S(values[static_cast<std::size_t>(i)]) : 0.0f;
      ASSERT_EQ(out[2 * i], expected) << "left, frame " << i;
      ASSERT_EQ(out[2 * i + 1], expected) << "right, frame " << i;
    }
    EXPECT_EQ(Player().SoundingInstances(clip), 0);
  }
}

TEST_F(PlayerTest, StereoClipKeepsItsSides) {
  std::vector<int> values;
  for (int i = 0; i < 300; ++i) {
    values.push_back(i * 50);
    values.push_back(-i * 30);
  }
  const int clip = Add("music", Pcm(2, 48000, values), false);
  Player().Play(clip);
  const std::vector<float> out = Mix(300);
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(out[2 * i], S(i * 50));
    ASSERT_EQ(out[2 * i + 1], S(-i * 30));
  }
}

TEST_F(PlayerTest, ClipAtLowerRateKeepsLengthAndPitch) {
  WaveData sine{{1, 22050, 16}, signal_check::Sine(441.0, 22050, 11025, 0.5)};
  const int clip = Add("tone", std::move(sine), false);
  EXPECT_EQ(Player().Clips().Get(clip).frames, 24000);  // half a second at 48000 Hz

  Player().Play(clip);
  const std::vector<float> first = Mix(23990);
  EXPECT_EQ(Player().SoundingInstances(clip), 1);
  const std::vector<float> rest = Mix(1010);
  EXPECT_EQ(Player().SoundingInstances(clip), 0);

  std::vector<float> out = first;
  out.insert(out.end(), rest.begin(), rest.end());
  const auto left = signal_check::Channel(out, 2, 0, 0, 25000);
  const auto right = signal_check::Channel(out, 2, 1, 0, 25000);
  EXPECT_EQ(left, right);
  EXPECT_NEAR(signal_check::ZeroCrossingFrequency(left, kRate), 441.0, 0.05);
  EXPECT_TRUE(std::all_of(left.begin() + 24000, left.end(), [](float s) { return s == 0.0f; }));
  const float last_loud = *std::max_element(left.begin() + 23800, left.begin() + 24000);
  EXPECT_GT(last_loud, 0.4f);
}

// ---- Many instances -------------------------------------------------------------------------

TEST_F(PlayerTest, RepeatedShotsOverlapAndSum) {
  const std::vector<int> values = Pattern(3000, 3000);
  const int clip = Add("beep1", Pcm(1, 48000, values), false);
  // Ten requests 100 frames apart: each starts at the next mixed block.
  std::vector<float> out;
  for (int k = 0; k < 10; ++k) {
    Player().Play(clip);
    const std::vector<float> block = Mix(100);
    out.insert(out.end(), block.begin(), block.end());
  }
  EXPECT_EQ(Player().SoundingInstances(clip), 10);
  const std::vector<float> tail = Mix(3100);
  out.insert(out.end(), tail.begin(), tail.end());
  EXPECT_EQ(Player().SoundingInstances(clip), 0);

  for (int i = 0; i < 4000; ++i) {
    int sum = 0;
    for (int k = 0; k < 10; ++k) {
      const int at = i - 100 * k;
      if (at >= 0 && at < 3000) sum += values[static_cast<std::size_t>(at)];
    }
    ASSERT_EQ(out[2 * i], S(sum)) << "frame " << i;
    ASSERT_EQ(out[2 * i + 1], S(sum)) << "frame " << i;
  }
}

TEST_F(PlayerTest, StopFadesOutEveryInstanceOfThatClipOnly) {
  const int hum = Add("hum", Pcm(1, 48000, Constant(48000, 8192)), false);
  const int other = Add("other", Pcm(1, 48000, Constant(48000, 1024)), false);
  for (int i = 0; i < 3; ++i) Player().Play(hum);
  Player().Play(other);
  Mix(1000);
  EXPECT_EQ(Player().SoundingInstances(hum), 3);

  Player().Stop(hum);
  Player().Stop(hum);  // stopping again changes nothing
  const std::vector<float> out = Mix(1000);
  EXPECT_EQ(Player().SoundingInstances(hum), 0);
  EXPECT_EQ(Player().SoundingInstances(other), 1);
  for (int i = 0; i < 1000; ++i) {
    // 3 x 0.25 ramping down linearly over the fade, the other clip untouched.
    const float fading = i < kFade ? 0.75f * static_cast<float>(kFade - i) / kFade : 0.0f;
    ASSERT_NEAR(out[2 * i], fading + S(1024), 1e-6) << "frame " << i;
    ASSERT_EQ(out[2 * i], out[2 * i + 1]);
  }
  // The fade has no step: neighbouring frames differ by one ramp step at most.
  for (int i = 1; i < 1000; ++i)
    ASSERT_LE(std::abs(out[2 * i] - out[2 * i - 2]), 0.75f / kFade + 1e-6f);
}

TEST_F(PlayerTest, StopOfSilentClipDoesNothing) {
  const int music = Add("deadMusic", Pcm(1, 48000, Constant(100, 1000)), true);
  const int beep = Add("beep1", Pcm(1, 48000, Constant(1000, 2000)), false);
  Player().Play(beep);
  Player().Stop(music);
  const std::vector<float> out = Mix(100);
  EXPECT_EQ(out[198], S(2000));
  EXPECT_EQ(Player().SoundingInstances(beep), 1);
}

TEST_F(PlayerTest, FullPoolCutsOffTheOldestShotButNotMusic) {
  const int music = Add("menu", Pcm(1, 48000, Constant(10000, 100)), true);
  const int first = Add("first", Pcm(1, 48000, Constant(10000, 100)), false);
  const int beep = Add("beep1", Pcm(1, 48000, Constant(10000, 100)), false);
  Player().Play(music);
  Player().Play(first);
  Mix(10);
  for (int i = 0; i < WavePlayer::kMaxVoices - 1; ++i) Player().Play(beep);
  Mix(10);
  EXPECT_EQ(Player().SoundingInstances(music), 1);
  EXPECT_EQ(Player().SoundingInstances(first), 0);
  EXPECT_EQ(Player().SoundingInstances(beep), WavePlayer::kMaxVoices - 1);
}

TEST_F(PlayerTest, TwoHundredOverlappingShotsAllSound) {
  const int beep = Add("beep1", Pcm(1, 48000, Constant(48000, 10)), false);
  for (int i = 0; i < 200; ++i) {
    Player().Play(beep);
    Mix(48);  // one millisecond apart
  }
  EXPECT_EQ(Player().SoundingInstances(beep), 200);
  const std::vector<float> out = Mix(1);
  EXPECT_EQ(out[0], S(2000)) << "200 instances of 10 summed";
}

TEST_F(PlayerTest, RequestsBeyondTheQueueAreKeptInOrder) {
  const int menu = Add("menu", Pcm(1, 48000, Constant(1000, 100)), true);
  const int game = Add("game", Pcm(1, 48000, Constant(1000, 300)), true);
  const int beep = Add("beep1", Pcm(1, 48000, Constant(1000, 7)), false);
  // Thousands of requests before the mixer runs once: far more than its queue holds.
  for (int i = 0; i < 1000; ++i) {
    Player().Stop(game);
    Player().Play(menu);
  }
  Player().Stop(menu);
  Player().Play(game);
  for (int i = 0; i < 300; ++i) Player().Play(beep);
  Mix(kFade + 1);
  EXPECT_EQ(Player().SoundingInstances(menu), 0);
  EXPECT_EQ(Player().SoundingInstances(game), 1);
  EXPECT_EQ(Player().SoundingInstances(beep), 300) << "none dropped";
}

// A bank whose file clips load only when the test says so.
class LateClips : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file of each test's own: ctest runs the cases side by side, in processes of their own.
    path_ = std::string(::testing::TempDir()) + "late_clip_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(ProcessId()) + ".wav";
    const platform::Status written = platform::WriteWaveFile(path_, Stereo(values_), kRate);
    ASSERT_TRUE(written) << written.message();
    ASSERT_TRUE(waves_.Declare("fennok", path_, false));
    ASSERT_TRUE(waves_.Add("beep1", Pcm(1, 48000, Constant(100, 50)), false));
    bank_ = std::make_shared<platform::ClipBank>(waves_, platform::ClipBank::Start::kLater);
    player_.emplace(bank_);
  }
  void TearDown() override {
    player_.reset();
    bank_.reset();
    std::remove(path_.c_str());
  }
  static std::vector<float> Stereo(const std::vector<int>& values) {
    std::vector<float> out;
    for (int v : values) out.insert(out.end(), {S(v), S(v)});
    return out;
  }
  std::vector<float> Mix(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    player_->Mix(out.data(), frames);
    return out;
  }

  std::string path_;
  std::vector<int> values_ = Pattern(2000, 20000);
  WaveList waves_;
  std::shared_ptr<platform::ClipBank> bank_;
  std::optional<WavePlayer> player_;
};

TEST_F(LateClips, AClipRequestedBeforeItIsLoadedPlaysFromItsStartOnceReady) {
  player_->Play(0);
  player_->Play(1);  // already converted: sounds at once
  const std::vector<float> before = Mix(500);
  EXPECT_EQ(before[0], S(50));
  EXPECT_EQ(player_->SoundingInstances(0), 1) << "waiting, not dropped";
  EXPECT_FALSE(bank_->Ready(0));

  bank_->StartLoading();
  bank_->WaitUntilDone();
  ASSERT_TRUE(bank_->Ready(0));
  EXPECT_TRUE(bank_->Errors().empty());
  const std::vector<float> after = Mix(2000);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(after[2 * i], S(values_[static_cast<std::size_t>(i)])) << "frame " << i;
}

TEST_F(LateClips, AStopBeforeTheClipIsLoadedCancelsIt) {
  player_->Play(0);
  Mix(10);
  player_->Stop(0);
  Mix(10);
  bank_->StartLoading();
  bank_->WaitUntilDone();
  const std::vector<float> out = Mix(1000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(player_->SoundingInstances(0), 0);
}

// Music declared by file streams from it; it must sound exactly like the same clip held whole.
TEST(StreamedMusic, SoundsExactlyLikeTheClipConvertedWhole) {
  for (const int rate : {22050, 44100, 48000}) {
    SCOPED_TRACE(rate);
    std::vector<float> stereo;
    for (int v : Pattern(30011, 20000)) stereo.insert(stereo.end(), {S(v), S(-v / 2)});
    const std::string path = std::string(::testing::TempDir()) + "streamed_music.wav";
    ASSERT_TRUE(platform::WriteWaveFile(path, stereo, rate));
    WaveList streamed, whole;
    ASSERT_TRUE(streamed.Declare("menu", path, true));
    const platform::Status loaded = whole.Load("menu", path, true);
    ASSERT_TRUE(loaded) << loaded.message();
    auto bank = std::make_shared<platform::ClipBank>(streamed);
    bank->WaitUntilDone();
    ASSERT_TRUE(bank->Streamed(0));
    WavePlayer a(bank), b(whole);
    ASSERT_FALSE(b.Clips().Streamed(0));
    const int period = b.Clips().Get(0).frames;
    EXPECT_EQ(bank->Get(0).frames, period);

    // Two and a half times round the loop, restarted once on the way, in uneven blocks.
    std::vector<float> out_a(2 * 1000), out_b(2 * 1000);
    a.Play(0);
    b.Play(0);
    for (int done = 0, block = 0; done < period * 5 / 2; done += 1000, ++block) {
      if (block == 7) {
        a.Play(0);
        b.Play(0);
      }
      a.Mix(out_a.data(), 1000);
      b.Mix(out_b.data(), 1000);
      ASSERT_EQ(out_a, out_b) << "block " << block;
    }
    EXPECT_EQ(a.SoundingInstances(0), 1);
  }
}

TEST(StreamedMusic, ManyRestartsBeforeAnyMixLeaveOneInstanceFromTheStart) {
  std::vector<float> stereo;
  for (int v : Pattern(5000, 9000)) stereo.insert(stereo.end(), {S(v), S(v)});
  const std::string path = std::string(::testing::TempDir()) + "restarted_music.wav";
  ASSERT_TRUE(platform::WriteWaveFile(path, stereo, 48000));
  WaveList waves;
  ASSERT_TRUE(waves.Declare("game", path, true));
  auto bank = std::make_shared<platform::ClipBank>(waves);
  bank->WaitUntilDone();
  WavePlayer player(bank);
  // More restarts than the player has stream slots.
  for (int i = 0; i < 3 * platform::MusicStreams::kSlots; ++i) player.Play(0);
  std::vector<float> out(2 * 3000);
  player.Mix(out.data(), 3000);
  EXPECT_EQ(player.SoundingInstances(0), 1);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(out[2 * i], stereo[2 * i]) << "frame " << i;
}

// A missing or hostile file among the declared clips mutes that clip only: one message each,
// naming the clip and its file, and every other clip plays.
TEST(ClipBank, EachBadFileMutesItsClipWithOneMessage) {
  using namespace wav_bytes;
  TempDir dir("bad_clips");
  const auto path = [&](const char* file) { return (dir.path() / file).string(); };
  const struct {
    const char* clip;
    bool looped;
    const char* file;
    Bytes bytes;         // written unless empty
    const char* reason;  // the message's end, after the file's path
  } cases[] = {
      {"crash1", false, "deleted.wav", {}, ": cannot open (No such file or directory)"},
      {"menu", true, "gone.wav", {}, ": cannot open (No such file or directory)"},
      {"loselife", false, "cut.wav", Bytes{'R', 'I', 'F', 'F'},
       ": too short to be a WAVE file (4 bytes)"},
      // The data chunk claims 4 GB in a file of a few dozen bytes.
      {"newrecord", false, "claims.wav",
       Riff({Chunk("fmt ", FmtBody(1, 22050, 16)),
             Bytes{'d', 'a', 't', 'a', 0xF0, 0xFF, 0xFF, 0xFF, 1, 2}}),
       ": file is truncated: chunk 'data' at byte 36 claims 4294967280 bytes, only 2 follow"},
      {"game", true, "garbage.wav", Bytes(64, 0xA5), ": not a RIFF/WAVE file"},
  };
  WaveList waves;
  for (const auto& c : cases) {
    if (!c.bytes.empty()) WriteFile(dir.path() / c.file, c.bytes);
    ASSERT_TRUE(waves.Declare(c.clip, path(c.file), c.looped));
  }
  WriteFile(dir.path() / "beep1.wav", Wave16(1, 48000, {300, -300, 300}));
  ASSERT_TRUE(waves.Declare("beep1", path("beep1.wav"), false));

  auto bank = std::make_shared<platform::ClipBank>(waves);
  bank->WaitUntilDone();
  std::vector<std::string> expected;
  for (const auto& c : cases)
    expected.push_back("sound '" + std::string(c.clip) + "' stays silent: " + path(c.file) +
                       c.reason);
  EXPECT_EQ(bank->Errors(), expected);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(bank->Ready(i)) << waves.Name(i);
  ASSERT_TRUE(bank->Ready(5));

  WavePlayer player(bank);
  for (int i = 0; i < waves.Count(); ++i) player.Play(i);
  std::vector<float> out(2 * 100);
  player.Mix(out.data(), 100);
  const std::vector<float> beep = {S(300), S(300), S(-300), S(-300), S(300), S(300)};
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 6), beep);
  EXPECT_TRUE(std::all_of(out.begin() + 6, out.end(), [](float x) { return x == 0.0f; }));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(player.SoundingInstances(i), 0) << "no voice waits for a clip that never loads";
    player.Stop(i);
  }
  player.Mix(out.data(), 100);
}

// Where there are no threads the window's loop runs the bank between frames, a clip per step;
// the clips come out as a thread converts them.
TEST(ClipBank, InSlicesConvertsAClipPerStepAsAThreadWould) {
  wav_bytes::TempDir dir("sliced_clips");
  WaveList waves;
  const std::vector<std::pair<const char*, std::vector<int>>> files = {
      {"jump1", {100, -200, 300, -400}}, {"jump2", {7, 7, -7}}};
  for (const auto& [name, values] : files) {
    const auto path = dir.path() / (std::string(name) + ".wav");
    wav_bytes::WriteFile(path, wav_bytes::Wave16(1, 22050, values));
    ASSERT_TRUE(waves.Declare(name, path.string(), false));
  }
  const platform::ClipBank threaded(waves);
  threaded.WaitUntilDone();
  const platform::ClipBank sliced(waves, platform::ClipBank::Start::kNow,
                                  platform::Worker::Mode::kSlices);
  EXPECT_FALSE(sliced.Ready(0)) << "converted before the loop ran it";
  platform::Worker::RunSlices(0);
  EXPECT_TRUE(sliced.Ready(0));
  EXPECT_FALSE(sliced.Ready(1));
  platform::Worker::RunSlices(0);
  ASSERT_TRUE(sliced.Ready(1));
  sliced.WaitUntilDone();
  EXPECT_TRUE(sliced.Errors().empty());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(sliced.Get(i).samples, threaded.Get(i).samples) << i;
}

// The game asks for its music before the bank has read it; when the file turns out broken the
// waiting instance goes, instead of waiting for ever.
TEST(ClipBank, AnInstanceWaitingForAClipThatFailsIsDropped) {
  wav_bytes::TempDir dir("late_failure");
  const std::string path = (dir.path() / "menu.wav").string();
  wav_bytes::WriteFile(path, wav_bytes::Bytes{'R', 'I', 'F', 'F'});
  WaveList waves;
  ASSERT_TRUE(waves.Declare("menu", path, true));
  ASSERT_TRUE(waves.Declare("crash1", path, false));
  auto bank = std::make_shared<platform::ClipBank>(waves, platform::ClipBank::Start::kLater);
  WavePlayer player(bank);
  player.Play(0);
  player.Play(1);
  std::vector<float> out(2 * 100);
  player.Mix(out.data(), 100);
  EXPECT_EQ(player.SoundingInstances(0), 1);
  EXPECT_EQ(player.SoundingInstances(1), 1);
  bank->StartLoading();
  bank->WaitUntilDone();
  EXPECT_EQ(bank->Errors().size(), 2u);
  player.Mix(out.data(), 100);
  EXPECT_EQ(player.SoundingInstances(0), 0);
  EXPECT_EQ(player.SoundingInstances(1), 0);
}

// ---- Looped clips ---------------------------------------------------------------------------

TEST_F(PlayerTest, LoopRepeatsSeamlesslyPastItsEnd) {
  const std::vector<int> values = Pattern(1000, 20000);
  const int clip = Add("game", Pcm(1, 48000, values), true);
  Player().Play(clip);
  const std::vector<float> out = Mix(3500, {333});
  for (int i = 0; i < 3500; ++i) {
    ASSERT_EQ(out[2 * i], S(values[static_cast<std::size_t>(i % 1000)])) << "frame " << i;
  }
  EXPECT_EQ(Player().SoundingInstances(clip), 1);
}

TEST_F(PlayerTest, PlayingALoopAgainRestartsItFromTheBeginning) {
  const std::vector<int> values = Pattern(4000, 10000);
  const int clip = Add("game", Pcm(1, 48000, values), true);
  Player().Play(clip);
  Mix(1000);
  Player().Play(clip);
  const std::vector<float> out = Mix(2000);
  EXPECT_EQ(Player().SoundingInstances(clip), 1);
  for (int i = 0; i < 2000; ++i) {
    // The old instance fades out under the restarted one.
    const float old = i < kFade ? S(values[static_cast<std::size_t>(1000 + i)]) *
                                      static_cast<float>(kFade - i) / kFade
                                : 0.0f;
    ASSERT_NEAR(out[2 * i], S(values[static_cast<std::size_t>(i)]) + old, 1e-6) << "frame " << i;
  }
}

TEST_F(PlayerTest, StoppedLoopStaysSilent) {
  const int clip = Add("records", Pcm(2, 48000, Constant(2000, 5000)), true);
  Player().Play(clip);
  Mix(500);
  Player().Stop(clip);
  const std::vector<float> out = Mix(5000);
  EXPECT_TRUE(std::all_of(out.begin() + 2 * kFade, out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(Player().SoundingInstances(clip), 0);
}

// ---- Loudness ------------------------------------------------------------------------------

TEST_F(PlayerTest, ManyLoudClipsStayUnderTheCeilingAndRecover) {
  std::vector<int> square;
  for (int i = 0; i < 9600; ++i) square.push_back((i / 48) % 2 ? -32768 : 32767);
  const int loud = Add("crash1", Pcm(1, 48000, Constant(9600, 29000)), false);
  const int buzz = Add("buzz", Pcm(1, 22050, square), false);  // resampled: overshoots too
  const int quiet = Add("letter", Pcm(1, 48000, Pattern(500, 5000)), false);
  for (int i = 0; i < 20; ++i) Player().Play(loud);
  for (int i = 0; i < 5; ++i) Player().Play(buzz);
  const std::vector<float> out = Mix(48000, {1024});
  // -0.3 dBFS at every sample, also once rounded to the 16 bits of a recording.
  for (std::size_t i = 0; i < out.size(); ++i)
    ASSERT_LE(std::nearbyint(std::abs(out[i]) * 32768.0f) / 32768.0f, 0.96605f) << "sample " << i;
  // 20 positive clips never wrap round to negative; the limiter takes the sum to the ceiling.
  const std::vector<float> head(out.begin(), out.begin() + 2 * 96);
  EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](float s) { return s > 0.5f; }));
  EXPECT_GT(*std::max_element(out.begin(), out.end()), WavePlayer::kCeiling - 1e-3f);

  // A second later the gain is back at 1: a quiet clip comes out exactly.
  Mix(48000);
  Player().Play(quiet);
  const std::vector<float> after = Mix(500);
  const std::vector<int> values = Pattern(500, 5000);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(after[2 * i], S(values[static_cast<std::size_t>(i)]));
}

// A lone voice below the ceiling passes bit for bit; one above it is held at the ceiling, keeps
// its sign and shape (only scaled), and the gain is back at 1 once the loud stretch has passed.
TEST_F(PlayerTest, ALoneVoiceIsUntouchedBelowTheCeilingAndHeldAtItAbove) {
  const int ceiling = static_cast<int>(WavePlayer::kCeiling * 32768.0f);
  const struct {
    const char* name;
    int peak;
    bool exact;
  } cases[] = {
      {"quiet", 5000, true},
      {"just under the ceiling", ceiling - 1, true},
      {"just over", ceiling + 200, false},
      {"full scale", 32767, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    waves_ = WaveList();
    player_.reset();
    const std::vector<int> values = Pattern(4800, c.peak);
    std::vector<int> soft = values;
    for (int& v : soft) v /= 10;
    const int voice = Add("voice", Pcm(1, 48000, values), false);
    const int echo = Add("echo", Pcm(1, 48000, soft), false);
    Player().Play(voice);
    const std::vector<float> out = Mix(4800, {1024});
    float gain_low = 1.0f;
    for (int i = 0; i < 4800; ++i) {
      const float in = S(values[static_cast<std::size_t>(i)]);
      ASSERT_EQ(out[2 * i], out[2 * i + 1]);
      if (c.exact) {
        ASSERT_EQ(out[2 * i], in) << "frame " << i;
        continue;
      }
      ASSERT_LE(std::abs(out[2 * i]), WavePlayer::kCeiling) << "frame " << i;
      ASSERT_LE(std::abs(out[2 * i]), std::abs(in)) << "frame " << i;
      if (in != 0.0f) {
        ASSERT_GE(out[2 * i] * in, 0.0f) << "frame " << i;
        gain_low = std::min(gain_low, out[2 * i] / in);
      }
    }
    if (!c.exact) {
      EXPECT_LT(gain_low, 1.0f);
    }
    // A second later the gain is back at 1: the voice at a tenth of its level comes out exactly.
    Mix(48000);
    Player().Play(echo);
    const std::vector<float> later = Mix(4800);
    for (int i = 0; i < 4800; ++i)
      ASSERT_EQ(later[2 * i], S(soft[static_cast<std::size_t>(i)])) << "frame " << i;
  }
}

// ---- Requests and output device ----------------------------------------------------------------

TEST_F(PlayerTest, BadClipIndexIsRejected) {
  Add("beep1", Pcm(1, 48000, {1}), false);
  EXPECT_THROW(Player().Play(1), std::out_of_range);
  EXPECT_THROW(Player().Stop(-1), std::out_of_range);
  EXPECT_THROW(Player().SoundingInstances(5), std::out_of_range);
}

using ScopedEnv = testenv::Scoped;

TEST_F(PlayerTest, WithoutOutputEveryRequestDoesNothing) {
  const int music = Add("menu", Pcm(1, 48000, Constant(1000, 1000)), true);
  const int beep = Add("beep1", Pcm(1, 48000, Constant(1000, 1000)), false);
  ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");

  testing::internal::CaptureStderr();
  const platform::Status opened = Player().OpenDevice();
  for (int i = 0; i < 1000; ++i) {
    Player().Play(music);
    Player().Play(beep);
    Player().Stop(music);
    Player().Pump();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller reports it, once";
  EXPECT_FALSE(opened);
  EXPECT_EQ(opened.message().rfind("no sound output, the game runs silently (", 0), 0u)
      << opened.message();
  EXPECT_EQ(opened.message().find('\n'), std::string::npos) << "one line";
  EXPECT_TRUE(Player().Silent());
  EXPECT_FALSE(Player().DeviceOpen());

  const std::vector<float> out = Mix(1000);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
  EXPECT_EQ(Player().SoundingInstances(beep), 0);
  Player().SimulateDeviceLoss();  // harmless without a device
  Player().CloseDevice();
}

TEST_F(PlayerTest, DummyDeviceOpensAndClosesAndHandsBackTheMixer) {
  const int beep = Add("beep1", Pcm(1, 48000, Constant(1000, 1000)), false);
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const platform::Status opened = Player().OpenDevice();
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_TRUE(Player().DeviceOpen());
  EXPECT_TRUE(Player().OpenDevice());                 // already open
  for (int i = 0; i < 500; ++i) Player().Play(beep);  // more than the queue holds: some wait
  // A device that plays on is not mistaken for a lost one.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 10; ++i) Player().Pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The device owns the mixer: offline mixing gives silence instead of racing it.
  const std::vector<float> during = Mix(256);
  EXPECT_TRUE(std::all_of(during.begin(), during.end(), [](float s) { return s == 0.0f; }));
  Player().CloseDevice();
  EXPECT_FALSE(Player().DeviceOpen());
  EXPECT_FALSE(Player().Silent());
  // Offline again: the harness mixes.
  Mix(96000);  // let whatever the device left sound out, and the limiter recover
  Player().Play(beep);
  const std::vector<float> after = Mix(10);
  EXPECT_EQ(after[0], S(1000));
}

// Unplugged headphones: the next frame's Pump finds the device gone, says so in one line and
// plays on through the default output; what was playing goes on there.
TEST_F(PlayerTest, ALostDeviceIsOpenedAgainWithOneLine) {
  const int menu = Add("menu", Pcm(1, 48000, Constant(1000, 1000)), true);
  const int game = Add("game", Pcm(1, 48000, Constant(1000, 300)), true);
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(Player().OpenDevice());
  Player().Play(menu);

  testing::internal::CaptureStderr();
  Player().Pump();
  Player().SimulateDeviceLoss();
  for (int i = 0; i < 5; ++i) Player().Pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Brumvik!: the sound output was lost; the sound goes on through the default output\n");
  EXPECT_TRUE(Player().DeviceOpen());
  EXPECT_FALSE(Player().Silent());
  Player().Play(game);

  // Offline once more, both loops sound: the one from before the loss and the one after.
  Player().CloseDevice();
  const std::vector<float> out = Mix(100);
  EXPECT_EQ(Player().SoundingInstances(menu), 1);
  EXPECT_EQ(Player().SoundingInstances(game), 1);
  EXPECT_EQ(out[198], S(1300));
}

// A device lost while the driver fails too: one line, then silence, and requests stay harmless.
TEST_F(PlayerTest, ALostDeviceThatCannotBeReplacedLeavesTheGameSilent) {
  const int menu = Add("menu", Pcm(1, 48000, Constant(1000, 1000)), true);
  const int beep = Add("beep1", Pcm(1, 48000, Constant(1000, 1000)), false);
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(Player().OpenDevice());
  Player().Play(menu);
  {
    ScopedEnv failing("SDL_AUDIODRIVER", "no-such-driver");
    Player().SimulateDeviceLoss();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 1000; ++i) {
      Player().Pump();
      Player().Play(beep);
      Player().Stop(menu);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("Brumvik!: the sound output was lost and none other opens, the game runs "
                         "silently (",
                         0),
              0u)
        << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_TRUE(Player().Silent());
  EXPECT_FALSE(Player().DeviceOpen());
  Player().CloseDevice();
}

}  // namespace
