// The player's settings: the music's and the effects' volumes, the race's keys, fullscreen at
// start and the language. They are kept in their own file beside the high-score table
// (settings.toml beside registry.toml, through the same store, saved whole and atomically at each
// change), so the table stays exactly as older versions write and read it.
//
//   [Settings]
//   Music = 70
//   Effects = 100
//   Fullscreen = 0
//   Language = "en"
//   Jump = "Up,Space"
//   Faster = "Right"
//   Brake = "Left"
//   Pause = "P"
//   WorldTable = 0
//   WorldTableAddress = ""
//
// WorldTable = 1 sends each new record's replay and name to the world table's server at
// WorldTableAddress ("https://host[:port]" or "http://..."; empty: the default, the page's own
// host on the web and http://127.0.0.1:8080, where the server starts by default, elsewhere).
//
// An entry that is missing takes its default quietly; one that is damaged (a number out of range,
// a key name the game does not know, a key that cannot be taken) takes its default with one line
// saying so, and the other entries still load.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/store.h"

namespace brumvik {

// The mixer's gain for a volume in percent: its square, so that each step down sounds as big as
// the last (a level of 40 log10(percent / 100) dB: 50 % is -12 dB, 10 % is -40 dB, 0 silent).
float VolumeGain(int percent);

// The race's controls that take keys of the player's choosing.
enum class Control { kJump, kFaster, kBrake, kPause };
inline constexpr int kControlCount = 4;
inline constexpr int kKeysPerControl = 2;

enum class Language { kRussian, kEnglish };

struct Settings {
  // Percent, 0 to 100 in steps of 10.
  int music = 100;
  int effects = 100;
  bool fullscreen = false;
  Language language = Language::kRussian;
  // Each control's keys as virtual-key codes, the first ones first, 0 for none.
  std::array<std::array<int, kKeysPerControl>, kControlCount> keys = {{
      {0x26, 0x20},  // jump: Up, Space
      {0x27, 0},     // faster: Right
      {0x25, 0},     // brake: Left
      {'P', 0},      // pause: P (Esc pauses whatever the settings)
  }};
  // Whether new records go to the world table, and its server's address (empty: the default).
  // Neither changes the game, so neither is in a replay.
  bool world_table = false;
  std::string world_address;

  bool operator==(const Settings&) const = default;

  // The control the key drives in a race, if any.
  std::optional<Control> ControlOfKey(int virtual_key) const;
  bool IsKeyOf(Control control, int virtual_key) const;

  // Gives the control exactly `keys` (none, one or two, distinct, each one that can be taken). A
  // key another control held leaves it; the controls that lost a key this way come back, so the
  // panel can say so. Fails, changing nothing, for a key that cannot be taken or a wrong count.
  platform::Result<std::vector<Control>> SetKeys(Control control, const std::vector<int>& keys);
  void ResetKeys();
};

// Keys no control can take: Esc (pause and the menus' way back), F11 and Alt (with Enter, the
// switch to fullscreen), and the mouse buttons and the gamepad's race keys, which keep their roles.
bool IsKeyTakeable(int virtual_key);

// The name of a control as scripts and the file write it: "jump", "faster", "brake", "pause".
std::string_view NameOfControl(Control control);
std::optional<Control> ControlFromName(std::string_view name);
// "ru" or "en".
std::string_view CodeOfLanguage(Language language);
std::optional<Language> LanguageFromCode(std::string_view code);

// The game's language for a system's language tag or locale ("ru_RU.UTF-8", "uk-UA", "en_GB",
// "C"): Russian for Russian, Ukrainian and Belarusian, English for anything else.
Language LanguageOfLocale(std::string_view locale);

// The longest address the file takes, in characters.
inline constexpr int kMostAddressChars = 200;
// Whether `address` can be the world table's: empty (the default), or http:// or https:// with a
// host, at most kMostAddressChars characters, with no spaces, control characters, query or
// fragment.
bool IsWorldAddress(std::string_view address);
// The address requests go to: `address`, or the default for an empty one ("" on the web: the
// page's own host). Never ends in '/'.
std::string WorldAddressOrDefault(std::string_view address);

// settings.toml in the folder of the table's file.
std::string SettingsPathBeside(const std::string& table_path);

// Reads the settings from the store; each damaged entry adds one line to `complaints` and keeps
// its default. `fallback_language` is the language when the store names none (the system's, on a
// first run).
Settings LoadSettings(const platform::Store& store, Language fallback_language,
                      std::vector<std::string>* complaints);
// Writes every setting into the store and saves it.
platform::Status SaveSettings(const Settings& settings, platform::Store* store);

// The settings the game plays with. Start-up loads them beside the high-score table; whatever
// changes one (the panel, a script's `settings`) saves them at once.
extern Settings PlayerSettings;
// Loads PlayerSettings from settings.toml beside the table's file at `table_path`, and keeps the
// path for SavePlayerSettings. An unreadable file or a damaged entry is told in one line each.
// `first_run_language` is the language when the file names none: the system's for the player,
// Russian for scripted runs and replays (which name theirs when it is another).
void LoadPlayerSettings(const std::string& table_path, Language first_run_language);
// Saves PlayerSettings where they were loaded from. A failure is told once a run (the game plays
// on with them) and returned.
platform::Status SavePlayerSettings();

// The scripted runs' `settings` lines that take a game from settings `from` to `settings` where
// it matters to the game: its language and its keys, each only where it differs (a replay
// without them plays with the defaults, in Russian). Applied in order to `from`, they give
// exactly these keys.
std::string SettingsScript(const Settings& from, const Settings& settings);

// One line for scripted runs about the world table: "WorldTable on=1 address=https://...".
std::string DescribeWorldTable(const Settings& settings);

// One line for scripted runs: "Settings music=70 effects=100 fullscreen=0 language=en
// jump=Up,Space faster=Right brake=Left pause=P".
std::string DescribeSettings(const Settings& settings);

}  // namespace brumvik
