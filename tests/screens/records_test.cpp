// The table of the nine best scores and the records screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/headless_game.h"
#include "core/my_game.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/store.h"
#include "tests/files.h"

using namespace brumvik;

namespace {

// Checks how the nine-row score table ranks a new score, how its three text columns are built and
// drawn, and how it is saved and read back. The fixture starts a headless game and runs six
// frames, so its tests begin from the default rows 900 down to 100. The store tests start games of
// their own on a file in the temporary folder and look at that file while a game runs or after it
// has ended. All of them work on the one global Game, so a HeadlessGame must exist before a test
// touches it.
class Records : public testing::Test {
 protected:
  void SetUp() override { g_.Frames(6, 0.016); }  // start-up fills the default table
  // Bound before g_ is constructed, because members initialise in declaration order; it only names
  // a part of the global Game and reads nothing yet.
  TRecordsObject& r_ = Game.RecordsObject;
  HeadlessGame g_{1024, 768, 1};
};

TEST_F(Records, InsertionRanksNewAboveEqualAndDropsTheNinth) {
  // Against rows 900, 800 ... 100: 500 ties with index 4 and takes that place, 100 merely ties
  // with the last row and is refused, and 101 beats it and enters at index 8.
  const struct {
    int score;
    int index;  // -1: no record
  } cases[] = {{500, 4}, {100, -1}, {99, -1}, {901, 0}, {101, 8}};
  for (const auto& c : cases) {
    ResetGlobals();
    // Cleared so that the index left by the case before cannot pass for this one's: the refused
    // 100 runs right after 500 has set 4.
    Game.RecordsObject.LastRecordIndex = -1;
    for (int i = 0; i < 9; ++i)
      r_.RecordsTable[i] = {"Игрок " + std::to_string(i + 1), (9 - i) * 100};
    EXPECT_EQ(r_.isNewRecord(c.score), c.index >= 0) << c.score;
    // Called even when isNewRecord said no, so the insertion has to refuse a low score by itself.
    r_.InsertNewRecord(c.score, "Новый");
    EXPECT_EQ(r_.LastRecordIndex, c.index) << c.score;
    if (c.index < 0) {
      EXPECT_EQ(r_.RecordsTable[8].Name, "Игрок 9") << "nothing changes";
      continue;
    }
    // Names count from 1 and rows from 0, so a row i that moved down carries "Игрок i": after 500
    // enters at 4, row 5 holds "Игрок 5". For index 8 the loop below has nothing to check.
    EXPECT_EQ(r_.RecordsTable[c.index].Name, "Новый");
    EXPECT_EQ(r_.RecordsTable[c.index].Score, c.score);
    // Everything at or below the new score moved down one place; the old ninth is gone.
    for (int i = c.index + 1; i < 9; ++i)
      EXPECT_EQ(r_.RecordsTable[i].Name, "Игрок " + std::to_string(i)) << c.score << " " << i;
  }
}

TEST_F(Records, ColumnsEndEveryLineWithLineFeedThenCarriageReturn) {
  r_.InsertNewRecord(500, "Аня");
  ASSERT_EQ(r_.LastRecordIndex, 4);
  TForm1& f = g_.form();
  // No frame runs after the insertion, so InsertNewRecord itself must have rewritten the columns.
  // The new row is left blank here and filled in RecordNewName, so the two texts, laid over each
  // other, make one list.
  EXPECT_EQ(f.RecordNames->text,
            "Игрок 1\n\rИгрок 2\n\rИгрок 3\n\rИгрок 4\n\r\n\rИгрок 5\n\rИгрок 6\n\rИгрок 7\n\r"
            "Игрок 8\n\r");
  // Four blank lines, the name, then four more blank lines: nine in all, which keeps the name
  // level with its score.
  EXPECT_EQ(f.RecordNewName->text, "\n\r\n\r\n\r\n\rАня\n\r\n\r\n\r\n\r\n\r");
  EXPECT_EQ(f.RecordScores->text,
            "900\n\r800\n\r700\n\r600\n\r500\n\r500\n\r400\n\r300\n\r200\n\r");
}

TEST_F(Records, ScreenLayoutAndAnyCharacterReturnsToTheLockedTitle) {
  Game.SetScene(g_.form().SceneTitle);
  Game.TitleObject.SetMenuPos(1);
  g_.KeyDown(platform::vk::kReturn);
  ASSERT_EQ(Game.GameMode, _gmRecords) << "and the same Enter does not leave it";
  TForm1& f = g_.form();
  // 512 is the middle of the 1024-pixel window, and the two columns stand 300 to either side of
  // it.
  EXPECT_EQ(f.RecordNames->position.x, 512 - 300);
  EXPECT_EQ(f.RecordScores->position.x, 512 + 300);
  EXPECT_EQ(f.RecordNewName->position.y, f.RecordNames->position.y);
  // Comes to 63.75 + 20 + 127.5 - 20 = 191.25. Each term is exact in binary floating point, so
  // plain equality holds.
  EXPECT_EQ(f.RecordNames->position.y, 510 / 4.0f / 2 + 20 + 510 / 4.0f - 20);
  EXPECT_EQ(f.RecordNames->text.rfind("Игрок 1\n\rИгрок 2", 0), 0u);
  g_.KeyUp(platform::vk::kReturn);
  g_.KeyDown('Q');
  EXPECT_EQ(Game.GameMode, _gmTitle);
  // Q is still held at this point; the title is expected to come up with KeyPressed already set.
  EXPECT_TRUE(Game.TitleObject.KeyPressed);
}

std::vector<std::string> Lines(const std::string& column) {
  std::vector<std::string> lines;
  // NextLine moves pos past the line it returns, and the loop stops at the end of the text, so a
  // column of nine ended lines gives nine entries with no empty tenth.
  for (size_t pos = 0; pos < column.size();) lines.emplace_back(platform::NextLine(column, &pos));
  return lines;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Names of the longest the table's file holds, and names in scripts the font does not cover, on
// the records screen: each stays left of the scores, and none draws as blank.
TEST_F(Records, LongNamesAreCutToTheirColumnAndForeignOnesShow) {
  // The count is of characters, not bytes: in UTF-8 this name takes 64 bytes and the emoji one
  // below 128.
  const std::string long_name = Repeat("Ж", 32);
  const std::string emoji = Repeat("\xF0\x9F\x98\x80", 32);
  const std::string names[9] = {long_name, "שלום", "中文",    "\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                                emoji,     "Аня",  long_name, "Игрок 8",
                                "Игрок 9"};
  for (int i = 0; i < 9; ++i) r_.RecordsTable[i] = {names[i], (9 - i) * 100};
  // Table and index are set directly here, without InsertNewRecord, so it is the scene change
  // below that has to bring the texts up to date.
  r_.LastRecordIndex = 6;  // the highlighted column is cut alike
  TForm1& f = g_.form();
  Game.SetScene(f.SceneRecords);

  const std::vector<std::string> plain = Lines(f.RecordNames->text);
  const std::vector<std::string> lit = Lines(f.RecordNewName->text);
  ASSERT_EQ(plain.size(), 9u);
  ASSERT_EQ(lit.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    // The highlighted row is blank in the plain column, so its text is taken from the other one.
    const std::string& drawn = i == 6 ? lit[i] : plain[i];
    if (names[i] == long_name || names[i] == emoji) {
      SCOPED_TRACE(i);
      // Guards the unsigned size() - 3 below against wrapping, and demands that some of the name
      // is left before the dots.
      ASSERT_GT(drawn.size(), 3u);
      EXPECT_EQ(drawn.substr(drawn.size() - 3), "...");
      EXPECT_EQ(names[i].rfind(drawn.substr(0, drawn.size() - 3), 0), 0u) << drawn;
    } else {
      EXPECT_EQ(drawn, names[i]) << "a name that fits is drawn as it is";
    }
  }

  // The pixels: the names' green and the highlight's violet, the scores' orange.
  const std::vector<uint8_t> frame = g_.Render();
  const int w = f.GLSceneViewer1.Width, h = f.GLSceneViewer1.Height;
  ASSERT_EQ(frame.size(), static_cast<size_t>(w) * h * 4);
  const auto at = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * w + x) * 4]; };
  // The margins compare channels with each other, so white or grey edges count as neither colour.
  // An orange such as 255, 150, 0 fails both tests and is not taken for a name.
  const auto name_ink = [](const uint8_t* p) {
    const bool green = p[1] > p[0] + 60 && p[1] > p[2] + 60;
    const bool violet = p[0] > p[1] + 80 && p[2] > p[1] + 100;
    return green || violet;
  };
  const auto score_ink = [](const uint8_t* p) { return p[0] > 200 && p[2] < 80 && p[1] > 60; };
  const float top = f.RecordNames->position.y;  // the title's gold above is no score
  // The starting values mean "none found". Missing scores leave scores_left at w, which the
  // assertion after the loop catches; missing names would pass the comparison with -1 and are
  // caught by the ink count per row.
  int names_right = -1, scores_left = w;
  for (int y = static_cast<int>(top); y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (name_ink(at(x, y))) names_right = std::max(names_right, x);
      if (score_ink(at(x, y))) scores_left = std::min(scores_left, x);
    }
  }
  ASSERT_LT(scores_left, w) << "the scores are drawn";
  EXPECT_LT(names_right, scores_left) << "no name reaches the scores";

  // Every row of names has ink: the characters the font lacks draw as boxes, not blanks.
  const int line = f.WinFont.line_height();
  const int left = static_cast<int>(f.RecordNames->position.x);
  for (int i = 0; i < 9; ++i) {
    int ink = 0;
    // Row i is the band of one line height starting i lines below the top of the column; it ends
    // short of the scores, so only names are counted.
    for (int y = static_cast<int>(top) + i * line; y < static_cast<int>(top) + (i + 1) * line; ++y)
      for (int x = left; x < scores_left; ++x) ink += name_ink(at(x, y));
    EXPECT_GT(ink, 100) << "row " << i << ": " << names[i];
  }
}

TEST(RecordsStore, FirstRunWritesTheDefaultsAndTheNextRunFindsTheNewRecord) {
  const std::string dir = testing::TempDir() + "records-store";
  std::filesystem::remove_all(dir);
  const std::string path = dir + "/registry.toml";
  {
    HeadlessGame g(1024, 768, 1, path);
    g.Frames(6, 0.016);
    // Opened while the game is still running, so the defaults must have reached the file within
    // the six frames and not at shutdown.
    platform::Store stored(path);
    const platform::StoreKey key = {"HKEY_CURRENT_USER", "Software", "Brumvik"};
    int values = 0;
    for (int i = 0; i < 9; ++i) {
      int32_t score = 0;
      std::string name;
      values += stored.ReadInt(key, "Score" + std::to_string(i), &score);
      values += stored.ReadString(key, "Name" + std::to_string(i), &name);
      EXPECT_EQ(score, (9 - i) * 100);
      EXPECT_EQ(name, "Игрок " + std::to_string(i + 1));
    }
    std::string entered = "x";
    values += stored.ReadString(key, "NameEntered", &entered);
    EXPECT_EQ(entered, "");
    // Nine scores, nine names and NameEntered: each successful read adds one.
    EXPECT_EQ(values, 19);
    Game.EnterNameObject.Name = "Вика";
    Game.RecordsObject.InsertNewRecord(750, "Вика");
  }
  // The first game ended with the block above, so this one has only the file to go by. 750 ranks
  // between 800 and 700, at index 2; the old 200 becomes the last row and 100 is gone.
  HeadlessGame again(1024, 768, 1, path);
  again.Frames(6, 0.016);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[2].Name, "Вика");
  EXPECT_EQ(Game.RecordsObject.RecordsTable[2].Score, 750);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[8].Score, 200);
  EXPECT_EQ(Game.RecordsObject.LastRecordIndex, -1) << "a new run starts without a highlight";
  EXPECT_EQ(Game.EnterNameObject.Name, "") << "and with an empty name";
}

// What start-up makes of a stored table that is partly or wholly bad: what the table holds,
// what goes to standard error, and what becomes of the file.
TEST(RecordsStore, BadStoresAtStartUp) {
  const std::string header = "[HKEY_CURRENT_USER.Software.Brumvik]\n";
  // Scores here end in 1 (901, 801 ... 101), so a value read from the file, such as 601, cannot be
  // mistaken for the default 600.
  const std::string good = [] {
    std::string values;
    for (int i = 0; i < 9; ++i)
      values += "Score" + std::to_string(i) + " = " + std::to_string((9 - i) * 100 + 1) + "\nName" +
                std::to_string(i) + " = \"Вика " + std::to_string(i) + "\"\n";
    return values + "NameEntered = \"Вика\"\n";
  }();
  // In order: the file stays byte for byte; missing values are added to it; it is renamed and a
  // new one is written with the defaults; no file can exist.
  enum class File { kKept, kCompleted, kMovedAside, kNone };
  // The wrong-type and out-of-range rows cut the good text at Name3, leaving the bad Score3 as the
  // only one. Each value is judged alone: row 3 falls back to 600 while row 4 keeps "Вика 4" from
  // the file. 1099511627776 is 2 to the 40th, too large for 32 bits.
  const struct {
    const char* what;
    std::string text;  // the file before start-up; empty: a file where the folder should be
    File file;
    const char* message;  // on standard error; empty: nothing
    int score3;           // what the table holds
    const char* name4;
  } cases[] = {
      {"whole and good", header + good, File::kKept, "", 601, "Вика 4"},
      {"partial: only what is missing is written", header + "Score3 = 5\nName4 = \"Ю\"\n",
       File::kCompleted, "", 5, "Ю"},
      {"garbage", "\x01\x02 {{{ \xFF", File::kMovedAside, "could not parse", 600, "Игрок 5"},
      {"truncated", header + "Score0 = 901\nName0 = \"Ви", File::kMovedAside, "could not parse",
       600, "Игрок 5"},
      {"wrong type", header + "Score3 = \"600\"\n" + good.substr(good.find("Name3")),
       File::kCompleted, "", 600, "Вика 4"},
      {"out of range", header + "Score3 = 1099511627776\n" + good.substr(good.find("Name3")),
       File::kCompleted, "", 600, "Вика 4"},
      {"invalid UTF-8", header + "Name4 = \"\xFF\xFE\"\n", File::kMovedAside, "could not parse",
       600, "Игрок 5"},
      {"control character", header + "Name4 = \"a\\u0007b\"\n", File::kCompleted, "", 600,
       "Игрок 5"},
      {"10 000 characters", header + "Name4 = \"" + std::string(10000, 'x') + "\"\n",
       File::kCompleted, "", 600, "Игрок 5"},
      {"no folder can be made", "", File::kNone, "plays on without saving", 600, "Игрок 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = testing::TempDir() + "records-bad";
    // The folder is emptied for each case, or a file set aside by an earlier one would be counted
    // again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string path = dir + "/registry.toml";
    if (c.text.empty()) {
      // An ordinary file takes the folder's name, so the folder cannot be created whatever rights
      // the test runs with.
      std::ofstream(dir + "/blocked") << "a file, not a folder";
      path = dir + "/blocked/registry.toml";
    } else {
      // Binary mode keeps the line ends as written; the text is later compared byte for byte.
      std::ofstream(path, std::ios::binary) << c.text;
    }
    // Capture begins before the game is built and ends after it is destroyed, so messages from
    // start-up and shutdown both count.
    testing::internal::CaptureStderr();
    {
      HeadlessGame g(1024, 768, 1, path);
      g.Frames(10, 0.016);
      EXPECT_EQ(Game.GameMode, _gmTalmoren) << "the game goes on";
      EXPECT_EQ(Game.RecordsObject.RecordsTable[3].Score, c.score3);
      EXPECT_EQ(Game.RecordsObject.RecordsTable[4].Name, c.name4);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find(path), std::string::npos) << "names the file: " << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    } else {
      EXPECT_EQ(err, "");
    }
    const std::string after = c.file == File::kNone ? "" : testfiles::ReadFile(path);
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind("registry.toml.corrupt-", 0) != 0) continue;
      ++aside;
      EXPECT_EQ(testfiles::ReadFile(entry.path().string()), c.text) << "kept aside as it was";
    }
    EXPECT_EQ(aside, c.file == File::kMovedAside ? 1u : 0u);
    switch (c.file) {
      case File::kKept:
        EXPECT_EQ(after, c.text) << "nothing missing: nothing written";
        break;
      case File::kCompleted:
        // The missing values are added; what was there, readable or not, stays.
        EXPECT_NE(after.find("NameEntered"), std::string::npos);
        EXPECT_NE(after.find("Score8 = "), std::string::npos);
        if (c.text.find("Score3 = 5\n") != std::string::npos) {
          EXPECT_NE(after.find("Score3 = 5\n"), std::string::npos) << "kept, not sorted";
        }
        // The table played with 600, yet the unusable number must still stand in the file.
        if (c.text.find("1099511627776") != std::string::npos) {
          EXPECT_NE(after.find("Score3 = 1099511627776"), std::string::npos);
        }
        break;
      case File::kMovedAside:
        EXPECT_NE(after.find("Name4 = \"Игрок 5\""), std::string::npos) << "the defaults";
        break;
      case File::kNone:
        EXPECT_FALSE(std::filesystem::exists(path));
        break;
    }
  }
}

}  // namespace
