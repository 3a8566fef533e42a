#include "platform/assets.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/file.h"

namespace platform {

namespace {

// Relative paths name files in the assets folder; an absolute one names a system file.
std::string Resolve(const std::string& folder, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : folder + "/" + path;
}

Status CanOpen(const std::string& path) {
  if (std::ifstream(PathOf(path), std::ios::binary)) return Status();
  return Status::Error(path + ": cannot open (" + std::strerror(errno) + ")");
}

}  // namespace

Assets::~Assets() { StopDecoding(); }

void Assets::StopDecoding() {
  cancel_.store(true, std::memory_order_release);
  worker_.Stop();
  // A sliced worker stopped between steps has not said so yet.
  if (worker_.Started() && !Loaded()) Finish(Stopped());
}

void Assets::WaitUntilLoaded() const {
  worker_.RunUntilIdle();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return loaded_.load(std::memory_order_acquire); });
}

void Assets::StartDecoding(size_t pending_limit, Worker::Mode mode) {
  if (worker_.Started() || Loaded()) return;
  pending_limit_ = pending_limit;
  worker_.Start([this] { return DecodeNext(); }, 2, mode);
}

Worker::Step Assets::DecodeNext() {
  using Step = Worker::Step;
  if (cancel_.load(std::memory_order_acquire)) {
    Finish(Stopped());
    return Step::kDone;
  }
  const auto at = [this](int line) { return description_path + ":" + std::to_string(line); };
  if (next_ < materials.size()) {
    // Waits while too many pixels wait to become textures.
    if (pending_limit_ != 0 && materials.PixelBytes() > pending_limit_) return Step::kIdle;
    const size_t i = next_++;
    Status status = materials.Decode(i, &cancel_).Prefixed(at(description.materials[i].line));
    if (!status.ok() || cancel_.load(std::memory_order_acquire)) {
      Finish(status.ok() ? Stopped() : status);
      return Step::kDone;
    }
    return Step::kMore;
  }
  Status status = font.Loaded() ? Status() : LoadFont();
  if (status.ok() && cancel_.load(std::memory_order_acquire)) status = Stopped();
  Finish(std::move(status));
  return Step::kDone;
}

Status Assets::LoadFont() {
  const SceneDescription::Font& f = description.font;
  Status status = font.Load(Resolve(folder_, f.path), f.pixel_height, f.first, f.last, &cancel_);
  if (!status.ok()) return status.Prefixed(description_path + ":" + std::to_string(f.line));
  return status;
}

Status Assets::Stopped() const { return Status::Error(description_path + ": loading stopped"); }

void Assets::Finish(Status status) {
  {
    std::lock_guard lock(mutex_);
    load_status_ = std::move(status);
    loaded_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

Result<std::unique_ptr<Assets>> LoadAssets(const std::string& assets_dir,
                                           const std::string& scene_file, Decode decode) {
  const std::string path = assets_dir + "/" + scene_file;
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return Status::Error(path + ": cannot open the scene description");
  // One byte past the largest description the parser takes, so a huge file is refused unread.
  std::string text(kMaxDescriptionBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return Status::Error(path + ": cannot read the scene description");

  Result<SceneDescription> parsed = ParseSceneDescription(text, path);
  if (!parsed) return parsed.status();
  auto assets = std::make_unique<Assets>();
  assets->description_path = path;
  SceneDescription& d = assets->description;
  d = std::move(*parsed);

  const auto at = [&](int line) { return path + ":" + std::to_string(line); };
  for (const auto& m : d.materials) {
    const std::string file = Resolve(assets_dir, m.file);
    if (Status s = CanOpen(file); !s) return s.Prefixed(at(m.line));
    assets->materials.Declare(m.name, file, m.transparent);
  }
  for (const auto& w : d.waves) {
    if (const Status declared =
            assets->waves.Declare(w.name, Resolve(assets_dir, w.file), w.looped);
        !declared)
      return declared.Prefixed(at(w.line));
  }
  if (Status s = CanOpen(Resolve(assets_dir, d.font.path)); !s) return s.Prefixed(at(d.font.line));
  if (!d.window.icon.empty()) {
    Result<Image> icon = LoadPng(Resolve(assets_dir, d.window.icon));
    if (!icon) return icon.status().Prefixed(at(d.window.line));
    assets->icon = std::move(*icon);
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
