/*
 * Builds a complete game on an in-memory host and lets the caller drive it. Events and frames pass
 * from the host through the recorder to the application, which works on the form and the game's
 * globals; the scene is then drawn on a canvas and the sound mixed up to the application's clock.
 * Since the globals are shared by the whole process, constructing another game resets them under a
 * game still in use.
 */
#include "app/headless_game.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/my_game.h"
#include "core/settings.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"
#include "platform/font.h"
#include "platform/random.h"
#include "screens/records.h"

namespace brumvik {

void HeadlessGame::Die(const std::string& error) {
  platform::Report(error);
  std::exit(1);
}

namespace {
// A folder of its own for a game's high-score file.
std::string OwnStoreDir() {
  // The process id keeps programs running side by side apart, the counter the games within one
  // process. Only the path is made here; anything left under it by an earlier process with the
  // same id is deleted.
  static int count = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("brumvik-game-" + std::to_string(getpid()) + "-" + std::to_string(count++));
  std::filesystem::remove_all(dir);
  return dir.string();
}
}  // namespace

// The initialisers follow the order of the members in the class: the recorder is given the host,
// so the host must be declared before it. With no store path the recorder gets no replay folder.
HeadlessGame::HeadlessGame(const platform::Assets& assets,
                           std::shared_ptr<const platform::ClipBank> clips, int screen_width,
                           int screen_height, uint64_t seed, std::string store_path)
    : assets_(assets),
      own_store_dir_(store_path.empty() ? OwnStoreDir() : std::string()),
      host_(assets.description.window.width, assets.description.window.height, screen_width,
            screen_height),
      recorder_(host_, store_path.empty() ? std::string() : ReplaysFolder(store_path)),
      sound_(std::move(clips)) {
  sound_.SetPlayLog(&played_);
  ResetGlobals();
  RecordsStorePath = store_path.empty() ? own_store_dir_ + "/registry.toml" : store_path;
  // A fixed language, where the desktop passes the system's, keeps a run independent of the
  // machine's locale.
  LoadPlayerSettings(RecordsStorePath, Language::kRussian);
  auto form = TForm1::Create(recorder_, assets, &sound_);
  if (!form) Die(form.message());
  form_ = std::move(*form);
  app_ = std::make_unique<Application>(*form_);
  host_.Attach(&recorder_);
  recorder_.Attach(app_.get());
  form_->FormCreate();
  // Seeded last, so that numbers drawn during creation cannot shift the game's sequence.
  platform::SeedRandom(seed);
}

HeadlessGame::~HeadlessGame() {
  // The global is cleared only if it still points to this game's object; another game may have set
  // its own.
  if (WorldTable == world_.get()) WorldTable = nullptr;
  host_.Attach(nullptr);
  sound_.SetPlayLog(nullptr);
  if (!own_store_dir_.empty()) {
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::filesystem::remove_all(own_store_dir_, ignored);
  }
}

void HeadlessGame::SendToWorldTable(std::unique_ptr<platform::HttpClient> client) {
  world_ = OpenWorldTable(RecordsStorePath, std::move(client));
  WorldTable = world_.get();
}

// The returned list stays valid until the next call, which reuses it. The play log keeps writing
// to the same member, now emptied.
const std::vector<int>& HeadlessGame::TakePlayed() {
  played_taken_.swap(played_);
  played_.clear();
  return played_taken_;
}

void HeadlessGame::Frame(double seconds) {
  GameFrame(seconds);
  MixToClock();
}

// Counts from the total clock, so rounding never adds up: at 48 kHz, frames of 1/90 s get 533, 534
// and 533 sound frames, 1600 in all.
void HeadlessGame::MixToClock() {
  // The sound runs on real time, not on the game's clamped step.
  const int64_t due = std::llround(app_->Clock() * platform::WavePlayer::kRate) - mixed_frames_;
  if (due <= 0) return;
  mix_buffer_.resize(static_cast<size_t>(due) * 2);
  sound_.Mix(mix_buffer_.data(), static_cast<int>(due));
  mixed_frames_ += due;
  // Sound mixed while recording is off is not kept, so the audio then has no gap to show for it.
  if (recording_) audio_.insert(audio_.end(), mix_buffer_.begin(), mix_buffer_.end());
}

void HeadlessGame::Frames(int count, double seconds) {
  for (int i = 0; i < count; ++i) Frame(seconds);
}

void HeadlessGame::Type(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::NextChar(utf8, &i);
    // A character event holds one 16-bit unit, so characters above U+FFFF are skipped.
    if (c <= 0xFFFF) Char(static_cast<char16_t>(c));
  }
}

platform::Canvas& HeadlessGame::CanvasForViewer() {
  const TViewer& v = form_->GLSceneViewer1;
  // Start-up changes the viewer's size, so a canvas made before it is replaced at the next
  // drawing.
  if (!canvas_ || canvas_->width() != v.Width || canvas_->height() != v.Height) {
    if (before_drawing_) before_drawing_();
    canvas_ = std::make_unique<platform::Canvas>(v.Width, v.Height, assets_);
  }
  return *canvas_;
}

void HeadlessGame::Draw() { CanvasForViewer().Draw(*form_->GLScene1); }

std::vector<uint8_t> HeadlessGame::Render() {
  std::vector<uint8_t> out;
  Render(out);
  return out;
}

void HeadlessGame::Render(std::vector<uint8_t>& out) {
  platform::Canvas& canvas = CanvasForViewer();
  canvas.Draw(*form_->GLScene1);
  canvas.Pixels(out);
}

platform::Status HeadlessGame::Shot(const std::string& path) {
  platform::Canvas& canvas = CanvasForViewer();
  if (!canvas.status()) return canvas.status();
  canvas.Draw(*form_->GLScene1);
  return canvas.SavePng(path);
}

}  // namespace brumvik
