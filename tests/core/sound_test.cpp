// The game's sound requests, heard through the offline mix of the headless game.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "app/application.h"
#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/audio/wave_player.h"

using namespace brumvik;

namespace {

const char* const kMusic[] = {"menu",      "records",        "game",         "select",
                              "deadMusic", "enternameMusic", "gameoverMusic"};

class Sound : public testing::Test {
 protected:
  int Clip(const char* name) { return g_.form().Waves.Find(name).value(); }
  int Sounding(const char* name) {
    return g_.sound().SoundingInstances(g_.form().Waves.Find(name).value());
  }
  // Every clip sounding now, with its instance count.
  std::map<std::string, int> AllSounding() {
    std::map<std::string, int> on;
    const auto& waves = g_.form().Waves;
    for (int i = 0; i < waves.Count(); ++i)
      if (const int n = g_.sound().SoundingInstances(i)) on[waves.Name(i)] = n;
    return on;
  }
  // Lets the requests reach the mixer.
  void Tick() { g_.Frame(0.01); }
  void StopEverything() {
    for (int i = 0; i < g_.form().Waves.Count(); ++i) g_.sound().Stop(i);
    g_.Frame(0.02);  // past the fade-out
    ASSERT_TRUE(AllSounding().empty());
  }

  // The game itself stands still (its window has no focus) so only the requests made here sound.
  void SetUp() override { g_.SetActive(false); }

  HeadlessGame g_{1024, 768, 11};
};

TEST_F(Sound, EachRequestPlaysItsClip) {
  const struct {
    const char* request;
    const char* clip;
  } cases[] = {
      {"beep", "beep1"},          {"crash", "crash1"},
      {"fennok", "fennok"},       {"landing", "landing"},
      {"loselife", "loselife"},   {"gameover", "gameover"},
      {"newrecord", "newrecord"}, {"wrongletter", "wrongletter"},
      {"deleted", "deleted"},     {"nameentered", "nameentered"},
      {"letter", "letter"},       {"bonus", "bonus"},
      {"pause", "pausesound"},    {"levelpass", "levelpass"},
  };
  for (const auto& c : cases) {
    g_.form().SoundPlay(c.request);
    Tick();
    EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{c.clip, 1}})) << c.request;
    StopEverything();
  }
}

TEST_F(Sound, OtherNamesPlayNothing) {
  for (const char* request :
       {"Enter", "BEEP", "beep1", "pausesound", "", "jump ", "crash1", "menu", "beep2"}) {
    g_.form().SoundPlay(request);
    Tick();
    EXPECT_TRUE(AllSounding().empty()) << '"' << request << '"';
  }
}

TEST_F(Sound, VariantsAreChosenEvenly) {
  const struct {
    const char* request;
    std::vector<std::string> clips;
  } cases[] = {
      {"enter", {"enter1", "enter2", "enter3", "enter4", "enter5"}},
      {"jump", {"jump1", "jump2", "jump3", "jump4"}},
  };
  for (const auto& c : cases) {
    std::map<std::string, int> chosen;
    const int requests = 400 * static_cast<int>(c.clips.size());
    for (int i = 0; i < requests; ++i) {
      g_.form().SoundPlay(c.request);
      Tick();
      const auto on = AllSounding();
      ASSERT_EQ(on.size(), 1u);
      ++chosen[on.begin()->first];
      g_.sound().Stop(Clip(on.begin()->first.c_str()));
      g_.Frame(0.01);
    }
    ASSERT_EQ(chosen.size(), c.clips.size()) << c.request;
    for (const auto& clip : c.clips) {
      // 400 expected each; five standard deviations either way.
      EXPECT_NEAR(chosen[clip], 400, 100) << clip;
    }
  }
}

TEST_F(Sound, MusicPlayLeavesOneTrackAndSparesEffects) {
  g_.form().SoundPlay("bonus");
  for (const char* track : kMusic) {
    g_.form().MusicPlay(track);
    Tick();
    int tracks = 0;
    for (const char* m : kMusic) tracks += Sounding(m);
    EXPECT_EQ(tracks, 1) << track;
    EXPECT_EQ(Sounding(track), 1);
  }
  EXPECT_EQ(Sounding("bonus"), 1) << "effects sound on through music changes";
}

TEST_F(Sound, MusicPlayRestartsTheSameTrack) {
  g_.RecordAudio(true);
  g_.form().MusicPlay("game");
  g_.Frame(0.5);
  const std::vector<float> first(g_.audio().begin(), g_.audio().begin() + 4800 * 2);
  g_.form().MusicPlay("game");
  const size_t restart = g_.audio().size();
  g_.Frame(0.1);
  // After the old instance's short fade the new one plays the track's start again.
  double diff = 0, energy = 0;
  for (size_t i = 960; i < first.size(); ++i) {
    diff += std::abs(g_.audio()[restart + i] - first[i]);
    energy += std::abs(first[i]);
  }
  EXPECT_GT(energy, 1.0);
  EXPECT_LT(diff, energy * 0.05);
  EXPECT_EQ(Sounding("game"), 1);
}

TEST_F(Sound, MusicStopTouchesOnlyItsTrack) {
  g_.form().MusicPlay("deadMusic");
  g_.form().SoundPlay("levelpass");
  g_.form().MusicStop("game");  // not playing: no effect
  Tick();
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"deadMusic", 1}, {"levelpass", 1}}));
  g_.form().MusicStop("deadMusic");
  g_.Frame(0.02);
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"levelpass", 1}}));
}

TEST_F(Sound, TenQuickBeepsAllSound) {
  for (int i = 0; i < 10; ++i) {
    g_.form().SoundPlay("beep");
    g_.Frame(0.02);
  }
  EXPECT_EQ(Sounding("beep1"), 10);
}

TEST_F(Sound, TwoHundredBeepsAllSound) {
  for (int i = 0; i < 200; ++i) {
    g_.form().SoundPlay("beep");
    g_.Frame(0.001);
  }
  EXPECT_EQ(Sounding("beep1"), 200);
}

TEST_F(Sound, ExactlyOneTrackAfterAnyBurstOfMusicRequests) {
  StopEverything();
  // Each MusicPlay posts eight requests; forty of them overflow the mixer's queue, and frames
  // of no time mix nothing in between.
  for (int i = 0; i < 40; ++i) {
    g_.form().MusicPlay("menu");
    if (i % 10 == 0) g_.Frame(0);
  }
  g_.form().MusicPlay("game");
  g_.Frame(0);
  g_.Frame(0);
  Tick();
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"game", 1}}));
}

// Every clip is found when the window is made, so a name the game does not know is no track:
// stopping it leaves the music alone, playing it only stops the music. Neither says anything.
TEST_F(Sound, UnknownTrackNamesPlayNothing) {
  g_.form().MusicPlay("menu");
  g_.form().SoundPlay("bonus");
  Tick();
  testing::internal::CaptureStderr();
  for (const char* name : {"silence", "Menu", "menu ", "beep1", ""}) g_.form().MusicStop(name);
  Tick();
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"menu", 1}, {"bonus", 1}}));
  g_.form().MusicPlay("disco");
  g_.Frame(0.02);  // past the fade-out
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"bonus", 1}}));
  g_.form().MusicPlay("levelpass");  // an effect's clip is no track either
  Tick();
  EXPECT_EQ(AllSounding(), (std::map<std::string, int>{{"bonus", 1}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  g_.form().MusicPlay("menu");
  Tick();
  EXPECT_EQ(Sounding("menu"), 1);
}

TEST(SoundRecording, SameInputsGiveTheSameMix) {
  std::vector<float> runs[2];
  for (auto& audio : runs) {
    HeadlessGame g(1024, 768, 5);
    g.RecordAudio(true);
    g.Frames(6, 0.016);
    for (int i = 0; i < 8; ++i) {
      g.form().SoundPlay(i % 2 ? "enter" : "jump");
      g.Frames(3, 0.017);
    }
    g.Frame(0.2);  // a long frame: the game's step is clamped, the sound is not
    audio = g.audio();
  }
  EXPECT_EQ(runs[0].size(), static_cast<size_t>(std::llround((6 * 0.016 + 24 * 0.017 + 0.2) *
                                                             platform::WavePlayer::kRate)) *
                                2);
  EXPECT_TRUE(runs[0] == runs[1]);
  double energy = 0;
  for (float v : runs[0]) energy += std::abs(v);
  EXPECT_GT(energy, 100) << "the requests were heard";
}

TEST(SoundWithoutDevice, RequestsDoNothing) {
  platform::HeadlessHost host(1024, 768, 1024, 768);
  ResetGlobals();
  auto created = TForm1::Create(host, HeadlessGame::SharedAssets(), nullptr);
  ASSERT_TRUE(created) << created.message();
  const std::unique_ptr<TForm1> form = std::move(*created);
  form->SoundPlay("beep");
  form->MusicPlay("menu");
  form->MusicStop("menu");
  Application app(*form);
  for (int i = 0; i < 10; ++i) app.Frame(0.016);
  EXPECT_EQ(Game.GameMode, _gmTalmoren) << "the game runs on, silent";
  Form1 = nullptr;
}

}  // namespace
