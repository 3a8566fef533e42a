/*
 * Builds the main window object and ties the game's named fields to the loaded scene. Create
 * constructs the form, and Bind then fills every node and picture field by name, stopping at the
 * first failure, before it hands the numbered sprites to the race's pools in the global Game. The
 * destructor takes them back from the pools. ApplyLanguage later swaps the pictures in those same
 * fields and on the sprites of the tree, so it needs a form that has been bound.
 */
#include "core/form.h"

#include <map>

#include "core/my_game.h"
#include "core/settings.h"
#include "platform/assets.h"
#include "platform/host.h"
#include "platform/material_library.h"

namespace brumvik {

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::Host& window, const platform::Assets& assets, platform::WavePlayer* sound)
    : Window(window),
      GLScene1(platform::BuildTree(assets)),
      GLSceneViewer1{assets.description.window.width, assets.description.window.height, false},
      GLMaterialLibrary1(assets.materials),
      WinFont(assets.font),
      Waves(assets.waves),
      DXSound1(sound) {}

platform::Result<std::unique_ptr<TForm1>> TForm1::Create(platform::Host& window,
                                                         const platform::Assets& assets,
                                                         platform::WavePlayer* sound) {
  std::unique_ptr<TForm1> form(new TForm1(window, assets, sound));
  // A form that fails to bind is destroyed on return without ever becoming Form1, so a form made
  // earlier stays the current one.
  if (platform::Status bound = form->Bind(); !bound)
    return assets.description_path.empty() ? bound : bound.Prefixed(assets.description_path);
  Form1 = form.get();
  return form;
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  // The race's pools hold this scene's sprites: they let go of them with it.
  TPlayObject& p = Game.PlayObject;
  // Bind gives all three pools their sprites together, so the bonus group tells whose scene they
  // hold. If a newer form has bound them since, they are left alone. The null test covers a form
  // whose binding failed before BonusDummy was found.
  if (BonusDummy && p.Bonuses.Group() == BonusDummy) {
    p.Rocks.Unbind();
    p.Domiki.Unbind();
    p.Bonuses.Unbind();
  }
}

bool TForm1::Active() const { return Window.IsActive(); }

int TForm1::Height() const { return Window.OuterHeight(); }

void TForm1::Close() { Window.Close(); }

namespace {

// Gathers all descendants of the node, but not the node itself. A multimap keeps nodes that share
// a name, which is how BindOne can tell a doubled name from a missing one.
void Collect(platform::Node* node, std::multimap<std::string_view, platform::Node*>* all) {
  for (size_t i = 0; i < node->child_count(); ++i) {
    platform::Node* c = node->child(i);
    all->emplace(c->name(), c);
    Collect(c, all);
  }
}

template <class T>
platform::Status BindOne(const std::multimap<std::string_view, platform::Node*>& all,
                         const char* name, platform::NodeKind kind, T** field) {
  using platform::Status;
  const auto count = all.count(name);
  if (count != 1)
    return Status::Error(std::string("scene node '") + name +
                         (count ? "' is declared twice" : "' is missing"));
  platform::Node* node = all.find(name)->second;
  // The cast below checks nothing at run time, so the kind has to be proved here first.
  if (node->kind() != kind)
    return Status::Error(std::string("scene node '") + name + "' is of the wrong kind");
  *field = static_cast<T*>(node);
  return {};
}

// Sprites named prefix1, prefix2, ... among the direct children of a group.
template <size_t N>
platform::Status BindFamily(const platform::Group& group, const char* prefix,
                            platform::Sprite* (&sprites)[N]) {
  for (size_t i = 0; i < N; ++i) {
    const std::string name = prefix + std::to_string(i + 1);
    platform::Node* node = group.FindChild(name);
    if (!node || node->kind() != platform::NodeKind::Sprite)
      return platform::Status::Error("scene node '" + name + "' is not a sprite under '" +
                                     group.name() + "'");
    sprites[i] = static_cast<platform::Sprite*>(node);
  }
  return {};
}

}  // namespace

// The order matters: the group fields must be filled before BindFamily looks under PlayRockDummy,
// PlayBackDummy and PlayHUDDummy. The macros turn each listed name into both the text searched for
// and the field assigned, so renaming a field means renaming its scene node too.
platform::Status TForm1::Bind() {
  std::multimap<std::string_view, platform::Node*> all;
  Collect(GLScene1.get(), &all);
  using platform::NodeKind;
#define FORM1_BIND(name, kind) \
  if (auto bound = BindOne(all, #name, kind, &name); !bound) return bound;
#define FORM1_GROUP(name) FORM1_BIND(name, NodeKind::Group)
#define FORM1_SPRITE(name) FORM1_BIND(name, NodeKind::Sprite)
#define FORM1_TEXT(name) FORM1_BIND(name, NodeKind::Text)
  FORM1_GROUPS(FORM1_GROUP)
  FORM1_SPRITES(FORM1_SPRITE)
  FORM1_TEXTS(FORM1_TEXT)
#undef FORM1_GROUP
#undef FORM1_SPRITE
#undef FORM1_TEXT
#undef FORM1_BIND
  platform::Sprite* rocks[3] = {};
  platform::Sprite* domiki[6] = {};
  if (auto bound = BindFamily(*PlayRockDummy, "Rock", rocks); !bound) return bound;
  if (auto bound = BindFamily(*PlayBackDummy, "Domiki", domiki); !bound) return bound;
  if (auto bound = BindFamily(*PlayHUDDummy, "Life", lives_); !bound) return bound;
#define FORM1_MATERIAL(name)             \
  name = GLMaterialLibrary1.Find(#name); \
  if (!name) return platform::Status::Error("material '" #name "' is missing");
  FORM1_MATERIALS(FORM1_MATERIAL)
#undef FORM1_MATERIAL
  if (auto bound = BindWaves(); !bound) return bound;
  // The race's pools take their sprites from this scene, never an earlier one.
  TPlayObject& p = Game.PlayObject;
  // Nothing after this point can fail, so a form that does not bind never replaces the sprites the
  // pools already hold.
  p.Rocks.Bind(rocks);
  p.Domiki.Bind(domiki);
  p.Bonuses.Bind(BonusDummy);
  return {};
}

void TForm1::FormCreate() { Randomize(); }

namespace {

// The picture of the material named as `m` in the language: its English one where it has one.
const platform::Material* InLanguage(const platform::MaterialLibrary& library,
                                     const platform::Material* m, bool english) {
  if (m == nullptr) return nullptr;
  // Looking up by name instead of using m itself lets a switch go both ways: a sprite now showing
  // the English picture finds the library's entry again, provided both carry the same name. The
  // entry must exist, as the next line reads it unchecked.
  const platform::Material* russian = library.Find(m->name);
  return english && russian->english ? russian->english : russian;
}

void ShowLanguage(const platform::MaterialLibrary& library, platform::Node& node, bool english) {
  if (node.kind() == platform::NodeKind::Sprite) {
    auto& sprite = static_cast<platform::Sprite&>(node);
    sprite.material = InLanguage(library, sprite.material, english);
  }
  for (size_t i = 0; i < node.child_count(); ++i) ShowLanguage(library, *node.child(i), english);
}

}  // namespace

void TForm1::ApplySettings() {
  ApplyVolumes();
  ApplyLanguage();
}

// The fields and the tree both need the change. The tree holds what the sprites show now, while
// the fields are what the game puts on sprites later; with only the tree changed, the next picture
// chosen would be in the old language.
void TForm1::ApplyLanguage() {
  const bool english = PlayerSettings.language == Language::kEnglish;
#define FORM1_FIELD(name) name = InLanguage(GLMaterialLibrary1, name, english);
  FORM1_MATERIALS(FORM1_FIELD)
#undef FORM1_FIELD
  ShowLanguage(GLMaterialLibrary1, *GLScene1, english);
}

}  // namespace brumvik
