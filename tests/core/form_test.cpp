// The main window's scene: binding, the numbered families, names, first visibility, the
// catalogue it draws from, the sky and the first drawn frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "build_paths.h"
#include "core/my_game.h"
#include "platform/assets.h"
#include "platform/material_library.h"
#include "tests/assets/catalogue_tsv.h"

using namespace brumvik;

namespace {

using platform::Node;

const std::string kAssets = build::kAssetsDir;

// Every node below n, depth first.
void Walk(const Node* n, const std::function<void(const Node*)>& visit) {
  for (size_t i = 0; i < n->child_count(); ++i) {
    visit(n->child(i));
    Walk(n->child(i), visit);
  }
}

// Every field the game addresses is bound to the node of that name and of that field's kind;
// the description's order and shape are free otherwise.
TEST(FormScene, EveryBoundFieldIsItsNamedNodeOfItsKind) {
  platform::HeadlessHost host(1024, 768, 1024, 768);
  auto created = TForm1::Create(host, HeadlessGame::SharedAssets(), nullptr);
  ASSERT_TRUE(created) << created.message();
  const std::unique_ptr<TForm1> form = std::move(*created);
  using platform::NodeKind;
#define EXPECT_BOUND(field, expected_kind)   \
  ASSERT_NE(form->field, nullptr) << #field; \
  EXPECT_EQ(form->field->name(), #field);    \
  EXPECT_EQ(form->field->kind(), expected_kind) << #field;
#define EXPECT_GROUP(field) EXPECT_BOUND(field, NodeKind::Group)
#define EXPECT_SPRITE(field) EXPECT_BOUND(field, NodeKind::Sprite)
#define EXPECT_TEXT(field) EXPECT_BOUND(field, NodeKind::Text)
  FORM1_GROUPS(EXPECT_GROUP)
  FORM1_SPRITES(EXPECT_SPRITE)
  FORM1_TEXTS(EXPECT_TEXT)
#undef EXPECT_GROUP
#undef EXPECT_SPRITE
#undef EXPECT_TEXT
#undef EXPECT_BOUND
  const platform::MaterialLibrary& pictures = HeadlessGame::SharedAssets().materials;
#define EXPECT_MATERIAL(field)               \
  ASSERT_NE(form->field, nullptr) << #field; \
  EXPECT_EQ(form->field, pictures.Find(#field));
  FORM1_MATERIALS(EXPECT_MATERIAL)
#undef EXPECT_MATERIAL
}

// The game finds the numbered families by name among their own group's children only (a rock
// it moves must be the one the rock group draws), so each member sits directly below it.
TEST(FormScene, NumberedFamiliesAreDirectChildrenOfTheirGroup) {
  HeadlessGame g(1024, 768, 1);
  TForm1& f = g.form();
  const struct {
    platform::Group* group;
    const char* prefix;
    int count;
  } cases[] = {
      {f.PlayRockDummy, "Rock", 3},
      {f.PlayBackDummy, "Domiki", 6},
      {f.PlayHUDDummy, "Life", 3},
  };
  for (const auto& c : cases) {
    for (int i = 1; i <= c.count; ++i) {
      const std::string name = c.prefix + std::to_string(i);
      const Node* n = c.group->FindChild(name);
      ASSERT_NE(n, nullptr) << name << " under " << c.group->name();
      EXPECT_EQ(n->parent(), c.group) << name;
      EXPECT_EQ(n->kind(), platform::NodeKind::Sprite) << name;
    }
  }
}

// The race's pools hold this scene's own sprites from the moment the form is bound and let go
// of them with it, so a new game never reaches into the scene of the one before.
TEST(FormScene, TheRacePoolsHoldThisScenesSpritesAndLetGoWithIt) {
  const TPlayObject& p = Game.PlayObject;
  for (int game = 0; game < 2; ++game) {
    {
      HeadlessGame g(1024, 768, 1);
      TForm1& f = g.form();
      for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(&p.Rocks.Sprite(i), f.PlayRockDummy->FindChild("Rock" + std::to_string(i)));
      for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(&p.Domiki.Sprite(i), f.PlayBackDummy->FindChild("Domiki" + std::to_string(i)));
      EXPECT_EQ(p.Bonuses.Group(), f.BonusDummy);
      EXPECT_TRUE(p.Bonuses.Live().empty()) << game;
      // A race with a bonus on the road when the game ends.
      g.Frames(6, 0.016);
      Game.SetScene(f.ScenePlay);
      Game.PlayObject.BonusCloud.CreateNew();
      ASSERT_EQ(p.Bonuses.Live().size(), 1u);
      EXPECT_EQ(p.Bonuses.Live()[0]->parent(), f.BonusDummy);
    }
    EXPECT_EQ(p.Rocks.Find(1), nullptr);
    EXPECT_EQ(p.Domiki.Find(6), nullptr);
    EXPECT_EQ(p.Bonuses.Group(), nullptr);
    EXPECT_TRUE(p.Bonuses.Live().empty());
  }
}

TEST(FormScene, NamesAreUniqueAndOnlyTheHudPromptsStartHidden) {
  HeadlessGame g(1024, 768, 1);
  TForm1& f = g.form();
  std::set<std::string> names;
  std::set<std::string> hidden;
  Walk(f.GLScene1.get(), [&](const Node* n) {
    EXPECT_FALSE(n->name().empty());
    EXPECT_TRUE(names.insert(n->name()).second) << n->name() << " twice";
    if (!n->visible) hidden.insert(n->name());
  });
  EXPECT_EQ(hidden, (std::set<std::string>{f.AnyKey->name(), f.LevelPassed->name()}));
}

// The window's pictures and sounds are exactly the catalogue the artists keep, and every
// sprite that starts with a picture draws one of them.
TEST(FormScene, MaterialsAndWavesAreTheCatalogue) {
  std::vector<catalogue::Picture> pictures;
  std::vector<catalogue::Clip> clips;
  std::string error;
  ASSERT_TRUE(catalogue::ReadPictures(kAssets, &pictures, &error)) << error;
  ASSERT_TRUE(catalogue::ReadClips(kAssets, &clips, &error)) << error;

  HeadlessGame g(1024, 768, 1);
  TForm1& f = g.form();
  std::vector<std::string> loaded, listed;
  // An English picture goes by its material's name, after the Russian one Find gives.
  for (size_t i = 0; i < f.GLMaterialLibrary1.size(); ++i) {
    const platform::Material& m = f.GLMaterialLibrary1.at(i);
    loaded.push_back((f.GLMaterialLibrary1.Find(m.name) == &m ? "" : "en/") + m.name);
  }
  for (const auto& p : pictures) listed.push_back(p.name);
  EXPECT_EQ(loaded, listed);

  loaded.clear();
  listed.clear();
  for (int i = 0; i < f.Waves.Count(); ++i)
    loaded.push_back(f.Waves.Name(i) + (f.Waves.Looped(i) ? " loop" : " once"));
  for (const auto& c : clips) listed.push_back(c.name + (c.looped ? " loop" : " once"));
  EXPECT_EQ(loaded, listed);

  int textured = 0;
  Walk(f.GLScene1.get(), [&](const Node* n) {
    if (n->kind() != platform::NodeKind::Sprite) return;
    const auto* sprite = static_cast<const platform::Sprite*>(n);
    if (!sprite->material) return;
    ++textured;
    EXPECT_EQ(f.GLMaterialLibrary1.Find(sprite->material->name), sprite->material) << n->name();
  });
  EXPECT_GT(textured, 0);
}

TEST(FormScene, BindingNamesTheMissingOrDoubledNode) {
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
         for (auto& n : d.nodes)
           if (n.name == "Coll61") n.name = "Coll51";
       },
       "assets/scene.txt: scene node 'Coll51' is declared twice"},
      {[](auto& d) {
         for (auto& n : d.nodes)
           if (n.name == "CarBody") n.kind = platform::NodeKind::Text;
       },
       "assets/scene.txt: scene node 'CarBody' is of the wrong kind"},
      {[](auto& d) {
         for (auto& n : d.nodes)
           if (n.name == "Domiki3") n.name = "Domiki7";
       },
       "assets/scene.txt: scene node 'Domiki3' is not a sprite under 'PlayBackDummy'"},
  };
  ResetGlobals();
  for (const auto& c : cases) {
    platform::Assets damaged;
    damaged.description_path = "assets/scene.txt";
    damaged.description = real.description;
    c.damage(damaged.description);
    const auto created = TForm1::Create(host, damaged, nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(created.message(), c.expected);
    // The rocks were found before the roadside failed, yet nothing is handed to the race.
    EXPECT_EQ(Game.PlayObject.Rocks.Find(1), nullptr) << c.expected;
  }
}

// The real description less one picture or one clip, with the pictures and clips it still names
// declared (never decoded: binding only looks names up).
std::unique_ptr<platform::Assets> DescriptionWithout(const std::string& material,
                                                     const std::string& wave) {
  auto assets = std::make_unique<platform::Assets>();
  assets->description_path = "assets/scene.txt";
  assets->description = HeadlessGame::SharedAssets().description;
  std::erase_if(assets->description.materials, [&](const auto& m) { return m.name == material; });
  std::erase_if(assets->description.waves, [&](const auto& w) { return w.name == wave; });
  for (const auto& m : assets->description.materials)
    assets->materials.Declare(m.name, m.file, m.transparent);
  for (const auto& w : assets->description.waves) {
    const platform::Status declared = assets->waves.Declare(w.name, w.file, w.looped);
    EXPECT_TRUE(declared) << declared.message();
  }
  return assets;
}

TEST(FormScene, TheWholeDescriptionDeclaredAgainBinds) {
  platform::HeadlessHost host(1024, 768, 1024, 768);
  const auto assets = DescriptionWithout("", "");
  const auto created = TForm1::Create(host, *assets, nullptr);
  EXPECT_TRUE(created) << created.message();
}

// Every picture the game puts on sprites itself is found when the window is made: without it
// the game does not start, and says which one.
TEST(FormScene, BindingNamesEveryMissingPicture) {
  platform::HeadlessHost host(1024, 768, 1024, 768);
  for (const char* name : {
#define NAME(field) #field,
           FORM1_MATERIALS(NAME)
#undef NAME
       }) {
    const auto assets = DescriptionWithout(name, "");
    const auto created = TForm1::Create(host, *assets, nullptr);
    EXPECT_FALSE(created) << name;
    EXPECT_EQ(created.message(),
              "assets/scene.txt: material '" + std::string(name) + "' is missing");
  }
}

// So is every clip a sound request can play: a single effect, a variant of one, an effect
// named unlike its clip and music; without a sound device too.
TEST(FormScene, BindingNamesTheMissingClip) {
  platform::HeadlessHost host(1024, 768, 1024, 768);
  for (const char* clip :
       {"beep1", "enter1", "enter5", "jump4", "pausesound", "levelpass", "menu", "gameoverMusic"}) {
    const auto assets = DescriptionWithout("", clip);
    const auto created = TForm1::Create(host, *assets, nullptr);
    EXPECT_FALSE(created) << clip;
    EXPECT_EQ(created.message(), "assets/scene.txt: Wave '" + std::string(clip) + "' not found");
  }
}

TEST(FormScene, SkyTilesCoverTheViewerWithASpareColumnAndRow) {
  const struct {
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
      EXPECT_FLOAT_EQ(tile->position.x, static_cast<float>(n / c.rows) * 256 + 128);
      EXPECT_FLOAT_EQ(tile->position.y, static_cast<float>(n % c.rows) * 256 + 128);
      EXPECT_FLOAT_EQ(tile->width, 256);
    }
  }
}

TEST(FormScene, FirstFramesDrawSomething) {
  HeadlessGame g(640, 480, 1);
  g.Frames(6, 0.016);
  const std::vector<uint8_t> pixels = g.Render();
  ASSERT_EQ(pixels.size(), 640u * 480 * 4);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < pixels.size(); i += 4 * 97)
    colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
  EXPECT_GT(colours.size(), 20u) << "a rendered frame shows pictures, not one flat colour";
}

}  // namespace
