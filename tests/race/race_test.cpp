// The race frame by frame: set-up, drive-in, distance and score, road, roadside, car and jump,
// collisions, rocks and bonuses.
#include "race/race.h"

#include <algorithm>
#include <cmath>

#include "tests/race/race_fixture.h"

using namespace brumvik;

namespace race_test {
namespace {

class RaceSetUp : public Race {};

TEST_F(RaceSetUp, LayoutAtTwoWidthsForBothCars) {
  const struct { int width, car; } cases[] = {{1024, 0}, {1366, 0}, {1366, 1}};
  for (const auto& c : cases) {
    HeadlessGame g(c.width, 768, 3);
    g.Frames(6, kFrame);
    Game.SelectObject.SelectIndex = c.car;
    Game.SetScene(g.form().ScenePlay);
    TForm1& f = g.form();
    const double W = c.width;
    SCOPED_TRACE(c.width);
    SCOPED_TRACE(c.car);
    EXPECT_EQ(Game.GameMode, _gmPlay);
    EXPECT_EQ(Game.PlayMode, _pmAppear);
    EXPECT_EQ(Game.Score, 0);
    EXPECT_EQ(Game.Level, 1);
    EXPECT_EQ(Game.Lifes, 3);
    // The road at H / 10 x 8.3, in real numbers: 637.44, not 76 x 8.3.
    EXPECT_FLOAT_EQ(f.Road1->position.y, 637.44f);
    EXPECT_EQ(f.Road1->position.x, W / 2);
    EXPECT_EQ(f.Road1->width, W);
    EXPECT_FLOAT_EQ(f.Road1->height, 153.6f);
    EXPECT_EQ(f.Road2->position.x, f.Road1->position.x + W);
    EXPECT_EQ(f.Grass->height, 2 * f.Road1->height);
    // The car's home W / 4.2 in, riding higher when orange; it waits just left of the screen.
    const TPlayObject& p = Game.PlayObject;
    EXPECT_FLOAT_EQ(p.OriginXCoord, static_cast<float>(W / 4.2));
    EXPECT_FLOAT_EQ(p.OriginYCoord, 637.44f - 153.6f / (c.car ? 2.5f : 3.0f));
    EXPECT_FLOAT_EQ(f.CarBody->width, 256);
    EXPECT_EQ(f.CarBody->position.x, -128);
    EXPECT_EQ(f.CarBody->material->name, c.car ? "texOrangeBody" : "texGreenBody");
    EXPECT_EQ(f.DistCar->material->name, c.car ? "selCarOrange" : "selCarGreen");
    EXPECT_EQ(p.OriginSpeed, STARTSPEED);
    // Life icons right to left from the corner; the distance bar's bottom level with theirs.
    EXPECT_FLOAT_EQ(f.LifeIcon(1)->position.x, static_cast<float>(W - 38.4));
    EXPECT_FLOAT_EQ(f.LifeIcon(3)->position.x, static_cast<float>(W - 38.4 - 2 * 76.8));
    EXPECT_FLOAT_EQ(f.Distance->position.y + f.Distance->height / 2, 76.8f);
    EXPECT_FLOAT_EQ(f.DistCar->position.x, static_cast<float>(W / 2 - W * 0.46 / 2));
    // The finish one level's distance ahead of the car's home, a square on the road.
    EXPECT_FLOAT_EQ(f.Finish->position.x, 65000 + static_cast<float>(W / 4.2));
    EXPECT_EQ(f.Finish->width, f.Road1->height);
    EXPECT_EQ(f.HudScore->text, "0");
    EXPECT_EQ(f.LevelNum->text, "1");
    EXPECT_FALSE(f.AnyKey->visible);
    EXPECT_FALSE(f.PauseDummy->visible);
    EXPECT_TRUE(f.SceneClouds->visible);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Game.PlayObject.Rocks.Sprite(i).position.x, W + 5000);
    EXPECT_EQ(f.BonusDummy->child_count(), 0u);
    EXPECT_TRUE(Game.PlayObject.Bonuses.Live().empty());
  }
}

TEST_F(RaceSetUp, RoadsideStartsFilledSideBySideStandingAboveTheRoad) {
  Start(0, true, false);
  std::vector<const platform::Sprite*> items;
  for (int i = 1; i <= 6; ++i)
    if (p().Domiki.InUse[i]) items.push_back(&p().Domiki.Sprite(i));
  ASSERT_FALSE(items.empty());
  std::sort(items.begin(), items.end(),
            [](auto* a, auto* b) { return a->position.x < b->position.x; });
  const float road_top = f().Road1->position.y - f().Road1->height / 2;
  EXPECT_LT(items.front()->position.x - items.front()->width / 2, DivTen);
  for (size_t k = 0; k < items.size(); ++k) {
    const platform::Sprite& item = *items[k];
    EXPECT_NEAR(item.position.y + item.height / 2, road_top - H() / 30, 0.01) << k;
    ASSERT_NE(item.material, nullptr);
    if (k == 0) continue;
    // The gap after rounding the width to a whole pixel: 0 .. DivTen - 1, give or take half.
    const float gap =
        (item.position.x - item.width / 2) - (items[k - 1]->position.x + items[k - 1]->width / 2);
    EXPECT_GE(gap, -0.5f) << k;
    EXPECT_LE(gap, DivTen - 1 + 0.5f) << k;
  }
  // Either the row reaches the right edge or every slot is taken.
  EXPECT_TRUE(items.size() == 6 ||
              items.back()->position.x + items.back()->width / 2 >= W() - DivTen);
}

TEST_F(RaceSetUp, ASecondRaceStartsClean) {
  Start(0, true);
  Game.Score = 345;
  f().LifeIcon(2)->visible = false;
  p().DistancePassed = 1000;
  p().BonusCloud.CreateNew();
  ASSERT_EQ(Bonuses(), 1u);
  Game.SetScene(f().SceneTitle);
  Game.SetScene(f().ScenePlay);
  EXPECT_EQ(Bonuses(), 0u);
  EXPECT_EQ(f().HudScore->text, "0");
  EXPECT_EQ(p().DistancePassed, 0);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(f().LifeIcon(n)->visible) << n;
}

TEST_F(RaceSetUp, ATinyWindowStillSetsUp) {
  // Under 10 pixels wide the layout unit is 0: the roadside fill must still end.
  HeadlessGame g(9, 600, 1);
  g.Frames(6, kFrame);
  ASSERT_EQ(DivTen, 0);
  Game.SetScene(g.form().ScenePlay);
  EXPECT_EQ(Game.PlayMode, _pmAppear);
  g.Frames(200, kFrame);
}

class Driving : public Race {};

TEST_F(Driving, DriveInLengthThenTheWorldScrolls) {
  Start(0, false, false);
  const float road_x = f().Road1->position.x, finish_x = f().Finish->position.x;
  const int frames = DriveIn();
  // From minus half a body to home at 1.2 x 600 px/s.
  const double way = p().OriginXCoord + car().width / 2;
  EXPECT_EQ(frames, static_cast<int>(std::ceil(way / (600 * 1.2 * kFrame))));
  EXPECT_EQ(car().position.x, p().OriginXCoord);
  EXPECT_EQ(p().CurrentSpeed, p().OriginSpeed);
  EXPECT_EQ(f().Road1->position.x, road_x) << "the world stands still during the drive-in";
  EXPECT_EQ(f().Finish->position.x, finish_x);
  EXPECT_EQ(p().DistancePassed, 0);
  g_.Frame(kFrame);
  EXPECT_FLOAT_EQ(f().Finish->position.x, finish_x - 9.6f);
}

TEST_F(Driving, ScoreAndDistanceAfterNFrames) {
  for (const int level : {1, 3}) {
    SCOPED_TRACE(level);
    Start(0, false);
    Game.Level = level;
    g_.Frames(500, kFrame);
    EXPECT_NEAR(p().DistancePassed, 500 * 9.6, 0.05);
    // 9.6 px a frame: each 50 px mark is crossed in a frame of its own.
    EXPECT_EQ(Game.Score, static_cast<int>(p().DistancePassed) / 50 * level);
    EXPECT_EQ(f().HudScore->text, std::to_string(Game.Score));
    // The marker on the bar: from its left end to 99 % of it over the level.
    const platform::Sprite& bar = *f().Distance;
    EXPECT_NEAR(f().DistCar->position.x,
                bar.position.x - bar.width / 2 + bar.width * (4800.0 / 65000) * 0.99, 0.1);
  }
}

TEST_F(Driving, AFrameCrossingTwoMarksScoresOnce) {
  Start(0, false);
  p().DistancePassed = 49;
  p().CurrentSpeed = 60 / static_cast<float>(kFrame);  // 60 px: past 50 and 100
  g_.Frame(kFrame);
  EXPECT_NEAR(p().DistancePassed, 109, 0.01);
  EXPECT_EQ(Game.Score, 1);
}

TEST_F(Driving, PausedRaceIsFrozen) {
  Start(0, true);
  FramesUntil([&] { return p().Rocks.InUse[1]; }, 1000);
  g_.Frames(10, kFrame);  // a rock on the road, well short of the car
  ASSERT_EQ(Game.PlayMode, _pmPlay);
  g_.Char(0x1B);
  ASSERT_EQ(Game.PlayMode, _pmPause);
  const float road = f().Road1->position.x, finish = f().Finish->position.x;
  const float rock = p().Rocks.Sprite(1).position.x, timer = p().TimeToGenerateRock;
  const float distance = p().DistancePassed, house = p().Domiki.Sprite(1).position.x;
  const int score = Game.Score;
  const size_t bonuses = Bonuses();
  g_.Hold(VK_RIGHT);
  g_.Hold(VK_SPACE);
  g_.Frames(200, kFrame);
  EXPECT_EQ(f().Road1->position.x, road);
  EXPECT_EQ(f().Finish->position.x, finish);
  EXPECT_EQ(p().Rocks.Sprite(1).position.x, rock);
  EXPECT_EQ(p().Domiki.Sprite(1).position.x, house);
  EXPECT_EQ(p().TimeToGenerateRock, timer);
  EXPECT_EQ(p().DistancePassed, distance);
  EXPECT_EQ(Game.Score, score);
  EXPECT_EQ(Bonuses(), bonuses);
  EXPECT_EQ(car().position.x, p().OriginXCoord);
  EXPECT_FALSE(p().inJump);
}

TEST(Road, LeapfrogAndLeader) {
  HeadlessGame g(1024, 768, 1);
  g.Frames(6, kFrame);
  Game.SetScene(g.form().ScenePlay);
  TForm1& f = g.form();
  TPlayObject& p = Game.PlayObject;
  p.CurrentSpeed = 500;
  const float dt = 1.0f / 64;  // 7.8125 px: exact in binary
  const struct {
    float road1, road2;    // before
    float after1, after2;  // after one step
  } cases[] = {
      {100, 900, 92.1875f, 1116.1875f},    // Road1 leads; Road2 re-attached to it
      {300, 300, 1316.1875f, 292.1875f},   // level: the second leads
      {-504.1875f, 520, 1536, 512},        // the leader lands on -W/2: behind at once
      {-503, 521, -510.8125f, 513.1875f},  // just short of it: not yet
  };
  for (const auto& c : cases) {
    f.Road1->position.x = c.road1;
    f.Road2->position.x = c.road2;
    p.ProceedRoad(dt);
    EXPECT_EQ(f.Road1->position.x, c.after1) << c.road1 << " " << c.road2;
    EXPECT_EQ(f.Road2->position.x, c.after2) << c.road1 << " " << c.road2;
  }
}

class Roadside : public Race {};

TEST_F(Roadside, ItemsRetireAfterTheirRightEdgePassesZero) {
  Start(0, false, false);
  p().CurrentSpeed = 500;
  const float dt = 1.0f / 64;
  platform::Sprite& item = p().Domiki.Sprite(1);
  p().Domiki.InUse[1] = true;
  item.width = 128;
  item.position.x = -64 + 7.8125f;
  p().DistToGenerateDomik = 1e6;  // no new item in the way
  p().ProceedDomiki(dt);
  EXPECT_EQ(item.position.x, -64);
  EXPECT_TRUE(p().Domiki.InUse[1]) << "right edge exactly at 0: one more frame";
  p().ProceedDomiki(dt);
  EXPECT_FALSE(p().Domiki.InUse[1]);
  EXPECT_EQ(item.position.x, -64 - 7.8125f) << "stays where it is until reused";
}

TEST_F(Roadside, FullSlotsRefuseAndTheRowGoesOnOnceOneIsFree) {
  Start(0, false, false);
  for (int i = 1; i <= 6; ++i) p().Domiki.InUse[i] = true;
  const int last = p().LastGeneratedDomik;
  const float x = p().Domiki.Sprite(2).position.x;
  EXPECT_EQ(p().GenerateDomik(), -1);
  EXPECT_EQ(p().LastGeneratedDomik, last);
  EXPECT_EQ(p().Domiki.Sprite(2).position.x, x);
  // Driving on, items leave on the left and new ones keep coming in at the right edge.
  DriveIn();
  int placed = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    const int before = p().LastGeneratedDomik;
    const bool was_free = !p().Domiki.InUse[before];
    g_.Frame(kFrame);
    const int now = p().LastGeneratedDomik;
    if (now != before || (was_free && p().Domiki.InUse[now])) {
      ++placed;
      const platform::Sprite& item = p().Domiki.Sprite(now);
      EXPECT_NEAR(item.position.x - item.width / 2, W() - 9.6f, 0.01);
    }
  }
  EXPECT_GT(placed, 10);
}

class Jumping : public Race {};

TEST_F(Jumping, HeightLandingFrameAndHopping) {
  Start(0, false);
  const float base = p().OriginYCoord;
  g_.Hold(VK_SPACE);
  g_.Frame(kFrame);  // the key is polled after the car's step: the jump starts here
  ASSERT_TRUE(p().inJump);
  std::vector<std::string> played = Played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].rfind("jump", 0), 0u);
  g_.Release(VK_SPACE);
  g_.Hold(VK_UP);  // any jump key keeps it going to the top, and hops on after landing
  played.clear();
  float top = base;
  int frames = 0;
  while (played.empty() && frames < 200) {
    g_.Frame(kFrame);
    ++frames;
    played = Played();
    top = std::min(top, car().position.y);
    // Wheels stay on the body all the way.
    EXPECT_NEAR(f().RearWheel->position.y - car().position.y, 96 * car().width / 512, 1e-3);
  }
  // JumpX from -5.5 by 0.16 a frame: at least 5.5 after 69 frames.
  EXPECT_EQ(frames, 69);
  EXPECT_NEAR(base - top, 30.25 * JUMPMUL, 0.01 * JUMPMUL) << "about 0.28 of the height";
  // Landing with the key held starts the next jump in the same frame.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "landing");
  EXPECT_EQ(played[1].rfind("jump", 0), 0u);
  EXPECT_TRUE(p().inJump);
  EXPECT_EQ(p().JumpX, JUMPSTARTX);
  EXPECT_EQ(car().position.y, base) << "landed exactly on the resting line";
}

TEST_F(Jumping, ReleasingEarlyGivesALowerShorterJump) {
  Start(0, false);
  const float base = p().OriginYCoord;
  g_.Hold(VK_SPACE);
  g_.Frame(kFrame);
  g_.Frames(10, kFrame);  // JumpX about -3.9
  g_.Release(VK_SPACE);
  float top = base;
  const int frames = FramesUntil([&] {
    top = std::min(top, car().position.y);
    return !p().inJump;
  });
  // Turned at JumpX -3.74: it comes down from about that height, far below a full jump's.
  EXPECT_LT(base - top, 16.5f * JUMPMUL);
  EXPECT_LT(frames, 40);
  EXPECT_EQ(car().position.y, base);
}

TEST_F(Jumping, JumpingClearsARock) {
  Start(0, false);
  g_.Hold(VK_SPACE);
  // The rock reaches the car about when the jump peaks.
  PutRock(1, car().position.x + 34 * 9.6f);
  const int frames = FramesUntil([&] { return p().Rocks.Sprite(1).position.x < 0; }, 200);
  EXPECT_LT(frames, 200);
  EXPECT_EQ(Game.PlayMode, _pmPlay) << "cleared";
}

// Circles meet when the squared distance is at most the sum of the squared radii. The car's
// circles are set by hand: 0 at the car's centre, 1 and 2 far apart from it and each other.
class Collisions : public Race {
 protected:
  void SetUp() override {
    Start(0, false);
    car().position = {100, 100};
    p().CarCollisionCircles[0] = {0, 0, 3};
    p().CarCollisionCircles[1] = {1000, 0, 3};
    p().CarCollisionCircles[2] = {2000, 0, 3};
    p().RocksCollisionCircle[0] = {0, 0, 4};
    p().RocksCollisionCircle[1] = {0, 0, 0};
  }
  void Rocks(float x1, float x2, float x3) {
    const float xs[] = {x1, x2, x3};
    for (int r = 1; r <= 3; ++r) p().Rocks.Sprite(r).position = {xs[r - 1], 100};
  }
};

TEST_F(Collisions, TheRule) {
  const struct {
    float x1, x2, x3;
    int result;
    const char* what;
  } cases[] = {
      {105, 9000, 9000, 1, "distance 5: 25 = 9 + 16 hits"},
      {106, 9000, 9000, -1, "distance 6: nearer than 3 + 4, yet no hit"},
      {9000, 9000, 9000, -1, "nothing near"},
      {104, 9000, 96, 3, "circle 0 meets rocks 1 and 3: the highest wins"},
      {9000, 1102, 2096, 2, "circle 1 meets rock 2, circle 2 rock 3: the first circle wins"},
  };
  for (const auto& c : cases) {
    Rocks(c.x1, c.x2, c.x3);
    EXPECT_EQ(p().CheckRockCollisions(), c.result) << c.what;
  }
}

TEST_F(Collisions, ACrashAtTheExactFrame) {
  // Real circles of the green car and a rock, the rock scrolling in at 9.6 px a frame: the
  // crash comes in the first frame where some pair meets, no earlier.
  p().InitCarCollisionCircles();
  p().InitRocks();
  car().position = {p().OriginXCoord, p().OriginYCoord};
  const float rock_y = f().Road1->position.y - p().Rocks.Sprite(1).height / 2;
  // How far right of the car's centre the rock's centre is when the first pair meets.
  double reach = -1e9;
  for (const TCollisionCircle& c : p().CarCollisionCircles) {
    for (const TCollisionCircle& k : p().RocksCollisionCircle) {
      const double dy = (car().position.y + c.Y) - (rock_y + k.Y);
      const double r2 = double(c.Radius) * c.Radius + double(k.Radius) * k.Radius - dy * dy;
      if (r2 >= 0) reach = std::max(reach, c.X - k.X + std::sqrt(r2));
    }
  }
  ASSERT_GT(reach, 0);
  PutRock(2, car().position.x + static_cast<float>(reach) + 2.5f * 9.6f);
  g_.Frames(2, kFrame);
  EXPECT_EQ(Game.PlayMode, _pmPlay) << "still 0.4 frames of road short";
  g_.Frame(kFrame);
  EXPECT_EQ(Game.PlayMode, _pmDead);
  EXPECT_EQ(p().DeathTimer, 1);
}

TEST_F(Collisions, TheCarsCirclesFollowTheCarNumber) {
  const float h = car().height;
  Game.SelectObject.SelectIndex = 0;
  p().InitCarCollisionCircles();
  EXPECT_FLOAT_EQ(p().CarCollisionCircles[1].X, -122 * h / 256);
  EXPECT_FLOAT_EQ(p().CarCollisionCircles[2].Radius, 55 * h / 256);
  Game.SelectObject.SelectIndex = 1;
  p().InitCarCollisionCircles();
  EXPECT_FLOAT_EQ(p().CarCollisionCircles[1].X, -80 * h / 256);
  EXPECT_FLOAT_EQ(p().CarCollisionCircles[2].Radius, 89 * h / 256);
}

class Rocks : public Race {};

TEST_F(Rocks, IntervalsByLevel) {
  Start(0, true, false);
  p().DistanceToPass = 1e9;
  const struct {
    int level;
    float shortest, longest;
  } cases[] = {
      {1, 1.1f, 3.4f}, {5, 1.5f, 3.4f}, {15, 2.5f, 3.4f}, {20, 3.0f, 3.4f}, {25, 3.5f, 3.9f}};
  for (const auto& c : cases) {
    Game.Level = c.level;
    float lo = 100, hi = 0;
    for (int draw = 0; draw < 600; ++draw) {
      for (int i = 1; i <= 3; ++i) p().Rocks.InUse[i] = false;
      p().TimeToGenerateRock = 0;
      p().ProceedRocks(0);
      lo = std::min(lo, p().TimeToGenerateRock);
      hi = std::max(hi, p().TimeToGenerateRock);
    }
    EXPECT_FLOAT_EQ(lo, c.shortest) << c.level;
    EXPECT_FLOAT_EQ(hi, c.longest) << c.level;
  }
}

TEST_F(Rocks, FirstRockAfterTwoToFiveSecondsOfPlayOnTheRoad) {
  Start(0, true, false);
  const float first = p().TimeToGenerateRock;
  EXPECT_GE(first, 2.0f);
  EXPECT_LE(first, 4.9f);
  DriveIn();  // the drive-in does not count
  EXPECT_EQ(p().TimeToGenerateRock, first);
  const int frames = FramesUntil([&] { return p().Rocks.InUse[1]; }, 1000);
  EXPECT_NEAR(frames, first / kFrame, 1.0);
  const platform::Sprite& rock = p().Rocks.Sprite(1);
  EXPECT_FLOAT_EQ(rock.position.y + rock.height / 2, f().Road1->position.y);
  EXPECT_FLOAT_EQ(rock.position.x - rock.width / 2, W()) << "left edge on the right border";
  EXPECT_FLOAT_EQ(rock.height, H() / 5.5f);
}

TEST_F(Rocks, WithoutRocksOrNearTheFinishNoneComesButTheTimerRestarts) {
  for (const bool with_rocks : {false, true}) {
    Start(0, with_rocks, true);
    if (with_rocks) p().DistancePassed = p().DistanceToPass - W();  // one screen to go
    int restarts = 0;
    float previous = p().TimeToGenerateRock;
    for (int frame = 0; frame < 1000; ++frame) {
      g_.Frame(kFrame);
      if (p().TimeToGenerateRock > previous) ++restarts;
      previous = p().TimeToGenerateRock;
      if (Game.PlayMode != _pmPlay) break;
    }
    EXPECT_GE(restarts, 2) << with_rocks;
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(p().Rocks.InUse[i]) << with_rocks;
  }
}

TEST_F(Rocks, RetiringAndTheFourthRockWaiting) {
  Start(0, true, false);
  p().DistanceToPass = 1e9;
  p().CurrentSpeed = 500;
  const float dt = 1.0f / 64;
  for (int i = 1; i <= 3; ++i) {
    PutRock(i, 600.0f + 100 * i);
    p().Rocks.Sprite(i).width = 128;
  }
  p().Rocks.Sprite(1).position.x = -64 + 7.8125f;
  p().TimeToGenerateRock = 0.001f;
  p().ProceedRocks(dt);
  EXPECT_EQ(p().Rocks.Sprite(1).position.x, -64);
  EXPECT_TRUE(p().Rocks.InUse[1]) << "right edge exactly at 0: one more frame";
  EXPECT_EQ(p().TimeToGenerateRock, 0) << "due, but all three are on the road";
  p().ProceedRocks(dt);
  // Rock 1 retired and placed again in the same step.
  EXPECT_TRUE(p().Rocks.InUse[1]);
  EXPECT_EQ(p().LastGeneratedRock, 1);
  EXPECT_FLOAT_EQ(p().Rocks.Sprite(1).position.x, W() + 64);
  EXPECT_GT(p().TimeToGenerateRock, 1);
  // Taken off the road without a new one: parked at 5000.
  p().DistanceToPass = 0;
  p().Rocks.Sprite(2).position.x = -100;
  p().ProceedRocks(dt);
  EXPECT_FALSE(p().Rocks.InUse[2]);
  EXPECT_EQ(p().Rocks.Sprite(2).position.x, 5000);
}

class Bonus : public Race {
 protected:
  // The only bonus, put right on the car: the next frame catches it. Distance brings no points
  // meanwhile (level 0), so the score shows the bonus alone.
  TBonus& OnlyBonusOnTheCar() {
    Game.Level = 0;
    p().DistanceToPass = 1e9;
    p().BonusCloud.DistToNextChain = 1e9;  // no others
    p().BonusCloud.CreateNew();
    TBonus& b = LiveBonus(0);
    b.OriginY = car().position.y;
    b.position = car().position;
    Played();
    return b;
  }
};

TEST_F(Bonus, ChainsAreSpacedByRoadDistance) {
  Start(0, false);
  const float spacing = H() / 7;
  std::vector<float> made_at;  // the distance driven when each bonus was made
  size_t seen = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    g_.Frame(kFrame);
    for (size_t i = 0; i < Bonuses(); ++i) {
      const TBonus& b = LiveBonus(i);
      if (b.Fase == 0) made_at.push_back(p().DistancePassed);  // made in this frame
    }
    seen = std::max(seen, Bonuses());
  }
  ASSERT_GT(made_at.size(), 10u);
  // 300 .. 599 px to the first chain, then the lead-in, each countdown ending in a frame of its
  // own and the bonus made in the next.
  EXPECT_GE(made_at[0], 300 + spacing);
  EXPECT_LE(made_at[0], 599 + spacing + 3 * 9.6f);
  int chains = 1;
  for (size_t k = 1; k < made_at.size(); ++k) {
    const float gap = made_at[k] - made_at[k - 1];
    if (gap < spacing + 3 * 9.6f) {
      EXPECT_GE(gap, spacing) << k;  // within a chain
    } else {
      EXPECT_GE(gap, 400 + spacing) << k;  // the next chain
      EXPECT_LE(gap, 899 + spacing + 4 * 9.6f) << k;
      ++chains;
    }
  }
  EXPECT_GT(chains, 3);
  EXPECT_LT(seen, 40u);
}

TEST_F(Bonus, HeightBandFollowsTheWholeWindow) {
  g_.host().frame_height = 37;
  Start(0, false);
  const double FH = 768 + 37;
  p().DistanceToPass = 1e9;
  float lo = 1e9, hi = -1e9;
  for (int k = 0; k < 1000; ++k) {
    p().BonusCloud.CreateNew();
    const TBonus& b = LiveBonus(Bonuses() - 1);
    lo = std::min(lo, b.OriginY);
    hi = std::max(hi, b.OriginY);
    EXPECT_EQ(b.position.y, b.OriginY);
    EXPECT_EQ(b.width, H() / 10);
    EXPECT_EQ(b.CollisionRadius, b.width / 2);
  }
  const double lowest = FH / 16 + FH / 2.05;  // largest y
  EXPECT_NEAR(hi, lowest, 0.01);
  EXPECT_NEAR(lo, lowest - (static_cast<int>(FH / 8) - 1), 0.01);
}

TEST_F(Bonus, PickupScoresOnceAndRises) {
  Start(0, false);
  TBonus& b = OnlyBonusOnTheCar();
  const int score = Game.Score;
  g_.Frame(kFrame);
  EXPECT_EQ(b.material->name, "plus50");
  EXPECT_EQ(Game.Score, score + 50);
  EXPECT_EQ(f().HudScore->text, std::to_string(Game.Score));
  EXPECT_EQ(p().BonusesCollected, 1);
  EXPECT_EQ(Played(), std::vector<std::string>{"bonus"});
  const float y = b.position.y;
  g_.Frames(5, kFrame);
  EXPECT_EQ(Game.Score, score + 50) << "still touching the car, but caught already";
  EXPECT_NEAR(b.position.y, y - 5 * H() / 4 * kFrame, 0.01) << "rises a quarter height a second";
  // Risen out of the top, it goes only when it has passed the left edge too.
  p().CurrentSpeed = 1;
  g_.Frames(250, kFrame);
  ASSERT_EQ(Bonuses(), 1u);
  EXPECT_LT(b.position.y + b.height / 2, 0);
  b.position.x = -b.width / 2;
  g_.Frame(kFrame);
  EXPECT_EQ(Bonuses(), 0u);
}

TEST_F(Bonus, EveryHundredthBringsALifeBelowThree) {
  const struct {
    int lives;
    int lives_after;
  } cases[] = {{2, 3}, {3, 3}};
  for (const auto& c : cases) {
    Start(0, false);
    Game.Lifes = c.lives;
    f().LifeIcon(3)->visible = c.lives >= 3;
    p().BonusesCollected = 99;
    OnlyBonusOnTheCar();
    const int score = Game.Score;
    g_.Frame(kFrame);
    EXPECT_EQ(p().BonusesCollected, 0);
    EXPECT_EQ(Game.Score, score + 1050);
    EXPECT_EQ(Game.Lifes, c.lives_after);
    EXPECT_TRUE(f().LifeIcon(3)->visible);
    EXPECT_EQ(Played(), (std::vector<std::string>{"bonus", "nameentered"}));
  }
}

TEST_F(Bonus, NoneMadeNearTheFinishYetTheChainCountsDown) {
  Start(0, false);
  p().DistancePassed = p().DistanceToPass - W();
  p().BonusCloud = {0, 0, 3};
  g_.Frames(3 * static_cast<int>(H() / 7 / 9.6f + 3), kFrame);
  EXPECT_EQ(p().BonusCloud.ToMake, 0);
  EXPECT_EQ(Bonuses(), 0u);
}

TEST_F(Bonus, GoneOffTheLeftEdgeOrWhenTheRaceIsLeft) {
  Start(0, false);
  p().DistanceToPass = 1e9;
  p().BonusCloud.DistToNextChain = 1e9;
  p().BonusCloud.CreateNew();
  LiveBonus(0).position.x = -30;
  g_.Frame(kFrame);
  EXPECT_EQ(Bonuses(), 0u) << "right edge past the left border";
  for (int k = 0; k < 4; ++k) p().BonusCloud.CreateNew();
  g_.Char(0x1B);
  g_.KeyDown(VK_DOWN);
  g_.Char(u'\r');
  EXPECT_EQ(Game.GameMode, _gmTitle);
  EXPECT_EQ(Bonuses(), 0u) << "left by the pause menu";
}

}  // namespace
}  // namespace race_test
