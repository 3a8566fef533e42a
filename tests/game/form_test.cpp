// The main window's scene: its shape, names, first visibility, binding and first drawn frame.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "game/headless_game.h"
#include "game/my_game.h"
#include "platform/assets.h"

namespace {

using platform::Node;

// Lists direct children only, in child order. The tests compare the result with a whole vector, so
// an added, missing, renamed or reordered child fails them, while a change deeper in the tree goes
// unnoticed here.
std::vector<std::string> ChildNames(const Node* n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n->child_count(); ++i) names.push_back(n->child(i)->name());
  return names;
}

TEST(Scene, RootsInOrder) {
  HeadlessGame g(1024, 768, 1);
  EXPECT_EQ(ChildNames(g.form().GLScene1.get()),
            (std::vector<std::string>{"Camera", "BKGround", "SceneTalmoren", "SceneClouds",
                                      "SceneTitle", "SceneSelect", "ScenePlay", "SceneRecords",
                                      "SceneEnterName", "SceneAsk"}));
}

TEST(Scene, ShapeOfTheRace) {
  HeadlessGame g(1024, 768, 1);
  TForm1& f = g.form();
  EXPECT_EQ(
      ChildNames(f.ScenePlay),
      (std::vector<std::string>{"PlayGrassDummy", "PlayBackDummy", "FinishDummy", "BonusDummy",
                                "PlayRockDummy", "PlayCarDummy", "PlayForegroundDummy",
                                "DistanceDummy", "PlayHUDDummy", "CollisionDummy", "PauseDummy"}));
  EXPECT_EQ(ChildNames(f.PlayBackDummy),
            (std::vector<std::string>{"Road1", "Road2", "Domiki1", "Domiki2", "Domiki3", "Domiki4",
                                      "Domiki5", "Domiki6"}));
  EXPECT_EQ(
      ChildNames(f.PlayHUDDummy),
      (std::vector<std::string>{"Life1", "Life2", "Life3", "HudScore", "AnyKey", "LevelPassed"}));
  EXPECT_EQ(ChildNames(f.CollisionDummy),
            (std::vector<std::string>{"Coll1", "Coll2", "Coll3", "Coll4", "Coll5", "Coll6",
                                      "Coll41", "Coll51", "Coll61"}));
  EXPECT_EQ(f.BonusDummy->child_count(), 0u);
  EXPECT_EQ(f.CarBody->parent(), f.CarBodyDummy);
  EXPECT_EQ(f.Version->parent(), f.TitleFront);
  // The numbered families are found among their own group's children only.
  for (const char* rock : {"Rock1", "Rock2", "Rock3"})
    EXPECT_NE(f.PlayRockDummy->FindChild(rock), nullptr) << rock;
  // Rock1 is a grandchild of ScenePlay, through PlayRockDummy, so this fails if FindChild ever
  // starts searching below direct children.
  EXPECT_EQ(f.ScenePlay->FindChild("Rock1"), nullptr);
  EXPECT_EQ(f.PlayBackDummy->FindChild("Life1"), nullptr);
}

TEST(Scene, StoredPropertiesAndFirstVisibility) {
  HeadlessGame g(1024, 768, 1);
  TForm1& f = g.form();
  std::set<std::string> names;
  int hidden = 0;
  // A std::function, because the lambda has to call itself by name. The walk starts with the
  // children of the node it is given, so the root itself is neither named nor counted.
  std::function<void(const Node*)> walk = [&](const Node* n) {
    for (size_t i = 0; i < n->child_count(); ++i) {
      const Node* c = n->child(i);
      // The set is shared by the whole walk, so a name must be unique across the entire tree and
      // not just within its group.
      EXPECT_TRUE(names.insert(c->name()).second) << c->name() << " twice";
      // This is the node's own flag. The walk goes on into hidden nodes too, so their descendants
      // are checked as well.
      if (!c->visible) {
        ++hidden;
        EXPECT_TRUE(c == f.AnyKey || c == f.LevelPassed) << c->name();
      }
      walk(c);
    }
  };
  walk(f.GLScene1.get());
  // Each hidden node was either AnyKey or LevelPassed and the tree holds each node once, so a
  // count of two means that both are hidden.
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(f.CarBody->material, nullptr);
  EXPECT_EQ(f.Cloud1->material, nullptr);
  // An assertion rather than an expectation, since the next lines dereference the material.
  ASSERT_NE(f.Road1->material, nullptr);
  EXPECT_EQ(f.Road1->material->name, "asfalt");
  EXPECT_FALSE(f.Road1->material->transparent);
  EXPECT_EQ(f.Coll61->material->name, "texCollision");
  EXPECT_EQ(f.CarBody->width, 16);
  EXPECT_EQ(f.Version->text, "Version 1.0 April 2016");
  EXPECT_EQ(f.Version->alignment, platform::Align::Right);
  EXPECT_EQ(f.Version->layout, platform::Layout::Bottom);
  EXPECT_FLOAT_EQ(f.Version->scale_x, 0.4f);
  EXPECT_EQ(f.HudScore->text, "0");
  EXPECT_TRUE(f.LevelNum->text.empty());
  EXPECT_FLOAT_EQ(f.EnteredName->scale_y, 1.6f);
  EXPECT_EQ(f.RecordScores->alignment, platform::Align::Right);
  EXPECT_FLOAT_EQ(f.RecordScores->color.g, 127 / 255.0f);
  EXPECT_EQ(f.GLSceneViewer1.Width, 1024);
  EXPECT_EQ(f.GLSceneViewer1.Height, 768);
  EXPECT_EQ(f.GLMaterialLibrary1.size(), 59u);
  EXPECT_EQ(f.Waves.Count(), 31);
}

TEST(Scene, BindingNamesTheMissingOrDoubledNode) {
  const platform::Assets& real = HeadlessGame::SharedAssets();
  platform::HeadlessHost host(1024, 768, 1024, 768);
  const struct {
    std::function<void(platform::SceneDescription&)> damage;
    const char* expected;
  } cases[] = {
      {[](auto& d) {
         for (auto& n : d.nodes)
           if (n.name == "HudScore") n.name = "HudScores";
       },
       "assets/scene.txt: scene node 'HudScore' is missing"},
      {[](auto& d) {
         // The renaming leaves Coll51 doubled and Coll61 missing at once. The expected message
         // names the double, so that has to be reported ahead of the missing node.
         for (auto& n : d.nodes)
           if (n.name == "Coll61") n.name = "Coll51";
       },
       "assets/scene.txt: scene node 'Coll51' is declared twice"},
      {[](auto& d) {
         for (auto& n : d.nodes)
           if (n.name == "CarBody") n.kind = platform::NodeKind::Text;
       },
       "assets/scene.txt: scene node 'CarBody' is of the wrong kind"},
  };
  for (const auto& c : cases) {
    platform::Assets damaged;
    damaged.description_path = "assets/scene.txt";
    // A copy for each case, so the damage reaches neither the shared assets nor the next case.
    damaged.description = real.description;
    c.damage(damaged.description);
    std::string error;
    EXPECT_EQ(TForm1::Create(host, damaged, nullptr, &error), nullptr);
    EXPECT_EQ(error, c.expected);
  }
}

TEST(Scene, SkyTilesCoverTheViewerWithASpareColumnAndRow) {
  const struct {
    // Each count is the whole number of 256-pixel tiles that fit, plus two: 1366 / 256 gives 5, so
    // 7 columns, and 1080 / 256 gives 4, so 6 rows.
    int width, height, columns, rows;
  } cases[] = {{1024, 768, 6, 5}, {1366, 768, 7, 5}, {1920, 1080, 9, 6}, {256, 256, 3, 3}};
  for (const auto& c : cases) {
    HeadlessGame g(c.width, c.height, 1);
    g.Frames(6, 0.016);
    const platform::Group* sky = g.form().BKGround;
    ASSERT_EQ(sky->child_count(), static_cast<size_t>(c.columns * c.rows)) << c.width;
    // Rows run fastest: tile n sits in column n / rows, row n % rows.
    for (size_t n = 0; n < sky->child_count(); ++n) {
      const auto* tile = static_cast<const platform::Sprite*>(sky->child(n));
      EXPECT_EQ(tile->name(), "back" + std::to_string(n));
      EXPECT_EQ(tile->material->name, "bk");
      // Positions are tile centres, and n / c.rows must stay an integer division. With 5 rows,
      // tile 7 is in column 1, row 2, so its centre is at 384, 640.
      EXPECT_FLOAT_EQ(tile->position.x, static_cast<float>(n / c.rows) * 256 + 128);
      EXPECT_FLOAT_EQ(tile->position.y, static_cast<float>(n % c.rows) * 256 + 128);
      EXPECT_FLOAT_EQ(tile->width, 256);
    }
  }
}

TEST(Scene, FirstFramesDrawSomething) {
  HeadlessGame g(640, 480, 1);
  g.Frames(6, 0.016);
  const std::vector<uint8_t> pixels = g.Render();
  ASSERT_EQ(pixels.size(), 640u * 480 * 4);
  std::set<uint32_t> colours;
  // Looks at every 97th pixel. As 97 does not divide the row length of 640, the samples shift
  // sideways from row to row instead of staying in the same columns. The fourth byte is left out,
  // so pixels that differ only in alpha count as one colour.
  for (size_t i = 0; i < pixels.size(); i += 4 * 97)
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 20u) << "a rendered frame shows pictures, not one flat colour";
}

}  // namespace
