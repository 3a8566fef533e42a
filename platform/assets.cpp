#include "platform/assets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/file.h"
#include "platform/remote_file.h"

namespace platform {

namespace {

constexpr size_t kFetchesAhead = 4;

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

void Assets::StartDecoding(size_t pending_limit, Worker::Mode mode, Worker::Priority priority) {
  if (worker_.Started() || Loaded()) return;
  pending_limit_ = pending_limit;
  worker_.Start([this] { return DecodeNext(); }, 2, mode, priority);
}

void Assets::DecodeFirst(const std::vector<std::string>& names, size_t first_names, bool english) {
  // Each node's top-level group, by the index of the description's node list (in tree order,
  // so a parent comes before its children).
  const auto& nodes = description.nodes;
  std::vector<int> top(nodes.size(), -1);
  for (size_t n = 0; n < nodes.size(); ++n)
    top[n] = nodes[n].parent < 0 ? static_cast<int>(n) : top[static_cast<size_t>(nodes[n].parent)];
  std::vector<bool> placed(materials.size(), false);
  order_.clear();
  first_pictures_.clear();
  first_needs_font_ = false;
  const auto place = [&](const Material* m, bool first) {
    if (m && english && m->english) m = m->english;
    if (!m || placed[m->index]) return;
    placed[m->index] = true;
    order_.push_back(m->index);
    if (first) first_pictures_.push_back(m->index);
  };
  for (size_t g = 0; g < names.size(); ++g) {
    const bool first = g < first_names;
    place(materials.Find(names[g]), first);
    for (size_t n = 0; n < nodes.size(); ++n) {
      if (nodes[static_cast<size_t>(top[n])].name != names[g]) continue;
      if (first && nodes[n].kind == NodeKind::Text) first_needs_font_ = true;
      if (!nodes[n].material.empty()) place(materials.Find(nodes[n].material), first);
    }
  }
  font_at_ = first_pictures_.size();
  for (size_t i = 0; i < materials.size(); ++i)
    if (!placed[i]) order_.push_back(i);
}

Worker::Step Assets::DecodeNext() {
  using Step = Worker::Step;
  if (cancel_.load(std::memory_order_acquire)) {
    Finish(Stopped());
    return Step::kDone;
  }
  const auto at = [this](int line) { return description_path + ":" + std::to_string(line); };
  // The font once the first screen's pictures are in: the game measures no text before a
  // screen that shows some.
  if (!font_done_ && next_ == font_at_) {
    // The first screen's pictures are all decoded and it shows no text: a window that runs this
    // worker in slices gets its turn to make them textures and start the game before the font's
    // long step (a good part of a second in a slow page).
    if (!first_needs_font_ && !first_yielded_) {
      first_yielded_ = true;
      return Step::kYield;
    }
    font_done_ = true;
    Status status = font.Loaded() ? Status() : LoadFont();
    if (!status.ok() || cancel_.load(std::memory_order_acquire)) {
      Finish(status.ok() ? Stopped() : status);
      return Step::kDone;
    }
    return Step::kMore;
  }
  if (next_ < order_.size()) {
    // Waits while too many pixels wait to become textures.
    if (pending_limit_ != 0 && materials.PixelBytes() > pending_limit_) return Step::kIdle;
    const size_t i = order_[next_];
    // A picture still on the page's server is fetched first; the worker waits for it. The next
    // few are asked for meanwhile, so that the page's fetches overlap.
    for (size_t ahead = next_ + 1; ahead < std::min(next_ + kFetchesAhead, order_.size()); ++ahead)
      Fetch(materials.at(order_[ahead]).path);
    if (const Arrival arrival = Fetch(materials.at(i).path); arrival != Arrival::kHere) {
      if (arrival == Arrival::kComing) return Step::kIdle;
      Finish(Status::Error(at(material_lines_[i]) + ": " + materials.at(i).path +
                           ": could not be fetched"));
      return Step::kDone;
    }
    ++next_;
    Status status = materials.Decode(i, &cancel_).Prefixed(at(material_lines_[i]));
    if (!status.ok() || cancel_.load(std::memory_order_acquire)) {
      Finish(status.ok() ? Stopped() : status);
      return Step::kDone;
    }
    return Step::kMore;
  }
  Finish(Status());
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
    // (A picture the page left on its server is fetched when its turn to decode comes.)
    if (Status s = OnServer(file) ? Status() : CanOpen(file); !s) return s.Prefixed(at(m.line));
    assets->materials.Declare(m.name, file, m.transparent);
    assets->material_lines_.push_back(m.line);
  }
  // The English pictures after all the others (the Russian game's pictures keep their places),
  // each under its material's name.
  for (size_t i = 0; i < d.materials.size(); ++i) {
    const auto& m = d.materials[i];
    if (m.english_file.empty()) continue;
    const std::string file = Resolve(assets_dir, m.english_file);
    if (Status s = OnServer(file) ? Status() : CanOpen(file); !s) return s.Prefixed(at(m.line));
    assets->materials.Declare(m.name, file, m.transparent);
    assets->materials.PairEnglish(i, assets->materials.size() - 1);
    assets->material_lines_.push_back(m.line);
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
  // Unless told otherwise, the pictures decode in the description's order, and a window waits
  // for them all.
  for (size_t i = 0; i < assets->materials.size(); ++i) assets->order_.push_back(i);
  assets->first_pictures_ = assets->order_;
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
