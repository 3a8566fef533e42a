/*
 * Checks that player settings survive a trip through their file, that hand-edited or damaged
 * entries are handled one by one, and that keys never end up on two controls. The fixture gives
 * file tests their own folder; they put text there directly or through SaveSettings, then load it
 * through a new Store and compare the whole Settings value and the list of complaints. The plain
 * tests need no file: they call the key, address, path and locale functions directly. Defaults
 * matter throughout, since many expectations are a fresh Settings with one or two fields changed.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/locale.h"

namespace brumvik {
namespace {

namespace fs = std::filesystem;
using platform::VirtualKeyFromName;

int Key(const char* name) { return VirtualKeyFromName(name); }

// A settings file of the test's own, in a folder removed afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so tests of this fixture don't share files.
    dir_ = fs::temp_directory_path() /
           ("brumvik-settings-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left, since a stale settings file
    // would change what the test loads.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The registry.toml here is never created; its path only tells SettingsPathBeside which folder
  // to use.
  std::string Path() const { return SettingsPathBeside((dir_ / "registry.toml").string()); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // following Load. Opening it truncates the file, which lets one test write several versions in
  // turn.
  void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
  // Builds a new Store per call, so a test doesn't read back through the object it saved with. The
  // Russian fallback equals the language of a fresh Settings, which lets callers compare against
  // one directly.
  Settings Load(std::vector<std::string>* complaints,
                Language fallback = Language::kRussian) const {
    const platform::Store store(Path());
    return LoadSettings(store, fallback, complaints);
  }

  fs::path dir_;
};

TEST_F(SettingsFile, WhatIsSavedLoadsBackBesideTheTable) {
  // The values differ from the defaults, so a field lost on saving or loading breaks the
  // comparison. The 0 for effects also shows that silence is not taken for a missing entry, which
  // would load as 100.
  Settings chosen;
  chosen.music = 70;
  chosen.effects = 0;
  chosen.fullscreen = true;
  chosen.language = Language::kEnglish;
  chosen.world_table = true;
  // Longer than a name may be: an address has room of its own.
  chosen.world_address = "https://world-table.brumvik.example.org:8443/tables/main";
  ASSERT_TRUE(chosen.SetKeys(Control::kJump, {Key("W"), Key("Space")}));
  // This store is still alive when Load reads the file, so SaveSettings has to have written it by
  // the time it returns.
  platform::Store store(Path());
  ASSERT_TRUE(SaveSettings(chosen, &store));
  EXPECT_EQ(fs::path(Path()).filename(), "settings.toml");
  EXPECT_FALSE(fs::exists(dir_ / "registry.toml")) << "the table's file is left alone";

  std::vector<std::string> complaints;
  EXPECT_EQ(Load(&complaints), chosen);
  EXPECT_EQ(complaints, std::vector<std::string>{});
}

TEST_F(SettingsFile, NoFileGivesTheDefaultsInTheSystemsLanguage) {
  std::vector<std::string> complaints;
  Settings expected;
  expected.language = Language::kEnglish;
  // English is passed because a fresh Settings is Russian: the result can only match if the
  // fallback is used.
  EXPECT_EQ(Load(&complaints, Language::kEnglish), expected);
  EXPECT_EQ(complaints, std::vector<std::string>{});
  EXPECT_EQ(DescribeSettings(expected),
            "Settings music=100 effects=100 fullscreen=0 language=en jump=Up,Space faster=Right "
            "brake=Left pause=P");
}

// Each damaged entry is one line and its default; the entries around it still load.
TEST_F(SettingsFile, ADamagedEntryIsToldAndTakesItsDefault) {
  struct Case {
    const char* entry;
    const char* says;
  };
  // Some values look plausible but are refused: 75 lies between 0 and 100, yet only 70 is shown to
  // load. Esc, F11 and LButton fail as keys for a control, three keys are one too many, and a
  // repeated key is refused too. Addresses fail for another scheme, no scheme, no host, a space, a
  // query or a bare number.
  const Case cases[] = {
      {"Music = 75", "Music is not a volume"},
      {"Music = 110", "Music is not a volume"},
      {"Music = \"loud\"", "Music is not a volume"},
      {"Effects = -10", "Effects is not a volume"},
      {"Fullscreen = 2", "Fullscreen is neither 0 nor 1"},
      {"Language = \"de\"", "Language is neither"},
      {"Jump = \"Nowhere\"", "Jump = \"Nowhere\" is not one or two keys"},
      {"Jump = \"Esc\"", "Jump = \"Esc\""},
      {"Jump = \"F11\"", "Jump = \"F11\""},
      {"Jump = \"Up,Space,W\"", "Jump = \"Up,Space,W\""},
      {"Jump = \"Up,Up\"", "Jump = \"Up,Up\""},
      {"Brake = \"LButton\"", "Brake = \"LButton\""},
      {"WorldTable = 2", "WorldTable is neither 0 nor 1"},
      {"WorldTable = \"yes\"", "WorldTable is neither 0 nor 1"},
      {"WorldTableAddress = \"ftp://board.example.org\"", "WorldTableAddress is not an http"},
      {"WorldTableAddress = \"board.example.org\"", "WorldTableAddress is not an http"},
      {"WorldTableAddress = \"http://\"", "WorldTableAddress is not an http"},
      {"WorldTableAddress = \"http://a b\"", "WorldTableAddress is not an http"},
      {"WorldTableAddress = \"http://board/?name=x\"", "WorldTableAddress is not an http"},
      {"WorldTableAddress = 8080", "WorldTableAddress is not an http"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The good Pause entry follows the damaged one, so a loader that stopped at the first error
    // would leave Pause on P and fail.
    Write(std::string("[Settings]\n") + c.entry + "\nPause = \"Q\"\n");
    std::vector<std::string> complaints;
    const Settings loaded = Load(&complaints);
    // Must be an ASSERT, as the lines below index complaints[0].
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find(c.says), std::string::npos) << complaints[0];
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(complaints[0].rfind(Path(), 0), 0u) << "names the file: " << complaints[0];
    Settings expected;
    // A control has two key slots, and 0 marks an empty one.
    expected.keys[static_cast<int>(Control::kPause)] = {Key("Q"), 0};
    EXPECT_EQ(loaded, expected);
  }
}

TEST(Settings, TheWorldTablesAddressDefaultsWhereTheServerStarts) {
  EXPECT_EQ(WorldAddressOrDefault(""), "http://127.0.0.1:8080");
  EXPECT_EQ(WorldAddressOrDefault("https://board.example.org/"), "https://board.example.org");
  EXPECT_TRUE(IsWorldAddress(std::string("http://") + std::string(kMostAddressChars - 7, 'a')));
  EXPECT_FALSE(IsWorldAddress(std::string("http://") + std::string(kMostAddressChars - 6, 'a')));
  EXPECT_EQ(DescribeWorldTable(Settings{}), "WorldTable on=0 address=");
}

// A file edited by hand: a key taken from a control that held it by default moves, as in the
// panel; one an earlier entry took is refused.
TEST_F(SettingsFile, KeysEditedByHandNeverDriveTwoControls) {
  Write("[Settings]\nJump = \"Left\"\n");
  std::vector<std::string> complaints;
  Settings loaded = Load(&complaints);
  EXPECT_EQ(complaints, std::vector<std::string>{});
  EXPECT_EQ(loaded.ControlOfKey(Key("Left")), Control::kJump);
  // Brake has no entry in the file, yet it does not get its default Left back: Jump's explicit
  // entry wins and Brake is left with two empty slots.
  EXPECT_EQ(loaded.keys[static_cast<int>(Control::kBrake)], (std::array<int, 2>{0, 0}));

  // Jump takes W first, so Brake's entry is refused as a whole: S is not taken either, and Brake
  // keeps its default Left.
  Write("[Settings]\nJump = \"W\"\nBrake = \"W,S\"\n");
  loaded = Load(&complaints);
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_NE(complaints[0].find("Brake = \"W,S\""), std::string::npos) << complaints[0];
  EXPECT_EQ(loaded.ControlOfKey(Key("W")), Control::kJump);
  EXPECT_EQ(loaded.ControlOfKey(Key("Left")), Control::kBrake);
}

// A control whose keys all went to others is saved and read back keyless, without a complaint.
TEST_F(SettingsFile, AControlLeftWithoutKeysStaysSo) {
  Settings chosen;
  // Left is Brake's only default key, so Brake becomes keyless. Its saved form must differ from a
  // missing entry, which would bring Left back on loading.
  ASSERT_TRUE(chosen.SetKeys(Control::kFaster, {Key("Right"), Key("Left")}));
  platform::Store store(Path());
  ASSERT_TRUE(SaveSettings(chosen, &store));
  std::vector<std::string> complaints;
  const Settings loaded = Load(&complaints);
  EXPECT_EQ(complaints, std::vector<std::string>{});
  EXPECT_EQ(loaded, chosen);
}

TEST(Settings, KeysMoveFromTheControlThatHeldThem) {
  struct Case {
    Control control;
    std::vector<const char*> keys;
    std::vector<Control> moved_from;
    const char* described;
  };
  // The controls that lost keys are listed in control order, not key order: Pause takes Left from
  // Brake and then Up from Jump, but Jump comes first. Reordering a control's own keys moves
  // nothing, and an empty list is a valid way to clear it.
  const Case cases[] = {
      {Control::kJump, {"W"}, {}, "jump=W faster=Right brake=Left pause=P"},
      {Control::kJump,
       {"Right", "Space"},
       {Control::kFaster},
       "jump=Right,Space faster= brake=Left pause=P"},
      {Control::kPause,
       {"Left", "Up"},
       {Control::kJump, Control::kBrake},
       "jump=Space faster=Right brake= pause=Left,Up"},
      {Control::kJump, {"Space", "Up"}, {}, "jump=Space,Up faster=Right brake=Left pause=P"},
      {Control::kBrake, {}, {}, "jump=Up,Space faster=Right brake= pause=P"},
  };
  for (const Case& c : cases) {
    Settings s;
    std::vector<int> keys;
    for (const char* name : c.keys) keys.push_back(Key(name));
    const platform::Result<std::vector<Control>> moved = s.SetKeys(c.control, keys);
    ASSERT_TRUE(moved) << moved.message();
    EXPECT_EQ(*moved, c.moved_from) << c.described;
    const std::string line = DescribeSettings(s);
    // Cuts off the volumes, screen mode and language, so the cases spell out the keys alone.
    EXPECT_EQ(line.substr(line.find("jump=")), c.described);
  }
}

TEST(Settings, KeysThatCannotBeTakenChangeNothing) {
  // Six keys that a control cannot hold, then a repeated key, then one key too many. In the last
  // two the single keys are usable, so the comparison below also catches a partial change.
  const std::vector<std::vector<int>> refused = {
      {Key("Esc")},     {Key("F11")},  {Key("Alt")},         {Key("LButton")},
      {Key("RButton")}, {Key("PadA")}, {Key("W"), Key("W")}, {Key("W"), Key("S"), Key("D")},
  };
  for (const std::vector<int>& keys : refused) {
    Settings s;
    EXPECT_FALSE(s.SetKeys(Control::kJump, keys)) << keys.size() << " keys";
    EXPECT_EQ(s, Settings{});
  }
  Settings s;
  ASSERT_TRUE(s.SetKeys(Control::kBrake, {Key("S")}));
  s.ResetKeys();
  EXPECT_EQ(s, Settings{});
}

// The first run's language: the first of the variables a Linux program reads that is set.
TEST(Settings, FirstRunLanguageComesFromTheEnvironment) {
  struct Case {
    const char* language;  // LANGUAGE
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Language expected;
  };
  // LANGUAGE goes before LC_ALL, then LC_MESSAGES, then LANG. An empty LANGUAGE counts as unset,
  // so be_BY from LC_ALL decides; a German LC_ALL hides the Russian values below it and gives
  // English. Of a list such as "uk:en" the first language counts.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "ru_RU.UTF-8", Language::kRussian},
      {nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::kEnglish},
      {nullptr, nullptr, nullptr, nullptr, Language::kEnglish},
      {nullptr, nullptr, nullptr, "C", Language::kEnglish},
      {"uk:en", nullptr, nullptr, "en_US.UTF-8", Language::kRussian},
      {"", "be_BY.UTF-8", nullptr, "en_US.UTF-8", Language::kRussian},
      {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", Language::kEnglish},
      {nullptr, nullptr, "ru_UA.UTF-8", "en_US.UTF-8", Language::kRussian},
      {"en:ru", nullptr, nullptr, "ru_RU.UTF-8", Language::kEnglish},
  };
  // Static so that the lambda can read it without a capture, which keeps the lambda convertible to
  // a plain function pointer.
  static const Case* now = nullptr;
  for (const Case& c : cases) {
    now = &c;
    const std::string locale = platform::LocaleOfEnvironment([](const char* name) -> const char* {
      const std::string_view n(name);
      return n == "LANGUAGE"      ? now->language
             : n == "LC_ALL"      ? now->lc_all
             : n == "LC_MESSAGES" ? now->lc_messages
             : n == "LANG"        ? now->lang
                                  : nullptr;
    });
    EXPECT_EQ(LanguageOfLocale(locale), c.expected) << locale;
  }
}

// Both slash and backslash must end the folder part whichever platform runs the test, and a bare
// file name yields a bare file name.
TEST(Settings, TheFileIsBesideTheTable) {
  EXPECT_EQ(SettingsPathBeside("/home/игрок/.local/share/brumvik/registry.toml"),
            "/home/игрок/.local/share/brumvik/settings.toml");
  EXPECT_EQ(SettingsPathBeside("C:\\Users\\Игрок\\AppData\\Roaming\\Brumvik\\registry.toml"),
            "C:\\Users\\Игрок\\AppData\\Roaming\\Brumvik\\settings.toml");
  EXPECT_EQ(SettingsPathBeside("registry.toml"), "settings.toml");
}

TEST(Settings, TheSystemsLanguagePicksTheGamesLanguage) {
  struct Case {
    const char* locale;
    Language language;
  };
  // Ukrainian and Belarusian also pick Russian, and anything else falls to English. Case and the
  // separator after the language don't matter, but "rus" shows that the whole language part is
  // compared, not its first two letters.
  const Case cases[] = {
      {"ru_RU.UTF-8", Language::kRussian}, {"uk_UA.UTF-8", Language::kRussian},
      {"be-BY", Language::kRussian},       {"RU", Language::kRussian},
      {"en_US.UTF-8", Language::kEnglish}, {"de-DE", Language::kEnglish},
      {"C", Language::kEnglish},           {"", Language::kEnglish},
      {"rus", Language::kEnglish},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

}  // namespace
}  // namespace brumvik
