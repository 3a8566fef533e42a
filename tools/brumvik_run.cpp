// brumvik-run: plays an input script against the real game without a window or sound card and
// writes screenshots (and, with --audio, everything the game played as one WAV file).
//
// Script: one command per line; blank lines and lines starting with # are ignored.
//   size W H          screen size the window gets when start-up maximises it (default 1024 768);
//                     only before the first frame
//   seed N            random seed (default 1); only before the first frame
//   frame SECONDS     one frame of that length
//   frames N SECONDS  N frames of that length each
//   down KEY          the key is held and goes down as from the window: the key-down event, the
//                     character of Enter, Esc, Backspace or Tab, or the character the key types
//                     on a US keyboard (shifted while Shift is held: "down 1" types "1", "down
//                     Space" a space); LButton and RButton are only held
//   up KEY            key-up event (none for a mouse button), and the key is released
//   press KEY         down, then up
//   char KEY          a character event alone: a single character, or Enter, Esc, Space,
//                     Backspace, Tab
//   type TEXT         one character event per character of TEXT (UTF-8, may hold spaces)
//   hold KEY          held, with no event (the race controls poll held keys)
//   release KEY       no longer held, no event
//   active on|off     the window has or loses focus
//   shot FILE.png     writes the current frame (relative paths: under the --out folder)
//   print NAME        one line to standard output, in script order (see game/printable.h):
//                     print Game.TitleObject.MenuIndex   ->  Game.TitleObject.MenuIndex=0
//                     print Game.RecordsObject.RecordsTable[4].Score, Game.PlayObject.Domiki[3]
//                     print DivTen (any shared global)    ->  DivTen=102
//                     print Cloud1 (any named node)       ->  Cloud1 shown=1 visible=1 x=.. y=..
//                       width=.. height=.. rotation=.. material=NAME|none (a sprite; a text has
//                       x, y and text="..."; shown: it and every parent are visible)
//                     print played  ->  played=beep1,menu (play requests since the last one)
//                     print music   ->  music=menu (looped clips sounding now)
//                     Numbers read back exactly (153, 403.5, 0.016), booleans 0/1, modes by name
//                     (_gmTitle), texts quoted with \n \r \" \\ and \u00XX escapes; a node or
//                     sprite pointer by its node's name or none.
// Keys: Left Right Up Down Enter Esc Space Backspace Tab Shift Ctrl Alt LButton RButton, letters,
// digits, F1..F24, NumPad0..NumPad9, Home End PageUp PageDown Insert Delete, the other names in
// platform/keys.cpp, or a code like 0x25.
//
// Usage: brumvik-run SCRIPT [--out DIR] [--audio FILE.wav] [--store FILE.toml]
// The high-score table is kept in --store's file (two runs with the same file share it), or in
// a fresh file of the run's own: a scripted run never touches the player's table.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/headless_game.h"
#include "app/printable.h"
#include "platform/audio/wave_file.h"
#include "platform/font.h"
#include "platform/keys.h"

using namespace brumvik;

namespace {

struct Script {
  std::string out_dir = ".";
  int width = 1024, height = 768;
  uint64_t seed = 1;
  bool record = false;
  std::string store;  // the high-score file; empty: a fresh one of the run's own
  std::unique_ptr<HeadlessGame> game;

  HeadlessGame& TheGame() {
    if (!game) {
      game = std::make_unique<HeadlessGame>(width, height, seed, store);
      game->RecordAudio(record);
    }
    return *game;
  }
};

bool Fail(const std::string& file, int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
  return false;
}

bool ParseCharacter(const std::string& word, char16_t* c) {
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
  size_t i = 0;
  const char32_t decoded = platform::NextChar(word, &i);
  if (i != word.size() || decoded > 0xFFFF || word.empty()) return false;
  *c = static_cast<char16_t>(decoded);
  return true;
}

bool RunLine(Script& s, const std::string& file, int n, const std::string& line) {
  std::istringstream in(line);
  std::string cmd;
  in >> cmd;
  if (cmd.empty() || cmd[0] == '#') return true;
  const auto key_arg = [&](int* key) {
    std::string name;
    if (!(in >> name) || !(*key = platform::VirtualKeyFromName(name)))
      return Fail(file, n, "unknown key '" + name + "'");
    return true;
  };
  const auto no_more = [&] {
    std::string extra;
    if (in >> extra) return Fail(file, n, "unexpected '" + extra + "'");
    return true;
  };
  int key = 0;
  if (cmd == "size" || cmd == "seed") {
    if (s.game) return Fail(file, n, cmd + " must come before the first frame or key");
    if (cmd == "size") {
      if (!(in >> s.width >> s.height) || s.width < 64 || s.height < 64 || s.width > 8192 ||
          s.height > 8192)
        return Fail(file, n, "expected: size WIDTH HEIGHT (64 to 8192)");
    } else if (!(in >> s.seed)) {
      return Fail(file, n, "expected: seed NUMBER");
    }
    return no_more();
  }
  if (cmd == "frame" || cmd == "frames") {
    int count = 1;
    double seconds = 0;
    if (cmd == "frames" && !(in >> count)) return Fail(file, n, "expected: frames COUNT SECONDS");
    if (!(in >> seconds) || seconds < 0 || seconds > 10 || count < 0 || count > 1000000)
      return Fail(file, n, "expected a frame time from 0 to 10 seconds");
    if (!no_more()) return false;
    s.TheGame().Frames(count, seconds);
    return true;
  }
  if (cmd == "down" || cmd == "up" || cmd == "press" || cmd == "hold" || cmd == "release") {
    if (!key_arg(&key) || !no_more()) return false;
    HeadlessGame& g = s.TheGame();
    if (cmd == "down" || cmd == "press") g.KeyDown(key);
    if (cmd == "up" || cmd == "press") g.KeyUp(key);
    if (cmd == "hold") g.Hold(key);
    if (cmd == "release") g.Release(key);
    return true;
  }
  if (cmd == "char") {
    std::string word;
    char16_t c = 0;
    if (!(in >> word) || !ParseCharacter(word, &c))
      return Fail(file, n, "expected: char CHARACTER (or Enter, Esc, Space, Backspace, Tab)");
    if (!no_more()) return false;
    s.TheGame().Char(c);
    return true;
  }
  if (cmd == "type") {
    std::string rest;
    std::getline(in, rest);
    if (rest.size() < 2) return Fail(file, n, "expected: type TEXT");
    s.TheGame().Type(rest.substr(1));
    return true;
  }
  if (cmd == "active") {
    std::string v;
    if (!(in >> v) || (v != "on" && v != "off")) return Fail(file, n, "expected: active on|off");
    if (!no_more()) return false;
    s.TheGame().SetActive(v == "on");
    return true;
  }
  if (cmd == "shot") {
    std::string path;
    if (!(in >> path) || !no_more()) return Fail(file, n, "expected: shot FILE.png");
    if (path[0] != '/') path = s.out_dir + "/" + path;
    if (const platform::Status shot = s.TheGame().Shot(path); !shot)
      return Fail(file, n, shot.message());
    return true;
  }
  if (cmd == "print") {
    std::string name;
    if (!(in >> name)) return Fail(file, n, "expected: print NAME");
    if (!no_more()) return false;
    const std::optional<std::string> text = printable::Print(s.TheGame(), name);
    if (!text) return Fail(file, n, "unknown name '" + name + "'");
    std::fputs((*text + "\n").c_str(), stdout);
    std::fflush(stdout);  // before any later error on standard error
    return true;
  }
  return Fail(file, n, "unknown command '" + cmd + "'");
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Lines end in LF as on every other system, so a run prints the same bytes everywhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  Script s;
  std::string script_path, audio_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      s.out_dir = argv[++i];
    } else if (arg == "--audio" && i + 1 < argc) {
      audio_path = argv[++i];
      s.record = true;
    } else if (arg == "--store" && i + 1 < argc) {
      s.store = argv[++i];
    } else if (script_path.empty() && arg[0] != '-') {
      script_path = arg;
    } else {
      script_path.clear();
      break;
    }
  }
  if (script_path.empty()) {
    std::fprintf(stderr,
                 "usage: brumvik-run SCRIPT [--out DIR] [--audio FILE.wav] [--store FILE.toml]\n");
    return 2;
  }
  std::ifstream in(script_path);
  if (!in) {
    std::fprintf(stderr, "%s: cannot open the script\n", script_path.c_str());
    return 2;
  }
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!RunLine(s, script_path, n, line)) return 1;
  }
  if (!audio_path.empty()) {
    if (const platform::Status written =
            platform::WriteWaveFile(audio_path, s.TheGame().audio(), platform::WavePlayer::kRate);
        !written) {
      std::fprintf(stderr, "%s\n", written.message().c_str());
      return 1;
    }
  }
  return 0;
}
