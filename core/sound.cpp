// Sound effects and music by request name. Every clip a request can play is found in the wave
// list once, when the window is made; a request then only picks among its clips.
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/audio/wave_list.h"
#include "platform/audio/wave_player.h"

namespace brumvik {

namespace {

constexpr int kMostVariants = 5;

// An effect the game asks for and its clips; with several, each request picks one at random.
struct Effect {
  std::string_view request;
  std::string_view clips[kMostVariants];  // the unused ones empty
};

// Every effect the game asks for, tested in this order.
constexpr Effect kEffects[] = {
    {"beep", {"beep1"}},
    {"enter", {"enter1", "enter2", "enter3", "enter4", "enter5"}},
    {"jump", {"jump1", "jump2", "jump3", "jump4"}},
    {"crash", {"crash1"}},
    {"fennok", {"fennok"}},
    {"landing", {"landing"}},
    {"loselife", {"loselife"}},
    {"gameover", {"gameover"}},
    {"newrecord", {"newrecord"}},
    {"wrongletter", {"wrongletter"}},
    {"deleted", {"deleted"}},
    {"nameentered", {"nameentered"}},
    {"letter", {"letter"}},
    {"bonus", {"bonus"}},
    {"pause", {"pausesound"}},
    {"levelpass", {"levelpass"}},
};

// Every music track, named as its clip, in the order MusicPlay stops them.
constexpr std::string_view kMusic[] = {"menu",      "records",        "game",         "select",
                                       "deadMusic", "enternameMusic", "gameoverMusic"};

platform::Result<int> WaveNamed(const platform::WaveList& waves, std::string_view name) {
  if (const std::optional<int> wave = waves.Find(name)) return *wave;
  return platform::Status::Error("Wave '" + std::string(name) + "' not found");
}

// The position of a music track in kMusic, or -1.
int TrackIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kMusic); ++i)
    if (kMusic[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

platform::Status TForm1::BindWaves() {
  effect_waves_.clear();
  for (const Effect& effect : kEffects) {
    std::vector<int>& waves = effect_waves_.emplace_back();
    for (std::string_view clip : effect.clips) {
      if (clip.empty()) break;
      const platform::Result<int> wave = WaveNamed(Waves, clip);
      if (!wave) return wave.status();
      waves.push_back(*wave);
    }
  }
  music_waves_.clear();
  for (std::string_view track : kMusic) {
    const platform::Result<int> wave = WaveNamed(Waves, track);
    if (!wave) return wave.status();
    music_waves_.push_back(*wave);
  }
  return {};
}

void TForm1::SoundPlay(std::string_view name) {
  for (size_t i = 0; i < std::size(kEffects); ++i) {
    if (kEffects[i].request != name) continue;
    const std::vector<int>& waves = effect_waves_[i];
    const int wave = waves.size() > 1 ? waves[Random(static_cast<int>(waves.size()))] : waves[0];
    if (DXSound1) DXSound1->Play(wave);
    return;
  }
}

// Stops every track, then plays this one from its start.
void TForm1::MusicPlay(std::string_view name) {
  if (!DXSound1) return;
  for (const int wave : music_waves_) DXSound1->Stop(wave);
  if (const int track = TrackIndex(name); track >= 0) DXSound1->Play(music_waves_[track]);
}

void TForm1::ApplyVolumes() {
  if (!DXSound1) return;
  for (const int wave : music_waves_) DXSound1->SetVolume(wave, VolumeGain(PlayerSettings.music));
  for (const std::vector<int>& waves : effect_waves_) {
    for (const int wave : waves) DXSound1->SetVolume(wave, VolumeGain(PlayerSettings.effects));
  }
}

void TForm1::MusicStop(std::string_view name) {
  if (!DXSound1) return;
  if (const int track = TrackIndex(name); track >= 0) DXSound1->Stop(music_waves_[track]);
}

}  // namespace brumvik
