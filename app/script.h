// Input scripts: the language the scripted-run tool plays, tests are written in and replays are
// recorded in, one command per line (the commands are listed in tools/brumvik_run.cpp). A line
// is parsed on its own; a run then plays the commands against a headless game it makes when the
// first command needs one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/state/records.h"
#include "platform/status.h"

namespace brumvik {

class HeadlessGame;

struct ScriptCommand {
  enum Kind {
    kNothing,  // a blank line or a comment
    kSize,
    kSeed,
    kTable,
    kFrames,
    kDown,
    kUp,
    kPress,
    kKeyDown,
    kKeyUp,
    kHold,
    kRelease,
    kChar,
    kType,
    kActive,
    kBorder,
    kShot,
    kPrint,
    kCheck,
    kMouse,
    kClick,
    kTap,
    kFingerDown,
    kFingerMove,
    kFingerUp,
    kSettings,
    kWorldWait,
  };
  Kind kind = kNothing;
  int key = 0;       // the key; active: 1 or 0; border: pixels; table: place, 0..8; finger: 0..9
  int x = 0, y = 0;  // mouse, click, tap, finger: the point in window pixels
  int width = 0, height = 0;
  int count = 1;  // frames
  double seconds = 0;
  uint64_t seed = 0;
  char16_t character = 0;
  std::string text;       // type: the text; shot: the file; print: the name; settings: what
  std::vector<int> keys;  // settings key: the keys
  std::string address;    // settings world-address: the address
  TRecordItem record;
  std::vector<std::pair<std::string, std::string>> checks;  // check: name and value, as printed
};

// Parses one line. The error says what the line should have been, without the file or line.
platform::Result<ScriptCommand> ParseScriptLine(std::string_view line);

// Exact text for a frame time: "0.016712" when it is a whole number of microseconds (which
// ParseScriptLine reads back to the same double on every system), else 17 digits.
std::string SecondsText(double seconds);
// A character as `char` takes it: "Space", "Enter", "Й", "U+0001".
std::string CharacterText(char16_t character);
// A name as `table` takes it: double-quoted, with escapes.
std::string QuotedName(std::string_view utf8);

// How a run starts its game: what the commands before the first frame or key gave.
struct ScriptStart {
  int width = 1024, height = 768;
  uint64_t seed = 1;
  std::vector<std::pair<int, TRecordItem>> table;  // places the table starts with
  std::vector<ScriptCommand> settings;             // changed as soon as the game is made
};

// Changes PlayerSettings as a `settings` command says, saves them and applies them to the game
// (the volumes and the language at once).
platform::Status ChangeSettings(const ScriptCommand& command);

class ScriptRun {
 public:
  using MakeGame = std::function<std::unique_ptr<HeadlessGame>(const ScriptStart&)>;
  // `out_dir`: where shots with a relative name go; `print`: takes each printed line.
  ScriptRun(MakeGame make_game, std::string out_dir, std::function<void(const std::string&)> print);
  ~ScriptRun();

  // Plays one command. A checkpoint that differs fails with a message saying what was recorded
  // and what the game has now; checkpoint_differs() then tells it from other failures.
  platform::Status Run(const ScriptCommand& command);

  bool started() const { return game_ != nullptr; }
  HeadlessGame& Game();  // made now when not yet
  int checkpoints_held() const { return held_; }
  bool checkpoint_differs() const { return differs_; }

 private:
  MakeGame make_game_;
  std::string out_dir_;
  std::function<void(const std::string&)> print_;
  ScriptStart start_;
  platform::Status start_status_;
  std::unique_ptr<HeadlessGame> game_;
  int held_ = 0;
  bool differs_ = false;
};

}  // namespace brumvik
