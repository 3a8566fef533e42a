/*
 * Builds the game's form around a scene tree made from the loaded assets and ties its typed fields
 * to the tree's nodes by name. Creation constructs first and binds second, and the global pointer
 * is set only once every binding has succeeded. The bound fields are plain pointers into the tree
 * that the form holds, so they must not be used after it is gone.
 */
#include "game/form.h"

#include <map>

#include "game/my_game.h"
#include "platform/assets.h"
#include "platform/host.h"
#include "race/bonuses.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(platform::Host& window, const platform::Assets& assets, platform::WavePlayer* sound)
    : Window(window),
      GLScene1(platform::BuildTree(assets)),
      GLSceneViewer1{assets.description.window.width, assets.description.window.height, false},
      GLMaterialLibrary1(assets.materials),
      WinFont(assets.font),
      Waves(assets.waves),
      DXSound1(sound) {}

std::unique_ptr<TForm1> TForm1::Create(platform::Host& window, const platform::Assets& assets,
                                       platform::WavePlayer* sound, std::string* error) {
  // When binding fails, this half-bound form is destroyed on return and Form1 keeps its earlier
  // value.
  std::unique_ptr<TForm1> form(new TForm1(window, assets, sound));
  if (!form->Bind(error)) {
    if (!assets.description_path.empty()) *error = assets.description_path + ": " + *error;
    return nullptr;
  }
  Form1 = form.get();
  return form;
}

TForm1::~TForm1() {
  // If a second form was created while this one lived, Form1 already points to that one and must
  // stay.
  if (Form1 == this) Form1 = nullptr;
}

bool TForm1::Active() const { return Window.IsActive(); }

int TForm1::Height() const { return Window.OuterHeight(); }

void TForm1::Close() { Window.Close(); }

namespace {

// Walks depth first and leaves out the starting node itself. The keys are views, so node names
// must not change while the map is in use.
void Collect(platform::Node* node, std::multimap<std::string_view, platform::Node*>* all) {
  for (size_t i = 0; i < node->child_count(); ++i) {
    platform::Node* c = node->child(i);
    all->emplace(c->name(), c);
    Collect(c, all);
  }
}

template <class T>
bool BindOne(const std::multimap<std::string_view, platform::Node*>& all, const char* name,
             platform::NodeKind kind, T** field, std::string* error) {
  const auto count = all.count(name);
  // A multimap keeps duplicates, so an ambiguous name is refused here instead of one node being
  // picked silently.
  if (count != 1) {
    *error = std::string("scene node '") + name + (count ? "' is declared twice" : "' is missing");
    return false;
  }
  platform::Node* node = all.find(name)->second;
  // The static_cast below checks nothing, so kind must match T.
  if (node->kind() != kind) {
    *error = std::string("scene node '") + name + "' is of the wrong kind";
    return false;
  }
  *field = static_cast<T*>(node);
  return true;
}

// Sprites named prefix1, prefix2, ... among the direct children of a group.
template <size_t N>
bool BindFamily(const platform::Group& group, const char* prefix, platform::Sprite* (&sprites)[N],
                std::string* error) {
  for (size_t i = 0; i < N; ++i) {
    // Names count from 1 and the array from 0: Rock1 goes to sprites[0].
    const std::string name = prefix + std::to_string(i + 1);
    platform::Node* node = group.FindChild(name);
    if (!node || node->kind() != platform::NodeKind::Sprite) {
      *error = "scene node '" + name + "' is not a sprite under '" + group.name() + "'";
      return false;
    }
    sprites[i] = static_cast<platform::Sprite*>(node);
  }
  return true;
}

}  // namespace

bool TForm1::Bind(std::string* error) {
  std::multimap<std::string_view, platform::Node*> all;
  Collect(GLScene1.get(), &all);
  using platform::NodeKind;
// The member's own name is the node name looked up, so renaming a field means renaming its scene
// node too.
#define FORM1_BIND(name, kind) \
  if (!BindOne(all, #name, kind, &name, error)) return false;
#define FORM1_GROUP(name) FORM1_BIND(name, NodeKind::Group)
#define FORM1_SPRITE(name) FORM1_BIND(name, NodeKind::Sprite)
#define FORM1_TEXT(name) FORM1_BIND(name, NodeKind::Text)
  // Groups come before the families below, which search through the bound group pointers.
  FORM1_GROUPS(FORM1_GROUP)
  FORM1_SPRITES(FORM1_SPRITE)
  FORM1_TEXTS(FORM1_TEXT)
#undef FORM1_GROUP
#undef FORM1_SPRITE
#undef FORM1_TEXT
#undef FORM1_BIND
  if (!BindFamily(*PlayRockDummy, "Rock", rocks_, error) ||
      !BindFamily(*PlayBackDummy, "Domiki", domiki_, error) ||
      !BindFamily(*PlayHUDDummy, "Life", lives_, error))
    return false;
  return true;
}

void TForm1::FormCreate() { Randomize(); }
