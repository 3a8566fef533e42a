// The name entry: the cursor on the alphabet grid, letters, delete and done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_game.h"
#include "core/constants.h"
#include "core/my_game.h"

using namespace brumvik;

namespace {

// Opens the name entry of a fresh game for each test, with a score already set and the opening
// lock and sounds out of the way, so a test may act on the cursor at once.
class EnterName : public testing::Test {
 protected:
  void SetUp() override {
    g_.Frames(6, 0.016);
    // Enough for row 3 of the table, where the test of "done" expects to find it.
    Game.Score = 650;
    Game.SetScene(g_.form().SceneEnterName);
    g_.Frames(14, 0.016);  // Init's lock of 0.2 s runs out
    ASSERT_FALSE(e_.KeyPressed);
    // Drops the clips of the start and the scene change; otherwise the first Put would return them
    // too.
    g_.TakePlayed();
  }
  // Puts the cursor on cell n and acts on it; the clips it played.
  std::vector<std::string> Put(int n) {
    // The grid is 9 cells wide, so cell 33 is column 6 of row 3 and cell 34 is column 7; 35 would
    // be the missing corner.
    e_.SelectX = n % 9;
    e_.SelectY = n / 9;
    e_.PutLetter();
    std::vector<std::string> played;
    for (const int clip : g_.TakePlayed()) played.push_back(g_.form().Waves.Name(clip));
    return played;
  }

  HeadlessGame g_{1024, 768, 1};
  TEnterNameObject& e_ = Game.EnterNameObject;
};

TEST_F(EnterName, CapitalFirstSmallAfterTenAtMostAndDeleteWholeCharacters) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Put(33), V{"wrongletter"}) << "delete on an empty name";
  EXPECT_EQ(e_.Name, "");
  EXPECT_EQ(Put(6), V{"letter"});  // Ё sits between Е and Ж
  EXPECT_EQ(e_.Name, "Ё");
  EXPECT_EQ(Put(6), V{"letter"});
  EXPECT_EQ(e_.Name, "Ёё");
  // Eight more make ten letters, the most a name holds. A Cyrillic letter takes two bytes in
  // UTF-8, so the limit counts characters, not bytes.
  for (int i = 0; i < 8; ++i) Put(0);
  EXPECT_EQ(e_.Name, "Ёёаааааааа");
  EXPECT_EQ(Put(1), V{"wrongletter"}) << "the eleventh letter";
  EXPECT_EQ(e_.Name, "Ёёаааааааа");
  EXPECT_EQ(g_.form().EnteredName->text, e_.Name);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(Put(33), V{"deleted"});
  EXPECT_EQ(e_.Name, "Ё") << "each delete removes one whole character";
  Put(33);
  EXPECT_EQ(Put(32), V{"letter"});
  EXPECT_EQ(e_.Name, "Я") << "a capital again after deleting everything";
}

TEST_F(EnterName, DoneWithAnEmptyNameStoresTheDefaultAndShowsTheTable) {
  EXPECT_EQ(Put(34), (std::vector<std::string>{"records", "nameentered"}));
  EXPECT_EQ(Game.GameMode, _gmRecords);
  const TRecordsObject& r = Game.RecordsObject;
  // The index points at the row just filled, which 650 points put fourth from the top.
  EXPECT_EQ(r.LastRecordIndex, 3);
  EXPECT_EQ(r.RecordsTable[3].Name, "Игрок");
  EXPECT_EQ(r.RecordsTable[3].Score, 650);
}

TEST_F(EnterName, CursorWrapsAroundTheMissingCellAndTheFrameFitsTheSpecialCells) {
  const struct {
    int x, y, key, to_x, to_y;
  } moves[] = {{7, 3, VK_RIGHT, 0, 3}, {8, 2, VK_DOWN, 7, 3}, {0, 3, VK_LEFT, 7, 3},
               {0, 2, VK_LEFT, 8, 2},  {8, 0, VK_UP, 7, 3},   {3, 3, VK_DOWN, 3, 0}};
  for (const auto& m : moves) {
    e_.SelectX = m.x;
    e_.SelectY = m.y;
    // Each move that is taken sets the lock again, so it is cleared by hand before the next key.
    e_.KeyPressed = false;
    g_.KeyDown(m.key);
    EXPECT_EQ(e_.SelectX, m.to_x) << m.x << "," << m.y << " key " << m.key;
    EXPECT_EQ(e_.SelectY, m.to_y) << m.x << "," << m.y << " key " << m.key;
    EXPECT_TRUE(e_.KeyPressed);
    EXPECT_FLOAT_EQ(e_.KeyTimer, 0.15f);
  }
  const platform::Sprite& a = *g_.form().Alphabet;
  const platform::Sprite& sel = *g_.form().LetterSel;
  e_.SelectX = 5;
  e_.SelectY = 3;
  e_.SetCursorPos();
  const float letter = sel.width, height = sel.height, y = sel.position.y;
  EXPECT_FLOAT_EQ(letter, a.width / 8.7f);
  e_.SelectX = 6;
  e_.SetCursorPos();
  EXPECT_FLOAT_EQ(sel.width, letter * 0.8f);
  // The centre is counted from the picture's left edge, as 802 parts in 1024 of its width, so it
  // scales with the picture.
  EXPECT_FLOAT_EQ(sel.position.x, a.position.x - a.width / 2 + a.width / 1024 * 802);
  e_.SelectX = 7;
  e_.SetCursorPos();
  EXPECT_FLOAT_EQ(sel.width, letter * 1.44f);
  EXPECT_FLOAT_EQ(sel.position.x, a.position.x - a.width / 2 + a.width / 1024 * 946);
  EXPECT_EQ(sel.height, height);
  EXPECT_EQ(sel.position.y, y);
}

TEST_F(EnterName, EscLeavesWithoutARecordOnlyOnceTheLockIsOff) {
  e_.KeyPressed = true;
  // No frame runs after this, so the timer cannot run out and only the key's release can lift the
  // lock.
  e_.KeyTimer = 1.5f;
  g_.KeyDown(VK_ESCAPE);
  EXPECT_EQ(Game.GameMode, _gmEnterName) << "locked";
  g_.KeyUp(VK_ESCAPE);  // a release lifts the lock at once
  g_.KeyDown(VK_ESCAPE);
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_TRUE(Game.TitleObject.KeyPressed);
  EXPECT_EQ(Game.RecordsObject.LastRecordIndex, -1);
}

}  // namespace
