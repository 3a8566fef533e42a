// brumvik-run: plays an input script against the real game without a window or sound card and
// writes screenshots (and, with --audio, everything the game played as one WAV file). A replay
// the game recorded is such a script, gzip-compressed or not.
//
// Script: one command per line; blank lines and lines starting with # are ignored.
//   size W H          screen size the window gets when start-up maximises it (default 1024 768);
//                     only before the first frame
//   seed N            random seed (default 1); only before the first frame
//   table P S "NAME"  place P (1 to 9) of the high-score table holds NAME with score S when the
//                     game starts (NAME quoted as print quotes texts); only before the first frame
//   frame SECONDS     one frame of that length
//   frames N SECONDS  N frames of that length each
//   down KEY          the key is held and goes down as from the window: the key-down event, the
//                     character of Enter, Esc, Backspace or Tab, or the character the key types
//                     on a US keyboard (shifted while Shift is held: "down 1" types "1", "down
//                     Space" a space); LButton and RButton are only held
//   up KEY            key-up event (none for a mouse button), and the key is released
//   press KEY         down, then up
//   char KEY          a character event alone: a single character, or Enter, Esc, Space,
//                     Backspace, Tab, or U+XXXX
//   type TEXT         one character event per character of TEXT (UTF-8, may hold spaces)
//   keydown KEY       the key-down event alone: nothing is held and no character is typed
//   keyup KEY         the key-up event alone
//   hold KEY          held, with no event (the race controls poll held keys)
//   release KEY       no longer held, no event
//   mouse X Y         the mouse moves to X Y: window pixels, as the window is when the game lays
//                     its frame out (a point on a bar beside the frame lies outside it)
//   click X Y         the mouse's left button goes down and up at X Y (the button's held state
//                     is hold and release LButton)
//   tap X Y           a finger goes down and up at X Y: the lowest-numbered finger that is up
//   finger down N X Y  finger N (0 to 9) touches at X Y; it must be up
//   finger move N X Y  finger N, which is down, moves to X Y
//   finger up N       finger N, which is down, leaves the screen
//   active on|off     the window has or loses focus
//   border N          the window's title bar and borders add N pixels to its height (default 0)
//   settings music N  a setting changed as the settings panel changes it, saved beside the table
//   settings effects N  at once: the volumes (N from 0 to 100 in steps of 10); a control's keys,
//   settings key CONTROL [KEY [KEY]]  exactly those listed (CONTROL jump, faster, brake or
//   settings fullscreen on|off  pause; keys named as in press; a key another control held
//   settings language ru|en     leaves it); fullscreen at start; the language. Before the first
//                     frame it is the game's setting from its start (a replay begins with its
//                     language and keys where they are not the defaults)
//   settings world on|off       whether new records go to the world table, and its address
//   settings world-address [URL]  (none: the default); neither is in a replay
//   world wait [SECONDS]  waits, in real time between two frames, until each record sent to the
//                     world table has a verdict or found no server (at most SECONDS, default 60)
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
//                     print WorldTable  ->  WorldTable on=0|1 address=URL
//                     print Settings  ->  Settings music=N effects=N fullscreen=0|1
//                       language=ru|en jump=K[,K] faster=K[,K] brake=K[,K] pause=K[,K]
//                     Numbers read back exactly (153, 403.5, 0.016), booleans 0/1, modes by name
//                     (_gmTitle), texts quoted with \n \r \" \\ and \u00XX escapes; a node or
//                     sprite pointer by its node's name or none.
//   check NAME=VALUE...  a checkpoint: each NAME prints as NAME=VALUE now (a replay has one
//                     after each race); when one does not, the run says so and fails
// Keys: Left Right Up Down Enter Esc Space Backspace Tab Shift Ctrl Alt LButton RButton, letters,
// digits, F1..F24, NumPad0..NumPad9, Home End PageUp PageDown Insert Delete, the other names in
// platform/keys.cpp, or a code like 0x25.
//
// Usage: brumvik-run SCRIPT [--out DIR] [--audio FILE.wav] [--store FILE.toml]
//        brumvik-run --verify REPLAY [--store FILE.toml]
// The high-score table is kept in --store's file (two runs with the same file share it), with
// the replays of the games played beside it in replays/, as the game keeps them; or in a fresh
// file of the run's own: a scripted run never touches the player's table.
// A checkpoint that differs is told with its line and the run goes on; the status is then 1.
// --verify plays a replay to its end, or to its first checkpoint that differs, and says how
// many held: status 0 when every one of them held (and there was one), else 1.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/headless_game.h"
#include "app/script.h"
#include "platform/audio/wave_file.h"
#include "platform/gzip_text.h"
#include "platform/http.h"

using namespace brumvik;

int main(int argc, char** argv) {
#ifdef _WIN32
  // Lines end in LF as on every other system, so a run prints the same bytes everywhere.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::string script_path, audio_path, out_dir = ".", store;
  bool verify = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out_dir = argv[++i];
    } else if (arg == "--audio" && i + 1 < argc) {
      audio_path = argv[++i];
    } else if (arg == "--store" && i + 1 < argc) {
      store = argv[++i];
    } else if (arg == "--verify") {
      verify = true;
    } else if (script_path.empty() && arg[0] != '-') {
      script_path = arg;
    } else {
      script_path.clear();
      break;
    }
  }
  if (script_path.empty()) {
    std::fprintf(stderr,
                 "usage: brumvik-run SCRIPT [--out DIR] [--audio FILE.wav] [--store FILE.toml]\n"
                 "       brumvik-run --verify REPLAY [--store FILE.toml]\n");
    return 2;
  }
  const platform::TextFile file = platform::ReadTextFile(script_path);
  if (file.bad_line == 0 && !file.status) {
    std::fprintf(stderr, "%s\n", file.status.message().c_str());
    return 2;
  }
  ScriptRun run(
      [&](const ScriptStart& start) {
        // Every picture is loaded before the first frame, as the game loads them; verifying
        // draws nothing, and needs none.
        if (!verify) HeadlessGame::DecodeSharedPictures();
        auto game = std::make_unique<HeadlessGame>(start.width, start.height, start.seed, store);
        game->RecordAudio(!audio_path.empty());
        // What verifying plays is never sent anywhere.
        if (!verify) game->SendToWorldTable(platform::MakeHttpClient());
        return game;
      },
      out_dir,
      [](const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);  // before any later message on standard error
      });
  const auto fail = [&](int n, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", script_path.c_str(), n, why.c_str());
  };
  bool differed = false;
  std::istringstream lines(file.text);
  std::string line;
  for (int n = 1; std::getline(lines, line); ++n) {
    platform::Result<ScriptCommand> command = ParseScriptLine(line);
    if (!command) {
      fail(n, command.message());
      return 1;
    }
    if (verify && (command->kind == ScriptCommand::kShot || command->kind == ScriptCommand::kPrint))
      continue;
    if (const platform::Status done = run.Run(*command); !done) {
      fail(n, done.message());
      if (!run.checkpoint_differs() || verify) return 1;
      differed = true;
    }
  }
  if (!file.status) {
    std::fprintf(stderr, "%s\n", file.status.message().c_str());
    return 1;
  }
  if (verify) {
    const int held = run.checkpoints_held();
    if (held == 0) {
      std::fprintf(stderr, "%s: no checkpoint to verify\n", script_path.c_str());
      return 1;
    }
    std::printf("%s: %d checkpoint%s held\n", script_path.c_str(), held, held == 1 ? "" : "s");
  }
  if (!audio_path.empty()) {
    if (const platform::Status written =
            platform::WriteWaveFile(audio_path, run.Game().audio(), platform::WavePlayer::kRate);
        !written) {
      std::fprintf(stderr, "%s\n", written.message().c_str());
      return 1;
    }
  }
  return differed ? 1 : 0;
}
