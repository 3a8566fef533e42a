// Replays: what the game records plays the same game again, the files sit beside the table at
// their records' places, damaged files are told by file and line, and watching one ignores the
// watcher's keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "app/recorder.h"
#include "app/replay_player.h"
#include "app/script.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/file.h"
#include "platform/gzip_text.h"
#include "platform/keys.h"
#include "platform/store.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

using namespace brumvik;
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
int ProcessId() { return _getpid(); }
#else
int ProcessId() { return static_cast<int>(getpid()); }
#endif

// A folder of the test's own, gone after it (ctest runs the cases side by side).
struct Folder {
  fs::path path;
  explicit Folder(const std::string& name)
      : path(fs::temp_directory_path() /
             ("brumvik-replay-test-" + name + "-" + std::to_string(ProcessId()))) {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::string Unpacked(const std::string& path) {
  const platform::TextFile file = platform::ReadTextFile(path);
  EXPECT_TRUE(file.status) << file.status.message();
  return file.text;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Packed(const std::string& text) {
  platform::GzipText gz;
  gz.Append(text);
  return gz.Snapshot();
}

struct Played {
  std::string printed;
  std::string error;  // the first failure, with its line
  int checkpoints = 0;
};

// Plays a script's text on games keeping their table (and replays) in `store`.
Played Play(const std::string& script, const std::string& store) {
  Played played;
  ScriptRun run(
      [&](const ScriptStart& s) {
        return std::make_unique<HeadlessGame>(s.width, s.height, s.seed, store);
      },
      ".", [&](const std::string& line) { played.printed += line + "\n"; });
  std::istringstream lines(script);
  std::string line;
  for (int n = 1; std::getline(lines, line) && played.error.empty(); ++n) {
    platform::Result<ScriptCommand> command = ParseScriptLine(line);
    const platform::Status done = command ? run.Run(*command) : command.status();
    if (!done) played.error = std::to_string(n) + ": " + done.message();
  }
  played.checkpoints = run.checkpoints_held();
  return played;
}

// A lost game that sets the ninth record, with every kind of input the window delivers: keys
// held and typed, the mouse, focus lost and found, a window frame that changes mid-race.
constexpr char kRecordGame[] = R"(size 1366 768
seed 8
border 30
frames 300 0.016
press Enter
frames 40 0.016
press Enter
frames 5 0.016
press Enter
hold Right
frames 500 0.016
border 0
active off
frames 30 0.016
active on
hold LButton
frames 3 0.0166667
release LButton
frames 400 0.016
press Space
frames 900 0.016
press Space
frames 900 0.016
frames 200 0.016
type ё
frames 30 0.016
press Left
press Enter
press Right
press Enter
frames 30 0.016
)";

TEST(Replay, ARecordedGamePlaysBackToItsCheckpointAndRecordsTheSameAgain) {
  Folder first("first"), second("second");
  const Played played = Play(kRecordGame, first / "registry.toml");
  ASSERT_EQ(played.error, "");
  const int place = Game.RecordsObject.LastRecordIndex, score = Game.Score;
  ASSERT_GE(place, 0) << played.printed;
  const std::string name = std::to_string(place + 1) + "-" + std::to_string(score) + ".replay.gz";
  const std::string record = first / ("replays/" + name);
  ASSERT_TRUE(fs::exists(record));
  const std::string text = Unpacked(record);
  EXPECT_EQ(text, Unpacked(first / "replays/last.replay.gz"));
  // Every kind of input in its raw form, and one checkpoint at the race's end.
  for (const char* line : {"\nborder 30\n", "\nactive off\n", "\nhold LButton\n",
                           "\nkeydown Enter\nchar Enter\n", "\nchar ё\n", "\ncheck Game.Score="})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  const Played again = Play(text, second / "registry.toml");
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.checkpoints, 1);
  EXPECT_EQ(Game.Score, score);
  EXPECT_EQ(Game.RecordsObject.LastRecordIndex, place);
  // Played back, the game records exactly what it played.
  EXPECT_EQ(Unpacked(second / ("replays/" + name)), text);
}

// The mouse and fingers are recorded as the script's commands and play the same game back: the
// way into a race by click and tap, the race left from the pause menu by the mouse.
TEST(Replay, MouseAndFingersAreRecordedAndPlayTheSameGameBack) {
  Folder first("pointer"), second("pointer-again");
  constexpr char kPointerGame[] = R"(size 1366 768
seed 8
frames 300 0.016
mouse 683 480
frames 2 0.016
click 683 378
frames 40 0.016
finger down 0 940 440
finger move 0 950 450
frames 2 0.016
finger up 0
frames 5 0.016
tap 683 365
frames 200 0.016
press Esc
frames 5 0.016
click 683 502
frames 30 0.016
)";
  ASSERT_EQ(Play(kPointerGame, first / "registry.toml").error, "");
  ASSERT_EQ(Game.GameMode, _gmTitle);
  const std::string text = Unpacked(first / "replays/last.replay.gz");
  for (const char* line :
       {"\nmouse 683 480\n", "\nclick 683 378\n", "\nfinger down 0 940 440\n",
        "\nfinger move 0 950 450\n", "\nfinger up 0\n", "\nfinger down 0 683 365\nfinger up 0\n",
        "\nclick 683 502\n", "\ncheck Game.Score="})
    EXPECT_NE(text.find(line), std::string::npos) << line;

  const Played again = Play(text, second / "registry.toml");
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(again.checkpoints, 1);
  EXPECT_EQ(Unpacked(second / "replays/last.replay.gz"), text);
}

TEST(Replay, AReplayThatPlaysAnotherGameIsToldAtItsCheckpoint) {
  Folder folder("changed");
  ASSERT_EQ(Play(kRecordGame, folder / "registry.toml").error, "");
  const std::string text = Unpacked(folder / "replays/last.replay.gz");
  const size_t check_line =
      1 + static_cast<size_t>(std::count(text.begin(), text.begin() + text.find("check "), '\n'));
  const struct {
    const char* what;
    std::string from, to;
  } edits[] = {
      {"another seed", "seed 8\n", "seed 9\n"},
      {"a key never held", "hold Right\n", ""},
      {"another screen size", "size 1366 768", "size 1024 768"},
  };
  for (const auto& edit : edits) {
    std::string changed = text;
    const size_t at = changed.find(edit.from);
    ASSERT_NE(at, std::string::npos) << edit.what;
    changed.replace(at, edit.from.size(), edit.to);
    const Played played = Play(changed, (folder.path / "other.toml").string());
    const size_t line = check_line - (edit.to.empty() ? 1 : 0);
    EXPECT_EQ(played.error.rfind(std::to_string(line) + ": checkpoint differs (recorded by another "
                                                        "version of the game): Game.",
                                 0),
              0u)
        << edit.what << ": " << played.error;
  }
}

TEST(Replay, AFolderThatCannotBeWrittenCostsTheReplayNotTheRecord) {
  Folder folder("blocked");
  Write(folder / "replays", "a file where the folder belongs");
  testing::internal::CaptureStderr();
  ASSERT_EQ(Play(kRecordGame, folder / "registry.toml").error, "");
  const std::string told = testing::internal::GetCapturedStderr();
  int32_t score = 0;
  platform::Store store(folder / "registry.toml");
  ASSERT_GE(Game.RecordsObject.LastRecordIndex, 0);
  EXPECT_TRUE(store.ReadInt({"HKEY_CURRENT_USER", "Software", "Brumvik"},
                            "Score" + std::to_string(Game.RecordsObject.LastRecordIndex), &score));
  EXPECT_EQ(score, Game.Score);
  // Told once for the folder, though the game tried at the race's end and at the record.
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  EXPECT_NE(told.find("the replay is lost, the table is kept"), std::string::npos) << told;
}

// The shelf's folder as "PLACE-SCORE" names of its record files, sorted.
std::vector<std::string> Shelved(const Folder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path)) {
    std::string name = entry.path().filename().string();
    names.push_back(name.substr(0, name.find('.')));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplayShelf, RecordFilesMoveWithTheirPlacesAndLeaveWithThem) {
  const struct {
    const char* what;
    std::vector<std::string> before;  // "PLACE-SCORE" files there first, each holding its name
    std::vector<int> scores;          // the table after the record went in
    int place;                        // where it went, 1..9
    std::vector<std::string> after;
    std::string moved, from;  // a file that holds what another one held
  } cases[] = {
      {"at the top, all move down, the ninth leaves",
       {"1-900", "2-800", "3-700", "9-100"},
       {950, 900, 800, 700, 600, 500, 400, 300, 200},
       1,
       {"1-950", "2-900", "3-800", "4-700"},
       "4-700",
       "3-700"},
      {"at the bottom, only the ninth leaves",
       {"1-900", "9-100"},
       {900, 800, 700, 600, 500, 400, 300, 200, 150},
       9,
       {"1-900", "9-150"},
       "1-900",
       "1-900"},
      {"in the middle, those above stay",
       {"1-900", "4-600", "5-500"},
       {900, 800, 700, 600, 550, 500, 400, 300, 200},
       5,
       {"1-900", "4-600", "5-550", "6-500"},
       "6-500",
       "5-500"},
      {"a file whose place holds another score goes (the table was reset)",
       {"1-5000", "2-4000"},
       {900, 800, 700, 600, 500, 400, 300, 200, 150},
       9,
       {"9-150"},
       "",
       ""},
      {"a new record goes above an equal one, whose file moves down",
       {"1-900"},
       {900, 900, 800, 700, 600, 500, 400, 300, 200},
       1,
       {"1-900", "2-900"},
       "2-900",
       "1-900"},
  };
  const auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const auto& c : cases) {
    Folder folder("shelf");
    for (const std::string& name : c.before) Write(folder / (name + ".replay.gz"), name);
    TRecordsTable table;
    for (int i = 0; i < 9; ++i) table[i] = {"N", c.scores[static_cast<size_t>(i)]};
    const ReplayShelf shelf(folder.path.string());
    EXPECT_TRUE(ReplayShelf(folder.path.string()).KeepRecord(c.place - 1, table, "new")) << c.what;
    EXPECT_EQ(Shelved(folder), c.after) << c.what;
    EXPECT_EQ(contents(shelf.RecordPath(c.place - 1, c.scores[static_cast<size_t>(c.place - 1)])),
              "new")
        << c.what;
    if (!c.moved.empty()) {
      EXPECT_EQ(contents(folder / (c.moved + ".replay.gz")), c.from) << c.what;
    }
  }
}

TEST(ReplayFile, DamageIsToldWithTheFileAndLine) {
  const std::string good = "seed 3\nframes 10 0.016\npress Enter\nframes 10 0.016\n";
  const std::string packed = Packed(good + std::string(4000, '#') + "\n" + good);
  // A recording's worth of frames, cut in the middle of its compressed bytes.
  std::string frames;
  for (int i = 0; i < 3000; ++i)
    frames += "frame 0.0" + std::to_string(15000 + i * 7919 % 2000) + "\n";
  const std::string long_packed = Packed(frames);
  const struct {
    const char* what;
    std::string bytes;
    std::string message;  // after "FILE:"; "N" stands for the line where the frames are cut
  } cases[] = {
      {"cut short", long_packed.substr(0, long_packed.size() / 2),
       "N: the compressed text is cut short"},
      {"damaged in the middle", packed.substr(0, 20) + std::string(30, '\x55') + packed.substr(50),
       "1: the compressed text is damaged"},
      {"garbage",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10) +
           good,
       "1: the bytes there are not text"},
      {"a key that does not exist", good + "hold Leftt\n", "5: unknown key 'Leftt'"},
      {"a word where a number belongs", "frames ten 0.016\n", "1: expected: frames COUNT SECONDS"},
      {"a line too long", good + std::string(5000, 'x') + "\n", "5: a line longer than 4096 bytes"},
      {"text after the end", packed + "more", "10: bytes follow the end of the compressed text"},
      {"nothing", "", "nothing to play"},
  };
  Folder folder("damage");
  const std::string path = folder / "damaged.replay.gz";
  for (const auto& c : cases) {
    Write(path, c.bytes);
    const platform::Result<Replay> read = ReadReplay(path);
    ASSERT_FALSE(read) << c.what;
    std::string expected = path + (c.message[0] == 'n' ? ": " : ":") + c.message;
    if (c.message[0] == 'N') {
      // Somewhere well inside: what came through is whole lines of the frames.
      const size_t colon = read.message().find(':', path.size() + 1);
      const int line = std::stoi(read.message().substr(path.size() + 1));
      EXPECT_GT(line, 100) << read.message();
      EXPECT_LT(line, 3000) << read.message();
      expected.replace(path.size() + 1, 1,
                       read.message().substr(path.size() + 1, colon - path.size() - 1));
    }
    EXPECT_EQ(read.message().substr(0, expected.size()), expected) << c.what;
    EXPECT_EQ(read.message().find('\n'), std::string::npos) << c.what;
  }
}

TEST(ReplayFile, TimesCharactersAndKeysReadBackExactly) {
  for (const double seconds : {0.0, 0.016, 0.016712, 1.0 / 60, 0.1 + 0.2, 9.999999, 1e-7}) {
    const platform::Result<ScriptCommand> c = ParseScriptLine("frame " + SecondsText(seconds));
    ASSERT_TRUE(c) << SecondsText(seconds);
    EXPECT_EQ(c->seconds, seconds) << SecondsText(seconds);
  }
  EXPECT_EQ(SecondsText(0.016712), "0.016712");
  for (uint32_t code = 1; code <= 0xFFFF; ++code) {
    const char16_t c = static_cast<char16_t>(code);
    const platform::Result<ScriptCommand> read = ParseScriptLine("char " + CharacterText(c));
    ASSERT_TRUE(read) << code << " " << CharacterText(c);
    ASSERT_EQ(read->character, c) << code << " " << CharacterText(c);
  }
  for (int key = 1; key < 256; ++key)
    EXPECT_EQ(platform::VirtualKeyFromName(platform::NameOfVirtualKey(key)), key)
        << platform::NameOfVirtualKey(key);
  for (const std::string name : {"Игрок 1", "a \"quoted\" \\ name", "tab\there"}) {
    const platform::Result<ScriptCommand> c = ParseScriptLine("table 3 700 " + QuotedName(name));
    ASSERT_TRUE(c) << name;
    EXPECT_EQ(c->record.Name, name);
    EXPECT_EQ(c->record.Score, 700);
    EXPECT_EQ(c->key, 2);
  }
}

TEST(ScriptLine, PointerCommandsTakeAPointAndAFinger) {
  const struct {
    const char* line;
    ScriptCommand::Kind kind;
    int finger, x, y;
  } good[] = {
      {"mouse 10 20", ScriptCommand::kMouse, 0, 10, 20},
      {"click -5 700", ScriptCommand::kClick, 0, -5, 700},
      {"tap 0 8191", ScriptCommand::kTap, 0, 0, 8191},
      {"finger down 9 100 -200", ScriptCommand::kFingerDown, 9, 100, -200},
      {"finger move 3 1 2", ScriptCommand::kFingerMove, 3, 1, 2},
      {"finger up 4", ScriptCommand::kFingerUp, 4, 0, 0},
  };
  for (const auto& c : good) {
    const platform::Result<ScriptCommand> read = ParseScriptLine(c.line);
    ASSERT_TRUE(read) << c.line << ": " << read.message();
    EXPECT_EQ(read->kind, c.kind) << c.line;
    EXPECT_EQ(read->key, c.finger) << c.line;
    EXPECT_EQ(read->x, c.x) << c.line;
    EXPECT_EQ(read->y, c.y) << c.line;
  }
  for (const char* bad : {"mouse 10", "click 1 2 3", "tap a b", "mouse 100001 0",
                          "finger down 10 1 2", "finger down -1 1 2", "finger down 1 2",
                          "finger up", "finger up 1 2", "finger lift 1", "finger"}) {
    const platform::Result<ScriptCommand> read = ParseScriptLine(bad);
    EXPECT_FALSE(read) << bad;
  }
}

// The settings lines a replay starts with give the game exactly the settings it was played
// with, even keys a control lost and no other took back.
TEST(ScriptLine, SettingsLinesGiveTheGameItsSettings) {
  const auto key = [](const char* name) { return platform::VirtualKeyFromName(name); };
  Settings lost = {};
  ASSERT_TRUE(lost.SetKeys(Control::kJump, {key("Right")}));
  ASSERT_TRUE(lost.SetKeys(Control::kJump, {key("W")}));  // faster keeps no key
  Settings swapped = {};
  swapped.language = Language::kEnglish;
  ASSERT_TRUE(swapped.SetKeys(Control::kPause, {key("Up"), key("Left")}));
  ASSERT_TRUE(swapped.SetKeys(Control::kBrake, {key("Space"), key("S")}));
  const Folder folder("settings-lines");
  int n = 0;
  for (const Settings& wanted : {Settings{}, lost, swapped}) {
    const std::string lines = SettingsScript(Settings{}, wanted);
    const Played played =
        Play(lines + "print Settings\n", folder / ("game" + std::to_string(++n)) + "/t.toml");
    EXPECT_EQ(played.error, "") << lines;
    EXPECT_EQ(played.printed, DescribeSettings(wanted) + "\n") << lines;
  }
  for (const char* bad :
       {"settings", "settings volume 10", "settings music 55", "settings music 110",
        "settings effects -10", "settings key run W", "settings key jump Esc",
        "settings key jump F11", "settings key jump W W", "settings key jump A B C",
        "settings key jump Nowhere", "settings fullscreen yes", "settings language de",
        "settings music 10 20"}) {
    EXPECT_FALSE(ParseScriptLine(bad)) << bad;
  }
}

// A finger goes down only while it is up and moves or goes up only while it is down; a tap takes
// the lowest free finger. What a script cannot mean is refused at its line.
TEST(ScriptRun, FingersAreFollowedAndWhatCannotHappenIsRefused) {
  Folder folder("fingers");
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"finger move 0 5 5\n", "1: finger 0 is not down"},
      {"finger up 2\n", "1: finger 2 is not down"},
      {"finger down 1 5 5\nfinger down 1 6 6\n", "2: finger 1 is already down"},
      {"finger down 1 5 5\nfinger move 1 6 6\nfinger up 1\nfinger down 1 7 7\nfinger up 1\n", ""},
      // The tap takes finger 0 while 1 to 9 are down, then there is none left.
      {"finger down 1 0 0\nfinger down 2 0 0\nfinger down 3 0 0\nfinger down 4 0 0\n"
       "finger down 5 0 0\nfinger down 6 0 0\nfinger down 7 0 0\nfinger down 8 0 0\n"
       "finger down 9 0 0\ntap 1 1\nfinger down 0 1 1\ntap 2 2\n",
       "12: no finger is free to tap: all ten are down"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Play(c.script, folder / "registry.toml").error, c.error) << c.script;
}

// Watching: a window that is only a headless host, its keys given by the test.
struct Watching {
  Folder folder{"watch"};
  platform::HeadlessHost window{1024, 768, 1024, 768};
  std::unique_ptr<ReplayPlayer> player;

  Watching() {
    ScriptRun::MakeGame make = [](const ScriptStart& s) {
      return std::make_unique<HeadlessGame>(s.width, s.height, s.seed);
    };
    EXPECT_EQ(Play(kRecordGame, folder / "registry.toml").error, "");
    platform::Result<Replay> replay = ReadReplay(folder / "replays/last.replay.gz");
    EXPECT_TRUE(replay) << replay.message();
    player = std::make_unique<ReplayPlayer>(window, std::move(*replay), make, nullptr);
    window.Attach(player.get());
  }
  // Frames of the window until the replay ends, at most `limit`.
  int PlayToTheEnd(int limit, bool press_keys) {
    int frames = 0;
    for (; frames < limit && !player->ended(); ++frames) {
      window.Frame(0.016);
      if (press_keys && frames % 7 == 0)
        for (const int key : {platform::vk::kLeft, platform::vk::kReturn, int{'A'}}) {
          window.KeyDown(key);
          window.KeyUp(key);
        }
      if (press_keys && frames % 11 == 0) window.Char(u'1');
    }
    return frames;
  }
};

TEST(ReplayPlayer, PlaysTheLastRaceAtItsPaceWithTheWatchersKeysIgnored) {
  Watching quiet;
  const int frames = quiet.PlayToTheEnd(100000, false);
  EXPECT_EQ(quiet.player->checkpoints_held(), 1);
  const int score = Game.Score;
  // Only the race was played at the window's pace: its 2993 frames from the key that starts it
  // (give or take the window's frames that catch up two of the replay's), not the 3338 of the
  // whole replay.
  EXPECT_NEAR(frames, 2993, 60);
  EXPECT_EQ(Game.GameMode, _gmRecords);

  Watching busy;
  EXPECT_EQ(busy.PlayToTheEnd(100000, true), frames);
  EXPECT_EQ(Game.Score, score);
  EXPECT_EQ(Game.GameMode, _gmRecords);
  EXPECT_FALSE(busy.window.closed);
  // Over, any key leaves.
  busy.window.KeyDown('A');
  EXPECT_TRUE(busy.window.closed);
}

TEST(ReplayPlayer, SpacePausesAndEscLeaves) {
  Watching w;
  for (int i = 0; i < 100; ++i) w.window.Frame(0.016);
  ASSERT_EQ(Game.GameMode, _gmPlay);
  const float distance = Game.PlayObject.DistancePassed;
  EXPECT_GT(distance, 0);
  w.window.KeyDown(platform::vk::kSpace);
  EXPECT_TRUE(w.player->paused());
  for (int i = 0; i < 100; ++i) w.window.Frame(0.016);
  EXPECT_EQ(Game.PlayObject.DistancePassed, distance);
  // In the background it stands still too.
  w.window.KeyDown(platform::vk::kSpace);
  w.window.active = false;
  for (int i = 0; i < 100; ++i) w.window.Frame(0.016);
  EXPECT_EQ(Game.PlayObject.DistancePassed, distance);
  w.window.active = true;
  w.window.Frame(0.016);
  EXPECT_GT(Game.PlayObject.DistancePassed, distance);
  EXPECT_FALSE(w.window.closed);
  w.window.KeyDown(platform::vk::kEscape);
  EXPECT_TRUE(w.window.closed);
}

}  // namespace
