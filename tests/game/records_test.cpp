// The table of the nine best scores and the records screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/headless_game.h"
#include "game/my_game.h"
#include "platform/keys.h"
#include "platform/store.h"

namespace {

// Checks how scores are ranked, shown and kept, by driving the global Game through a HeadlessGame.
// The fixture runs six frames first, so its tests start from nine filled rows, 900 down to 100.
// They then insert records directly or send key presses, and read back the table, the form's texts
// and the game mode. The last test builds its own games instead, two in turn on one store path, to
// see what survives a restart.
class Records : public testing::Test {
 protected:
  void SetUp() override { g_.Frames(6, 0.016); }  // start-up fills the default table
  // Bound before g_ is constructed, so it relies on Game keeping the same RecordsObject
  // throughout.
  TRecordsObject& r_ = Game.RecordsObject;
  HeadlessGame g_{1024, 768, 1};
};

TEST_F(Records, InsertionRanksNewAboveEqualAndDropsTheNinth) {
  const struct {
    int score;
    int index;  // -1: no record
  } cases[] = {{500, 4}, {100, -1}, {99, -1}, {901, 0}, {101, 8}};
  // Each case rebuilds the table and the index, since an insertion shifts rows. 500 passes 900 to
  // 600 and lands at 4, above the old 500; 100 only ties the last row and is refused, while 101
  // takes index 8.
  for (const auto& c : cases) {
    ResetGlobals();
    Game.RecordsObject.LastRecordIndex = -1;
    for (int i = 0; i < 9; ++i)
      r_.RecordsTable[i] = {"Игрок " + std::to_string(i + 1), (9 - i) * 100};
    EXPECT_EQ(r_.isNewRecord(c.score), c.index >= 0) << c.score;
    r_.InsertNewRecord(c.score, "Новый");
    EXPECT_EQ(r_.LastRecordIndex, c.index) << c.score;
    if (c.index < 0) {
      EXPECT_EQ(r_.RecordsTable[8].Name, "Игрок 9") << "nothing changes";
      continue;
    }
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
  // The new row is left blank here and filled in RecordNewName, so both texts keep nine lines and
  // match row for row.
  EXPECT_EQ(f.RecordNames->text,
            "Игрок 1\n\rИгрок 2\n\rИгрок 3\n\rИгрок 4\n\r\n\rИгрок 5\n\rИгрок 6\n\rИгрок 7\n\r"
            "Игрок 8\n\r");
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
  EXPECT_EQ(f.RecordNames->position.x, 512 - 300);
  EXPECT_EQ(f.RecordScores->position.x, 512 + 300);
  EXPECT_EQ(f.RecordNewName->position.y, f.RecordNames->position.y);
  // Comes to 191.25, which a float holds exactly, so plain equality works.
  EXPECT_EQ(f.RecordNames->position.y, 510 / 4.0f / 2 + 20 + 510 / 4.0f - 20);
  EXPECT_EQ(f.RecordNames->text.rfind("Игрок 1\n\rИгрок 2", 0), 0u);
  g_.KeyUp(platform::vk::kReturn);
  g_.KeyDown('Q');
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_TRUE(Game.TitleObject.KeyPressed);
}

TEST(RecordsStore, FirstRunWritesTheDefaultsAndTheNextRunFindsTheNewRecord) {
  const std::string dir = testing::TempDir() + "records-store";
  // A store left by an earlier run would make this no first run.
  std::filesystem::remove_all(dir);
  const std::string path = dir + "/registry.toml";
  {
    HeadlessGame g(1024, 768, 1, path);
    g.Frames(6, 0.016);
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
    // Starts non-empty so that the empty result has to come from the read.
    std::string entered = "x";
    values += stored.ReadString(key, "NameEntered", &entered);
    EXPECT_EQ(entered, "");
    // Nine scores, nine names and NameEntered.
    EXPECT_EQ(values, 19);
    Game.EnterNameObject.Name = "Вика";
    // 750 falls between 800 and 700, so index 2; the 100 drops out and 200 becomes ninth.
    Game.RecordsObject.InsertNewRecord(750, "Вика");
  }
  HeadlessGame again(1024, 768, 1, path);
  again.Frames(6, 0.016);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[2].Name, "Вика");
  EXPECT_EQ(Game.RecordsObject.RecordsTable[2].Score, 750);
  EXPECT_EQ(Game.RecordsObject.RecordsTable[8].Score, 200);
  EXPECT_EQ(Game.RecordsObject.LastRecordIndex, -1) << "a new run starts without a highlight";
  EXPECT_EQ(Game.EnterNameObject.Name, "") << "and with an empty name";
}

}  // namespace
