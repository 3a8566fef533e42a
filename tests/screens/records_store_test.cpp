// What a run tells the player about the stored high-score table, and what it makes of a table
// the store cannot keep as the game left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/store.h"
#include "tests/files.h"

using namespace brumvik;

namespace {

namespace fs = std::filesystem;

const platform::StoreKey kKey = {"HKEY_CURRENT_USER", "Software", "Brumvik"};

// A clean folder of the test's own for the table.
std::string FreshFolder(const std::string& name) {
  const std::string dir = testing::TempDir() + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Lines the game wrote to standard error meanwhile.
std::vector<std::string> ToldLines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Start-up (which loads and completes the table) and two new records (each saves it) meet the
// same problem three times; the player is told once, one line naming the file.
TEST(RecordsStoreRun, EachProblemIsToldOnceARun) {
  const struct {
    const char* what;
    std::string file;   // relative to the folder
    const char* setup;  // "folder": a folder stands at the file's place; "file": at its folder's
    const char* message;
  } cases[] = {
      {"the table cannot be read", "registry.toml", "folder", "could not read"},
      {"no folder can be made", "blocked/registry.toml", "file", "could not create"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = FreshFolder("records-once");
    const std::string path = dir + "/" + c.file;
    if (std::string(c.setup) == "folder") {
      fs::create_directories(path + "/inside");
    } else {
      std::ofstream(dir + "/blocked") << "a file, not a folder";
    }
    testing::internal::CaptureStderr();
    {
      HeadlessGame g(1024, 768, 1, path);
      g.Frames(6, 0.016);
      Game.RecordsObject.InsertNewRecord(950, "Вика");
      Game.RecordsObject.InsertNewRecord(960, "Аня");
      EXPECT_EQ(Game.RecordsObject.RecordsTable[0].Name, "Аня") << "the game plays on";
    }
    const std::vector<std::string> lines = ToldLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0].rfind("Brumvik!: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];

    // The next run is told again.
    testing::internal::CaptureStderr();
    {
      HeadlessGame again(1024, 768, 1, path);
      again.Frames(6, 0.016);
    }
    EXPECT_EQ(ToldLines(testing::internal::GetCapturedStderr()), lines);
  }
}

// A problem that turns up later in the run is a new one, and is told in its own line.
TEST(RecordsStoreRun, AProblemMetLaterIsToldThenOnce) {
  const std::string dir = FreshFolder("records-later");
  const std::string path = dir + "/registry.toml";
  testing::internal::CaptureStderr();
  HeadlessGame g(1024, 768, 1, path);
  g.Frames(6, 0.016);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a first run finds nothing wrong";
  std::ofstream(path, std::ios::trunc) << "damaged ]]]";
  testing::internal::CaptureStderr();
  Game.RecordsObject.InsertNewRecord(950, "Вика");
  Game.RecordsObject.InsertNewRecord(960, "Аня");
  const std::vector<std::string> lines = ToldLines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("could not parse " + path), std::string::npos) << lines[0];
  // The damaged file went aside and the table was saved anew, both records in it.
  platform::Store stored(path);
  EXPECT_EQ(stored.warning(), "");
  std::string first;
  EXPECT_TRUE(stored.ReadString(kKey, "Name0", &first));
  EXPECT_EQ(first, "Аня");
}

// A table where a name belongs (hand-edited, damaged) is no name: start-up writes the name in its
// place, silently, and the file reads whole from then on.
TEST(RecordsStoreRun, ATableWhereANameBelongsIsSavedOver) {
  const std::string dir = FreshFolder("records-table");
  const std::string path = dir + "/registry.toml";
  std::ofstream(path) << "[HKEY_CURRENT_USER.Software.Brumvik]\nScore0 = 901\n"
                         "[HKEY_CURRENT_USER.Software.Brumvik.Name8]\nx = 1\n";
  testing::internal::CaptureStderr();
  {
    HeadlessGame g(1024, 768, 1, path);
    g.Frames(6, 0.016);
    EXPECT_EQ(Game.RecordsObject.RecordsTable[0].Score, 901);
    EXPECT_EQ(Game.RecordsObject.RecordsTable[8].Name, "Игрок 9");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto expect_whole = [&](const std::string& name8) {
    platform::Store stored(path);
    EXPECT_EQ(stored.warning(), "");
    for (int i = 0; i < 9; ++i) {
      int32_t score = 0;
      std::string name;
      EXPECT_TRUE(stored.ReadInt(kKey, "Score" + std::to_string(i), &score))
          << testfiles::ReadFile(path);
      EXPECT_TRUE(stored.ReadString(kKey, "Name" + std::to_string(i), &name))
          << testfiles::ReadFile(path);
    }
    std::string name;
    EXPECT_TRUE(stored.ReadString(kKey, "Name8", &name));
    EXPECT_EQ(name, name8);
  };
  expect_whole("Игрок 9");
  // A later save keeps it so: the eighth moves down to ninth.
  HeadlessGame again(1024, 768, 1, path);
  again.Frames(6, 0.016);
  Game.RecordsObject.InsertNewRecord(950, "Вика");
  expect_whole("Игрок 8");
}

// A name the store cannot keep is told, once, and is not taken as saved: the rest of the table
// is, and the file keeps its old value for that name.
TEST(RecordsStoreRun, ANameTheStoreRefusesIsTold) {
  const std::string dir = FreshFolder("records-refused");
  const std::string path = dir + "/registry.toml";
  HeadlessGame g(1024, 768, 1, path);
  g.Frames(6, 0.016);
  const std::string too_long(40, 'x');
  testing::internal::CaptureStderr();
  Game.RecordsObject.InsertNewRecord(950, too_long);
  Game.RecordsObject.InsertNewRecord(940, "Вика");
  const std::vector<std::string> lines = ToldLines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("Name0"), std::string::npos) << lines[0];
  platform::Store stored(path);
  int32_t score = 0;
  std::string name;
  EXPECT_TRUE(stored.ReadInt(kKey, "Score0", &score));
  EXPECT_EQ(score, 950);
  EXPECT_TRUE(stored.ReadString(kKey, "Name1", &name));
  EXPECT_EQ(name, "Вика");
  EXPECT_TRUE(stored.ReadString(kKey, "Name0", &name));
  EXPECT_EQ(name, "Игрок 1") << "the old value stays, never the refused one";
}

}  // namespace
