/*
 * Turns script lines into ScriptCommand values and plays them against a headless game.
 * ParseScriptLine checks the form and range of each argument, and ScriptRun::Run leans on that
 * when it uses the fields. Until a command needs the game, Run only gathers size, seed, table and
 * settings in start_; Game() then makes the game from it, presets the records and applies the
 * settings, in that order. From then on size, seed and table are refused, while settings change at
 * once through the global PlayerSettings. Checkpoints are compared as printed text.
 */
#include "app/script.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>

#include "app/headless_game.h"
#include "app/printable.h"
#include "core/form.h"
#include "core/settings.h"
#include "core/submissions.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "screens/records.h"

namespace brumvik {

namespace {

using platform::Status;

// The longest frame a script may give, and the most frames one line may give.
constexpr double kMaxFrameSeconds = 10;
constexpr int kMaxFrameCount = 1000000;
// How far from the window's corner a pointer's point may be (a window is at most 8192 wide).
constexpr int kMostPointPixels = 100000;

// A decimal of at most 15 digits is read as whole number / power of ten, which IEEE division
// rounds correctly on every system; longer numbers go to the C++ library.
std::optional<double> ParseSeconds(const std::string& word) {
  // Fifteen digits stay below 2 to the 53rd, so digits and the power of ten are both exact doubles
  // and the division rounds only once. "0.016712" gives digits 16712 and six decimals, so 16712 /
  // 1000000.
  int64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false, plain = !word.empty();
  for (const char c : word) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9' && count < 15) {
      digits = digits * 10 + (c - '0');
      ++count;
      decimals += point;
    } else {
      // A sign, an exponent, a second point or a sixteenth digit ends up here and leaves the word
      // to the stream below.
      plain = false;
      break;
    }
  }
  // A lone "." is still plain but has no digits, so it goes on to the stream, which refuses it.
  if (plain && count > 0) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return static_cast<double>(digits) / scale;
  }
  std::istringstream in(word);
  in.imbue(std::locale::classic());
  double value = 0;
  std::string rest;
  // The second read catches leftovers: "1.5x" gives 1.5 and then "x", and is refused.
  if (!(in >> value) || in >> rest) return std::nullopt;
  return value;
}

// "Enter", "Space", "U+0041" or a character of its own.
bool ParseCharacter(const std::string& word, char16_t* c) {
  // A word of one byte is not looked up as a key name, so A stays the letter. A key without a
  // control character falls through to the tests below.
  if (const int key = platform::VirtualKeyFromName(word); word.size() > 1 && key) {
    if (key == platform::vk::kSpace) {
      *c = u' ';
      return true;
    }
    if (const char16_t control = platform::ControlCharOfKey(key)) {
      *c = control;
      return true;
    }
  }
  // Exactly four hex digits, not all zero. The search for other characters is needed because
  // sscanf would take "U+41ZZ" as 41 and ignore the rest.
  if (word.size() == 6 && (word[0] == 'U' || word[0] == 'u') && word[1] == '+') {
    unsigned code = 0;
    if (std::sscanf(word.c_str() + 2, "%4x", &code) == 1 && code > 0 && code <= 0xFFFF &&
        word.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos) {
      *c = static_cast<char16_t>(code);
      return true;
    }
  }
  size_t i = 0;
  const char32_t decoded = platform::NextChar(word, &i);
  // The word must be one character and fit a single char16_t; one above U+FFFF would need a
  // surrogate pair and is refused.
  if (i != word.size() || decoded > 0xFFFF || word.empty()) return false;
  *c = static_cast<char16_t>(decoded);
  return true;
}

// The inside of a double-quoted text with \n, \r, \", \\ and \uXXXX escapes.
std::optional<std::string> Unquote(std::string_view quoted) {
  // The length is tested because a lone quote is both the front and the back of its text.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string text;
  for (size_t i = 0; i < quoted.size(); ++i) {
    const char c = quoted[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i == quoted.size()) return std::nullopt;
    switch (quoted[i]) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case 'u': {
        unsigned code = 0;
        // i stands on the u, so i + 1 is at most the size and substr does not throw; with fewer
        // than four characters left the size test fails.
        const std::string hex(quoted.substr(i + 1, 4));
        if (hex.size() != 4 ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
            std::sscanf(hex.c_str(), "%x", &code) != 1 || code >= 0x80)
          return std::nullopt;  // Quote escapes only control characters this way
        // Below 0x80 a code is one byte of UTF-8, so the cast loses nothing.
        text += static_cast<char>(code);
        // Moves to the last hex digit; the loop's own ++i then steps past it.
        i += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return text;
}

using Result = platform::Result<ScriptCommand>;

Result Expected(const std::string& what) { return Status::Error("expected: " + what); }

}  // namespace

// The first word picks the branch, and each branch fills only the fields its kind uses, leaving
// the rest at their defaults. The helpers below share the stream, so each reads on from where the
// last one stopped.
platform::Result<ScriptCommand> ParseScriptLine(std::string_view text) {
  std::istringstream in{std::string(text)};
  // Keeps the process's global locale, with its own digit grouping or decimal point, from changing
  // how numbers are read.
  in.imbue(std::locale::classic());
  std::string cmd;
  in >> cmd;
  ScriptCommand c;
  if (cmd.empty() || cmd[0] == '#') return c;
  // Fills c.key and returns nothing on success, or the error to pass on. A key of 0 stands for an
  // unknown name.
  const auto key_arg = [&]() -> std::optional<Status> {
    std::string name;
    if (!(in >> name) || !(c.key = platform::VirtualKeyFromName(name)))
      return Status::Error("unknown key '" + name + "'");
    return std::nullopt;
  };
  // Drops exactly one separator, so further spaces belong to the argument: "type" followed by two
  // spaces and "hi" types a space and then "hi".
  const auto rest = [&] {
    std::string line;
    std::getline(in, line);
    return line.size() < 2 ? std::string() : line.substr(1);
  };
  std::string extra;
  // Refuses anything left on the line. The type, table and check branches return c directly, as
  // they have already taken the line to its end.
  const auto finish = [&]() -> Result {
    if (in >> extra) return Status::Error("unexpected '" + extra + "'");
    return c;
  };
  static constexpr std::pair<const char*, ScriptCommand::Kind> kKeyCommands[] = {
      {"down", ScriptCommand::kDown},       {"up", ScriptCommand::kUp},
      {"press", ScriptCommand::kPress},     {"keydown", ScriptCommand::kKeyDown},
      {"keyup", ScriptCommand::kKeyUp},     {"hold", ScriptCommand::kHold},
      {"release", ScriptCommand::kRelease},
  };
  for (const auto& [name, kind] : kKeyCommands) {
    if (cmd != name) continue;
    c.kind = kind;
    if (const auto failed = key_arg()) return *failed;
    return finish();
  }
  // A point: window pixels, which may lie beside the frame.
  const auto point = [&] {
    return in >> c.x >> c.y && std::abs(c.x) <= kMostPointPixels &&
           std::abs(c.y) <= kMostPointPixels;
  };
  if (cmd == "mouse" || cmd == "click" || cmd == "tap") {
    c.kind = cmd == "mouse"   ? ScriptCommand::kMouse
             : cmd == "click" ? ScriptCommand::kClick
                              : ScriptCommand::kTap;
    if (!point()) return Expected(cmd + " X Y (window pixels)");
    return finish();
  }
  if (cmd == "finger") {
    std::string what;
    in >> what;
    // Lifting a finger takes no point: "finger up 3" leaves x and y at 0, and a point after it is
    // refused by finish().
    const bool up = what == "up";
    if (what == "down") c.kind = ScriptCommand::kFingerDown;
    if (what == "move") c.kind = ScriptCommand::kFingerMove;
    if (up) c.kind = ScriptCommand::kFingerUp;
    // A kind still at kNothing means the second word was none of down, move and up.
    if (c.kind == ScriptCommand::kNothing || !(in >> c.key) || c.key < 0 ||
        c.key >= platform::PointerEvent::kFingers || (!up && !point()))
      return Expected("finger down N X Y, finger move N X Y or finger up N (N from 0 to 9)");
    return finish();
  }
  if (cmd == "size") {
    c.kind = ScriptCommand::kSize;
    if (!(in >> c.width >> c.height) || c.width < 64 || c.height < 64 || c.width > 8192 ||
        c.height > 8192)
      return Expected("size WIDTH HEIGHT (64 to 8192)");
    return finish();
  }
  if (cmd == "seed") {
    c.kind = ScriptCommand::kSeed;
    if (!(in >> c.seed)) return Expected("seed NUMBER");
    return finish();
  }
  if (cmd == "frame" || cmd == "frames") {
    c.kind = ScriptCommand::kFrames;
    // Only "frames" reads a count; "frame" keeps the default of 1. A count of 0 is accepted.
    if (cmd == "frames" && !(in >> c.count)) return Expected("frames COUNT SECONDS");
    std::string word;
    const std::optional<double> seconds = in >> word ? ParseSeconds(word) : std::nullopt;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!seconds || !(*seconds >= 0 && *seconds <= kMaxFrameSeconds) || c.count < 0 ||
        c.count > kMaxFrameCount)
      return Status::Error("expected a frame time from 0 to 10 seconds");
    c.seconds = *seconds;
    return finish();
  }
  if (cmd == "char") {
    c.kind = ScriptCommand::kChar;
    std::string word;
    if (!(in >> word) || !ParseCharacter(word, &c.character))
      return Expected("char CHARACTER (or Enter, Esc, Space, Backspace, Tab, U+XXXX)");
    return finish();
  }
  if (cmd == "type") {
    c.kind = ScriptCommand::kType;
    c.text = rest();
    if (c.text.empty()) return Expected("type TEXT");
    return c;
  }
  if (cmd == "active") {
    c.kind = ScriptCommand::kActive;
    std::string v;
    if (!(in >> v) || (v != "on" && v != "off")) return Expected("active on|off");
    c.key = v == "on";
    return finish();
  }
  if (cmd == "border") {
    c.kind = ScriptCommand::kBorder;
    if (!(in >> c.key) || c.key < -8192 || c.key > 8192) return Expected("border PIXELS");
    return finish();
  }
  if (cmd == "table") {
    c.kind = ScriptCommand::kTable;
    int place = 0;
    // The quoted name must follow the score after one space and end the line, since rest() drops
    // one character and Unquote wants a quote at both ends. With table 3 500 "A B" the key is 2,
    // the score 500 and the name A B.
    const std::optional<std::string> name =
        in >> place >> c.record.Score ? Unquote(rest()) : std::nullopt;
    if (!name || place < 1 || place > 9)
      return Expected("table PLACE SCORE \"NAME\" (place 1 to 9)");
    c.key = place - 1;
    c.record.Name = *name;
    return c;
  }
  if (cmd == "shot") {
    c.kind = ScriptCommand::kShot;
    if (!(in >> c.text)) return Expected("shot FILE.png");
    return finish();
  }
  if (cmd == "print") {
    c.kind = ScriptCommand::kPrint;
    if (!(in >> c.text)) return Expected("print NAME");
    return finish();
  }
  if (cmd == "settings") {
    c.kind = ScriptCommand::kSettings;
    in >> c.text;
    std::string value;
    if (c.text == "music" || c.text == "effects") {
      if (!(in >> c.key) || c.key < 0 || c.key > 100 || c.key % 10 != 0)
        return Expected("settings " + c.text + " N (0 to 100 in steps of 10)");
    } else if (c.text == "key") {
      const std::optional<Control> control = in >> value ? ControlFromName(value) : std::nullopt;
      // Reads at most one key beyond kKeysPerControl, enough for the size test below to see that
      // there were too many.
      for (std::string name; control && c.keys.size() <= kKeysPerControl && in >> name;)
        c.keys.push_back(platform::VirtualKeyFromName(name));
      // An empty list passes, as all_of is true for it, so a control may be given no keys.
      const auto takeable = [&c] {
        return std::all_of(c.keys.begin(), c.keys.end(), IsKeyTakeable) &&
               (c.keys.size() < 2 || c.keys[0] != c.keys[1]);
      };
      if (!control || c.keys.size() > kKeysPerControl || !takeable())
        return Expected(
            "settings key jump|faster|brake|pause [KEY [KEY]] (two keys differ; Esc, F11, Alt "
            "and the mouse buttons cannot be taken)");
      c.key = static_cast<int>(*control);
    } else if (c.text == "fullscreen") {
      if (!(in >> value) || (value != "on" && value != "off"))
        return Expected("settings fullscreen on|off");
      c.key = value == "on";
    } else if (c.text == "language") {
      const std::optional<Language> language = in >> value ? LanguageFromCode(value) : std::nullopt;
      if (!language) return Expected("settings language ru|en");
      c.key = static_cast<int>(*language);
    } else if (c.text == "world") {
      if (!(in >> value) || (value != "on" && value != "off"))
        return Expected("settings world on|off");
      c.key = value == "on";
    } else if (c.text == "world-address") {
      // None: back to the default.
      if (in >> c.address; !IsWorldAddress(c.address))
        return Expected("settings world-address [http://HOST[:PORT] or https://...]");
    } else {
      return Expected("settings music|effects|key|fullscreen|language|world|world-address ...");
    }
    return finish();
  }
  if (cmd == "world") {
    c.kind = ScriptCommand::kWorldWait;
    // Stands when the line gives no number of its own.
    c.seconds = 60;
    std::string word, seconds;
    if (!(in >> word) || word != "wait") return Expected("world wait [SECONDS]");
    if (in >> seconds) {
      char* end = nullptr;
      // strtod stops at the first character it cannot use: for "5s" end is left on the s and the
      // line is refused.
      c.seconds = std::strtod(seconds.c_str(), &end);
      if (*end != '\0' || !(c.seconds > 0 && c.seconds <= 3600))
        return Expected("world wait [SECONDS] (up to 3600)");
    }
    return finish();
  }
  if (cmd == "check") {
    c.kind = ScriptCommand::kCheck;
    for (std::string word; in >> word;) {
      // Splits at the first equals sign, as Run does with the printed line, so "a=b=c" is the name
      // a with the value "b=c". The value may be empty, the name may not, and neither can hold a
      // space.
      const size_t equals = word.find('=');
      if (equals == std::string::npos || equals == 0) return Expected("check NAME=VALUE...");
      c.checks.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
    if (c.checks.empty()) return Expected("check NAME=VALUE...");
    return c;
  }
  return Status::Error("unknown command '" + cmd + "'");
}

ScriptRun::ScriptRun(MakeGame make_game, std::string out_dir,
                     std::function<void(const std::string&)> print)
    : make_game_(std::move(make_game)), out_dir_(std::move(out_dir)), print_(std::move(print)) {}

// Defined here, where HeadlessGame is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete the game.
ScriptRun::~ScriptRun() = default;

// Makes the game on the first call and returns the same one afterwards. It has no way to return a
// failure, so the outcome of the setup is kept in start_status_, which Run reads on the command
// that made the game.
HeadlessGame& ScriptRun::Game() {
  if (!game_) {
    game_ = make_game_(start_);
    if (!start_.table.empty()) start_status_ = PresetRecords(start_.table);
    for (const ScriptCommand& change : start_.settings) {
      // The first failure, the table's included, stops the remaining changes, so the status tells
      // of that one.
      if (!start_status_) break;
      start_status_ = ChangeSettings(change);
    }
  }
  return *game_;
}

// What c.key means depends on c.text: a volume, 0 or 1, a Language or a Control. Keys that SetKeys
// refuses end the change before anything is saved.
platform::Status ChangeSettings(const ScriptCommand& c) {
  Settings& s = PlayerSettings;
  if (c.text == "music") s.music = c.key;
  if (c.text == "effects") s.effects = c.key;
  if (c.text == "fullscreen") s.fullscreen = c.key != 0;
  if (c.text == "language") s.language = static_cast<Language>(c.key);
  if (c.text == "world") s.world_table = c.key != 0;
  if (c.text == "world-address") s.world_address = c.address;
  if (c.text == "key") {
    const platform::Result<std::vector<Control>> moved =
        s.SetKeys(static_cast<Control>(c.key), c.keys);
    if (!moved) return moved.status();
  }
  // Saving comes first, so a failed save returns before the form is told of the change. Without a
  // form the new values are only stored.
  if (platform::Status saved = SavePlayerSettings(); !saved) return saved;
  if (Form1) Form1->ApplySettings();
  return {};
}

Status ScriptRun::Run(const ScriptCommand& c) {
  // Cleared for each command, so checkpoint_differs() speaks of the last one alone.
  differs_ = false;
  // The kinds that do not bring the game into being. Settings count among them only until the game
  // exists; any other kind, even a print or a check, makes it.
  const bool before_game = c.kind == ScriptCommand::kNothing || c.kind == ScriptCommand::kSize ||
                           c.kind == ScriptCommand::kSeed || c.kind == ScriptCommand::kTable ||
                           (c.kind == ScriptCommand::kSettings && !game_);
  if (!before_game && !game_) {
    Game();
    // A game that cannot start from its table would not play as recorded.
    if (!start_status_) return start_status_.Prefixed("could not set up the table");
  }
  switch (c.kind) {
    case ScriptCommand::kNothing:
      return {};
    case ScriptCommand::kSize:
    case ScriptCommand::kSeed:
    case ScriptCommand::kTable:
      // The game was made from start_, so a change to it now would have no effect.
      if (game_) {
        static constexpr const char* kNames[] = {"size", "seed", "table"};
        // The index relies on kSize, kSeed and kTable standing side by side in that order in the
        // enum: for kTable it is 2.
        return Status::Error(std::string(kNames[c.kind - ScriptCommand::kSize]) +
                             " must come before the first frame or key");
      }
      if (c.kind == ScriptCommand::kSize) {
        start_.width = c.width;
        start_.height = c.height;
      } else if (c.kind == ScriptCommand::kSeed) {
        start_.seed = c.seed;
      } else {
        // Places are appended as they come, and a place given twice is in the list twice.
        start_.table.emplace_back(c.key, c.record);
      }
      return {};
    case ScriptCommand::kSettings:
      // Before the game: it is made with them, saved where it loads them from.
      if (!game_) {
        start_.settings.push_back(c);
        return {};
      }
      return ChangeSettings(c).Prefixed("could not change the settings");
    case ScriptCommand::kFrames:
      // Plays all of the command's frames before it returns; a caller that wants to pace them has
      // to step the game itself, as ReplayPlayer::Advance does.
      Game().Frames(c.count, c.seconds);
      return {};
    case ScriptCommand::kDown:
    case ScriptCommand::kPress:
      Game().KeyDown(c.key);
      // Down and press share the first half; only a press lets the key go again within the same
      // command.
      if (c.kind == ScriptCommand::kPress) Game().KeyUp(c.key);
      return {};
    case ScriptCommand::kUp:
      Game().KeyUp(c.key);
      return {};
    case ScriptCommand::kKeyDown:
      Game().host().KeyDownEvent(c.key);
      return {};
    case ScriptCommand::kKeyUp:
      Game().host().KeyUpEvent(c.key);
      return {};
    case ScriptCommand::kHold:
      Game().Hold(c.key);
      return {};
    case ScriptCommand::kRelease:
      Game().Release(c.key);
      return {};
    case ScriptCommand::kChar:
      Game().Char(c.character);
      return {};
    case ScriptCommand::kType:
      Game().Type(c.text);
      return {};
    case ScriptCommand::kActive:
      Game().SetActive(c.key != 0);
      return {};
    case ScriptCommand::kBorder:
      Game().host().frame_height = c.key;
      return {};
    case ScriptCommand::kMouse:
      Game().host().Pointer({platform::PointerEvent::kMove, 0, c.x, c.y});
      return {};
    case ScriptCommand::kClick:
      // A press chooses what is under it as a move would: no move of its own, so a recorded
      // click reads back as it was.
      for (const auto kind :
           {platform::PointerEvent::kButtonDown, platform::PointerEvent::kButtonUp})
        Game().host().Pointer({kind, 0, c.x, c.y});
      return {};
    case ScriptCommand::kTap: {
      // Takes a finger that is not down, so a tap does not disturb fingers the script holds. It is
      // lifted again at once and can serve the next tap.
      const int finger = Game().host().FreeFinger();
      if (finger < 0) return Status::Error("no finger is free to tap: all ten are down");
      Game().host().Pointer({platform::PointerEvent::kFingerDown, finger, c.x, c.y});
      Game().host().Pointer({platform::PointerEvent::kFingerUp, finger, c.x, c.y});
      return {};
    }
    case ScriptCommand::kFingerDown:
    case ScriptCommand::kFingerMove:
    case ScriptCommand::kFingerUp: {
      const auto kind = c.kind == ScriptCommand::kFingerDown   ? platform::PointerEvent::kFingerDown
                        : c.kind == ScriptCommand::kFingerMove ? platform::PointerEvent::kFingerMove
                                                               : platform::PointerEvent::kFingerUp;
      // A false result is told as a finger in the wrong state: already down for a press, not down
      // for a move or a lift.
      if (!Game().host().Pointer({kind, c.key, c.x, c.y}))
        return Status::Error(
            "finger " + std::to_string(c.key) +
            (kind == platform::PointerEvent::kFingerDown ? " is already down" : " is not down"));
      return {};
    }
    case ScriptCommand::kShot:
      // The parser refuses an empty file name, so there is a first character to test. A name
      // starting with a slash is used as it is.
      return Game().Shot(c.text[0] == '/' ? c.text : out_dir_ + "/" + c.text);
    case ScriptCommand::kPrint: {
      const std::optional<std::string> line = printable::Print(Game(), c.text);
      if (!line) return Status::Error("unknown name '" + c.text + "'");
      print_(*line);
      return {};
    }
    case ScriptCommand::kWorldWait:
      // Between frames, in real time: what the game's frames show of the answers does not
      // depend on when they came.
      if (WorldTable == nullptr)
        return Status::Error("this run sends nothing to the world table");
      if (!WorldTable->Settle(PlayerSettings, c.seconds))
        return Status::Error("the world table gave no verdict within " + SecondsText(c.seconds) +
                             " s");
      return {};
    case ScriptCommand::kCheck:
      // Stops at the first name that is unknown or differs; the names after it are not compared.
      for (const auto& [name, recorded] : c.checks) {
        const std::optional<std::string> line = printable::Print(Game(), name);
        if (!line) return Status::Error("unknown name '" + name + "'");
        // Keeps what follows the first equals sign, so "a=5" gives "5". Without one, npos + 1
        // wraps to 0 and the whole line is compared.
        const std::string now = line->substr(line->find('=') + 1);
        // An exact comparison of text: "1" and "1.0" differ.
        if (now != recorded) {
          differs_ = true;
          return Status::Error("checkpoint differs (recorded by another version of the game): " +
                               name + " was " + recorded + " when recorded, " + now + " now");
        }
      }
      // Counts check commands whose every name matched, not the names.
      ++held_;
      return {};
  }
  // Each case above returns, so only a value outside the enum would come here.
  return {};
}

}  // namespace brumvik
