// Sound effects and music by name.
#include <optional>
#include <string>

#include "core/form.h"
#include "core/my_game.h"
#include "platform/audio/wave_list.h"
#include "platform/audio/wave_player.h"

namespace brumvik {

namespace {

struct Request {
  std::string_view request;
  std::string_view clip;
};

// Every effect the game asks for, tested in this order; "enter" and "jump" pick a variant.
constexpr Request kEffects[] = {
    {"beep", "beep1"},
    {"enter", ""},
    {"jump", ""},
    {"crash", "crash1"},
    {"fennok", "fennok"},
    {"landing", "landing"},
    {"loselife", "loselife"},
    {"gameover", "gameover"},
    {"newrecord", "newrecord"},
    {"wrongletter", "wrongletter"},
    {"deleted", "deleted"},
    {"nameentered", "nameentered"},
    {"letter", "letter"},
    {"bonus", "bonus"},
    {"pause", "pausesound"},
    {"levelpass", "levelpass"},
};

constexpr std::string_view kEnter[] = {"enter1", "enter2", "enter3", "enter4", "enter5"};
constexpr std::string_view kJump[] = {"jump1", "jump2", "jump3", "jump4"};

// Every music track, in the order MusicPlay stops them.
constexpr std::string_view kMusic[] = {"menu",      "records",        "game",         "select",
                                       "deadMusic", "enternameMusic", "gameoverMusic"};

// A missing wave abandons the request: the message goes to standard error, the game goes on.
template <class Action>
void WithWave(const platform::WaveList& waves, std::string_view name, Action action) {
  if (const std::optional<int> wave = waves.Find(name)) {
    action(*wave);
  } else {
    platform::Report("Wave '" + std::string(name) + "' not found");
  }
}

}  // namespace

void TForm1::SoundPlay(std::string_view name) {
  for (const Request& r : kEffects) {
    if (r.request != name) continue;
    std::string_view clip = r.clip;
    if (name == "enter") clip = kEnter[Random(5)];
    if (name == "jump") clip = kJump[Random(4)];
    WithWave(Waves, clip, [this](int wave) {
      if (DXSound1) DXSound1->Play(wave);
    });
    return;
  }
}

void TForm1::MusicPlay(std::string_view name) {
  for (std::string_view track : kMusic) MusicStop(track);
  WithWave(Waves, name, [this](int wave) {
    if (DXSound1) DXSound1->Play(wave);
  });
}

void TForm1::MusicStop(std::string_view name) {
  WithWave(Waves, name, [this](int wave) {
    if (DXSound1) DXSound1->Stop(wave);
  });
}

}  // namespace brumvik
