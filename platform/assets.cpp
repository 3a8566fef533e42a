#include "platform/assets.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Relative paths name files in the assets folder; an absolute one names a system file.
std::string Resolve(const std::string& folder, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : folder + "/" + path;
}

bool CanOpen(const std::string& path, std::string* error) {
  if (std::ifstream(path, std::ios::binary)) return true;
  *error = path + ": cannot open (" + std::strerror(errno) + ")";
  return false;
}

}  // namespace

Assets::~Assets() {
  {
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  if (worker_.joinable()) worker_.join();
}

void Assets::WaitUntilLoaded() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return loaded_.load(std::memory_order_acquire); });
}

void Assets::StartDecoding(size_t pending_limit) {
  if (worker_.joinable() || Loaded()) return;
  pending_limit_ = pending_limit;
  worker_ = std::thread([this] { DecodePictures(); });
}

void Assets::DecodePictures() {
  const std::string& folder = folder_;
  const auto at = [&](int line) { return description_path + ":" + std::to_string(line) + ": "; };
  std::string error;
  for (size_t i = 0; i < materials.size() && error.empty(); ++i) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (cancel_) return;
      }
      if (pending_limit_ == 0 || materials.PixelBytes() <= pending_limit_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string why;
    if (!materials.Decode(i, &why)) error = at(description.materials[i].line) + why;
  }
  const SceneDescription::Font& f = description.font;
  if (error.empty() &&
      !font.Load(Resolve(folder, f.path), f.pixel_height, f.first, f.last, &error)) {
    error = description_path + ": " + error;
  }
  {
    std::lock_guard lock(mutex_);
    load_error_ = std::move(error);
    loaded_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

std::unique_ptr<Assets> LoadAssets(const std::string& assets_dir, const std::string& scene_file,
                                   std::string* error, Decode decode) {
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
    const std::string file = Resolve(assets_dir, m.file);
    std::string why;
    if (!CanOpen(file, &why)) {
      *error = at(m.line) + why;
      return nullptr;
    }
    assets->materials.Declare(m.name, file, m.transparent);
  }
  for (const auto& w : d.waves) {
    if (const Status s = assets->waves.Declare(w.name, Resolve(assets_dir, w.file), w.looped); !s) {
      *error = at(w.line) + s.message();
      return nullptr;
    }
  }
  if (std::string why; !CanOpen(Resolve(assets_dir, d.font.path), &why)) {
    *error = path + ": " + why;
    return nullptr;
  }
  if (!d.window.icon.empty() &&
      !LoadPng(Resolve(assets_dir, d.window.icon), &assets->icon, error)) {
    return nullptr;
  }
  assets->folder_ = assets_dir;
  assets->loaded_.store(false, std::memory_order_relaxed);
  if (decode == Decode::kNow) assets->StartDecoding();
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
