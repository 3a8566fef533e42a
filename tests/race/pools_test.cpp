// The race's pools on their own: rocks and roadside items take the lowest free number and
// refuse when full; bonuses go to the spares and come back from there, the group drawing
// exactly the bonuses on the road, in their order.
#include "core/state/pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace brumvik;

namespace {

TEST(SpritePool, TakesTheLowestFreeNumberAndRefusesWhenFull) {
  const struct {
    bool in_use[4];  // 1..3
    int taken;
  } cases[] = {
      {{false, false, false, false}, 1}, {{false, true, false, false}, 2},
      {{false, false, true, true}, 1},  // a number freed below the others comes first
      {{false, true, false, true}, 2},   {{false, true, true, false}, 3},
      {{false, true, true, true}, -1},
  };
  for (const auto& c : cases) {
    TRockPool pool;
    std::copy(std::begin(c.in_use), std::end(c.in_use), pool.InUse);
    EXPECT_EQ(pool.AnyFree(), c.taken > 0) << c.taken;
    EXPECT_EQ(pool.Take(), c.taken);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(pool.InUse[i], c.in_use[i] || i == c.taken) << i;
  }
}

TEST(SpritePool, NumbersOneToNReachTheBoundSpritesInOrder) {
  platform::Sprite a("Rock1"), b("Rock2"), c("Rock3");
  platform::Sprite* const sprites[] = {&a, &b, &c};
  TRockPool pool;
  EXPECT_EQ(pool.Find(1), nullptr) << "nothing before the form is bound";
  pool.Bind(sprites);
  EXPECT_EQ(&pool.Sprite(1), &a);
  EXPECT_EQ(&pool.Sprite(3), &c);
  EXPECT_EQ(pool.Find(2), &b);
  EXPECT_EQ(pool.Find(0), nullptr);
  EXPECT_EQ(pool.Find(4), nullptr);
  EXPECT_EQ(pool.Find(-1), nullptr);
  pool.InUse[1] = pool.InUse[3] = true;
  pool.FreeAll();
  EXPECT_EQ(pool.Take(), 1);
  pool.Unbind();
  EXPECT_EQ(pool.Find(1), nullptr);
  EXPECT_TRUE(pool.InUse[1]) << "the flags are the race's, not the scene's";
}

std::vector<const platform::Node*> Children(const platform::Group& group) {
  std::vector<const platform::Node*> children;
  for (size_t i = 0; i < group.child_count(); ++i) children.push_back(group.child(i));
  return children;
}

std::vector<const platform::Node*> Live(const TBonusPool& pool) {
  return {pool.Live().begin(), pool.Live().end()};
}

TEST(BonusPool, TakenOffIntoTheSparesAndBackInTheDrawingOrder) {
  platform::Group road("BonusDummy");
  TBonusPool pool;
  pool.Bind(&road);
  pool.Reserve(3);
  EXPECT_EQ(pool.Spares(), 3u);
  EXPECT_EQ(road.child_count(), 0u);
  TBonus* const a = &pool.Add();
  TBonus* const b = &pool.Add();
  TBonus* const c = &pool.Add();
  EXPECT_EQ(pool.Spares(), 0u) << "all three came from the spares";
  EXPECT_EQ(Live(pool), (std::vector<const platform::Node*>{a, b, c}));
  EXPECT_EQ(Children(road), Live(pool));

  // Taken off from the middle: the others keep their order, on the list and in the scene.
  b->visible = false;
  b->rotation = 30;
  pool.Remove(1);
  EXPECT_EQ(Live(pool), (std::vector<const platform::Node*>{a, c}));
  EXPECT_EQ(Children(road), Live(pool));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(pool.Spares(), 1u);

  // The spare serves again, last on the road and fresh as a new sprite.
  TBonus* const d = &pool.Add();
  EXPECT_EQ(d, b);
  EXPECT_TRUE(d->visible);
  EXPECT_EQ(d->rotation, 0);
  EXPECT_EQ(Live(pool), (std::vector<const platform::Node*>{a, c, b}));
  EXPECT_EQ(Children(road), Live(pool));

  pool.RemoveAll();
  EXPECT_TRUE(pool.Live().empty());
  EXPECT_EQ(road.child_count(), 0u);
  EXPECT_EQ(pool.Spares(), 3u);
  // A fourth one is made only once the three spares are on the road again.
  std::vector<const TBonus*> again;
  for (int k = 0; k < 4; ++k) again.push_back(&pool.Add());
  std::sort(again.begin(), again.begin() + 3);
  std::vector<const TBonus*> first = {a, b, c};
  std::sort(first.begin(), first.end());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), again.begin()));
  EXPECT_TRUE(std::find(first.begin(), first.end(), again[3]) == first.end());
  EXPECT_EQ(Children(road).size(), 4u);
}

}  // namespace
