// What a scripted run prints of a running game beyond its state: nodes, and the clips played
// and sounding.
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "app/printable.h"
#include "core/form.h"
#include "platform/audio/wave_list.h"
#include "platform/material_library.h"
#include "platform/scene.h"

namespace brumvik {

namespace printable {

namespace {

std::string Flag(bool value) { return value ? "1" : "0"; }

// Searches depth first, a node before its children, so of several nodes with one name the first in
// that order wins. An empty name finds nothing.
const platform::Node* FindNode(const platform::Node& node, std::string_view name) {
  if (!name.empty() && node.name() == name) return &node;  // the root has no name
  for (size_t i = 0; i < node.child_count(); ++i)
    if (const platform::Node* found = FindNode(*node.child(i), name)) return found;
  return nullptr;
}

// A picture by its material's name; an English one as en/NAME.
std::string PictureName(const platform::MaterialLibrary& library, const platform::Material* m) {
  if (m == nullptr) return "none";
  // Materials are told apart by address, not by name: if the library's Find gives another object
  // for the same name, or none, the picture gets the en/ prefix.
  return (library.Find(m->name) == m ? "" : "en/") + m->name;
}

std::string NodeLine(const platform::MaterialLibrary& library, const platform::Node& node) {
  std::string line =
      node.name() + " shown=" + Flag(node.IsShown()) + " visible=" + Flag(node.visible);
  const auto x_y = [&] {
    line += " x=" + Number(node.position.x) + " y=" + Number(node.position.y);
  };
  // The kind decides which static_cast is valid. Nodes of other kinds end after the two flags,
  // without a position.
  if (node.kind() == platform::NodeKind::Sprite) {
    const auto& s = static_cast<const platform::Sprite&>(node);
    x_y();
    line += " width=" + Number(s.width) + " height=" + Number(s.height) +
            " rotation=" + Number(s.rotation) +
            " material=" + PictureName(library, s.material);
  } else if (node.kind() == platform::NodeKind::Text) {
    x_y();
    line += " text=" + Quote(static_cast<const platform::Text&>(node).text);
  }
  return line;
}

// The clip names joined by commas.
template <class Clips>
std::string ClipList(const platform::WaveList& waves, const Clips& clips) {
  // A clip that occurs twice is listed twice, and no clips give an empty text, so the line is then
  // just "played=" or "music=".
  std::string list;
  for (const int clip : clips) {
    if (!list.empty()) list += ',';
    list += waves.Name(clip);
  }
  return list;
}

}  // namespace

// The order of the tests settles clashes: a node that shares its name with "played", "music" or a
// state path cannot be reached by that name.
std::optional<std::string> Print(HeadlessGame& game, std::string_view name) {
  const platform::WaveList& waves = game.form().Waves;
  if (name == "played") {
    return "played=" + ClipList(waves, game.TakePlayed());
  }
  if (name == "music") {
    std::vector<int> sounding;
    // Music means looped clips with at least one sounding instance, listed by clip number and not
    // by when they started.
    for (int clip = 0; clip < waves.Count(); ++clip)
      if (waves.Looped(clip) && game.sound().SoundingInstances(clip) > 0) sounding.push_back(clip);
    return "music=" + ClipList(waves, sounding);
  }
  if (std::optional<std::string> state = PrintState(name)) return state;
  if (const platform::Node* node = FindNode(*game.form().GLScene1, name)) {
    return NodeLine(game.form().GLMaterialLibrary1, *node);
  }
  return std::nullopt;
}

}  // namespace printable

}  // namespace brumvik
