/*
 * Runs the game without a real window, for callers that supply time and input themselves. Each
 * Frame call advances the form's frame handler and then mixes the sound that has become due, while
 * key calls update the host's held keys and the form's handlers together. Pictures are drawn from
 * the form's scene tree only on request. The game state is global, so building a new game resets
 * it under any earlier one.
 */
#include "game/headless_game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/my_game.h"
#include "platform/font.h"
#include "platform/keys.h"
#include "platform/random.h"

// Loaded on the first call and shared by every later game in the process; a failed load ends the
// process, so callers need no check.
const platform::Assets& HeadlessGame::SharedAssets() {
  static const std::unique_ptr<platform::Assets> assets = [] {
    std::string error;
    auto loaded = platform::LoadAssets(BRUMVIK_ASSETS_DIR, "scene.txt", &error);
    if (!loaded) {
      std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return *assets;
}

HeadlessGame::HeadlessGame(int screen_width, int screen_height, uint64_t seed)
    : host_(SharedAssets().description.window.width, SharedAssets().description.window.height,
            screen_width, screen_height),
      sound_(SharedAssets().waves) {
  ResetGlobals();
  std::string error;
  form_ = TForm1::Create(host_, SharedAssets(), &sound_, &error);
  if (!form_) {
    std::fprintf(stderr, "Brumvik!: %s\n", error.c_str());
    std::exit(1);
  }
  form_->FormCreate();
  // Seeded last, so nothing FormCreate does with the generator can alter the sequence the frames
  // draw from.
  platform::SeedRandom(seed);
}

HeadlessGame::~HeadlessGame() {
  // A game built later may have taken Form1 over; then it must stay set.
  if (Form1 == form_.get()) Form1 = nullptr;
}

void HeadlessGame::Frame(double seconds) {
  clock_ += seconds;
  form_->GLCadencer1Progress(seconds, clock_);
  // The sound runs on real time, not on the game's clamped step.
  const int64_t due = std::llround(clock_ * platform::WavePlayer::kRate) - mixed_frames_;
  // The due count comes from the total clock, not from this step, so rounding errors do not add up
  // over many frames.
  if (due <= 0) return;
  mix_buffer_.resize(static_cast<size_t>(due) * 2);
  sound_.Mix(mix_buffer_.data(), static_cast<int>(due));
  mixed_frames_ += due;
  if (recording_) audio_.insert(audio_.end(), mix_buffer_.begin(), mix_buffer_.end());
}

void HeadlessGame::Frames(int count, double seconds) {
  for (int i = 0; i < count; ++i) Frame(seconds);
}

void HeadlessGame::KeyDown(int virtual_key) {
  Hold(virtual_key);
  form_->FormKeyDown(virtual_key);
  // A zero character means the key sends no key press; text has to come through Char or Type.
  if (const char16_t c = platform::ControlCharOfKey(virtual_key)) form_->FormKeyPress(c);
}

void HeadlessGame::KeyUp(int virtual_key) {
  Release(virtual_key);
  form_->FormKeyUp(virtual_key);
}

void HeadlessGame::Char(char16_t character) { form_->FormKeyPress(character); }

void HeadlessGame::Type(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = platform::NextChar(utf8, &i);
    // Characters above 0xFFFF do not fit one char16_t and are dropped.
    if (c <= 0xFFFF) Char(static_cast<char16_t>(c));
  }
}

platform::Canvas& HeadlessGame::CanvasForViewer() {
  const TViewer& v = form_->GLSceneViewer1;
  // The frame handler sets the viewer's size in its sixth frame, so a canvas made earlier may no
  // longer match.
  if (!canvas_ || canvas_->width() != v.Width || canvas_->height() != v.Height) {
    canvas_ = std::make_unique<platform::Canvas>(v.Width, v.Height, SharedAssets());
  }
  return *canvas_;
}

std::vector<uint8_t> HeadlessGame::Render() {
  platform::Canvas& canvas = CanvasForViewer();
  canvas.Draw(*form_->GLScene1);
  return canvas.Pixels();
}

bool HeadlessGame::Shot(const std::string& path, std::string* error) {
  platform::Canvas& canvas = CanvasForViewer();
  if (!canvas.ok(error)) return false;
  canvas.Draw(*form_->GLScene1);
  return canvas.SavePng(path, error);
}
