#include "platform/assets.h"

#include <fstream>
#include <sstream>

namespace platform {

std::unique_ptr<Assets> LoadAssets(const std::string& assets_dir, const std::string& scene_file,
                                   std::string* error) {
  const std::string path = assets_dir + "/" + scene_file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot open the scene description";
    return nullptr;
  }
  std::stringstream text;
  text << in.rdbuf();

  auto assets = std::make_unique<Assets>();
  assets->description_path = path;
  SceneDescription& d = assets->description;
  if (!ParseSceneDescription(text.str(), path, &d, error)) return nullptr;

  const auto at = [&](int line) { return path + ":" + std::to_string(line) + ": "; };
  for (const auto& m : d.materials) {
    std::string why;
    if (!assets->materials.Add(m.name, assets_dir + "/" + m.file, m.transparent, &why)) {
      *error = at(m.line) + why;
      return nullptr;
    }
  }
  for (const auto& w : d.waves) {
    std::string why;
    if (!assets->waves.Load(w.name, assets_dir + "/" + w.file, w.looped, &why)) {
      *error = at(w.line) + why;
      return nullptr;
    }
  }
  if (!assets->font.Load(d.font.path, d.font.pixel_height, d.font.first, d.font.last, error)) {
    return nullptr;
  }
  if (!d.window.icon.empty() && !LoadPng(assets_dir + "/" + d.window.icon, &assets->icon, error)) {
    return nullptr;
  }
  return assets;
}

std::unique_ptr<Group> BuildTree(const Assets& assets) {
  auto root = std::make_unique<Group>("");
  std::vector<Node*> made;
  made.reserve(assets.description.nodes.size());
  for (const auto& entry : assets.description.nodes) {
    std::unique_ptr<Node> node;
    switch (entry.kind) {
      case NodeKind::Group:
        node = std::make_unique<Group>(entry.name);
        break;
      case NodeKind::Sprite: {
        auto s = std::make_unique<Sprite>(entry.name);
        if (!entry.material.empty()) s->material = assets.materials.Find(entry.material);
        node = std::move(s);
        break;
      }
      case NodeKind::Text: {
        auto t = std::make_unique<Text>(entry.name);
        t->text = entry.text;
        t->scale_x = entry.scale_x;
        t->scale_y = entry.scale_y;
        t->alignment = entry.alignment;
        t->layout = entry.layout;
        t->color = entry.color;
        node = std::move(t);
        break;
      }
    }
    node->visible = entry.visible;
    Node* parent = entry.parent < 0 ? root.get() : made[entry.parent];
    made.push_back(node.get());
    parent->AddChild(std::move(node));
  }
  return root;
}

}  // namespace platform
