// Everything the scene description declares: the pictures, the font, the waves and the icon.
// LoadAssets reads the description and checks that every file is there; the pictures and the
// font are then decoded by a worker (worker.h: a thread, or slices between frames), a picture
// at a time (each material is usable once Ready, the whole set once Loaded), so a window can
// show itself at once. The waves are only declared here: the sound side decodes them
// (audio/clip_bank.h). Several scene trees (a test per case) may share one set. BuildTree makes
// a fresh node tree from the description.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/wave_list.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/material_library.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/status.h"
#include "platform/worker.h"

namespace platform {

enum class Decode { kNow, kLater };

class Assets {
 public:
  Assets() = default;
  ~Assets();  // stops the worker (StopDecoding)
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  std::string description_path;  // for messages about the description
  SceneDescription description;
  MaterialLibrary materials;
  Font font;
  WaveList waves;  // declared: names, loop flags and files
  Image icon;

  // The order pictures decode in: first those named here, in the order given (a game's screens
  // in the order they come), then any others in the description's order. A name is a top-level
  // group of the description (the pictures of the sprites under it) or a material (one the game
  // puts on sprites itself). The first `first_names` are what the first screen draws:
  // FirstPictures() lists them, and the font follows them. Called before StartDecoding;
  // without it, the font comes first and the first screen is every picture. In `english` the
  // English picture of a material takes its place in the order, and the Russian one comes with
  // the others; else the English ones come last.
  void DecodeFirst(const std::vector<std::string>& names, size_t first_names, bool english = false);
  // What a window must have before it starts the game: these pictures, and the font when the
  // first screen shows text (the game measures no text before a screen that shows some).
  const std::vector<size_t>& FirstPictures() const { return first_pictures_; }
  bool FirstNeedsFont() const { return first_needs_font_; }

  // Starts decoding the pictures and the font on the worker, once. With a limit, the worker
  // waits while more than that many bytes of pixels are decoded and not yet released, so a
  // window that frees them as it makes textures never holds many at once. A window that plays
  // while the rest decode asks for Worker::Priority::kLow.
  void StartDecoding(size_t pending_limit = 0, Worker::Mode mode = Worker::kDefaultMode,
                     Worker::Priority priority = Worker::Priority::kNormal);
  // Reads the font now, on the caller's thread, before StartDecoding: a headless game that never
  // draws measures text with it and needs no picture decoded. The worker then skips the font.
  Status LoadFont();
  // Tells the worker to stop and waits for it: it stops within a row of the picture it is
  // decoding (or between glyphs of the font), so closing the game while it loads is prompt.
  // What was not decoded stays undecoded and LoadStatus() says that loading stopped.
  void StopDecoding();

  // True once every picture and the font are decoded, or one has failed, or decoding was
  // stopped; from any thread.
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
  // Waits for the worker, or runs its slices until loaded.
  void WaitUntilLoaded() const;
  // Once Loaded(): success, or "file:line: what" for the first picture or font that failed.
  const Status& LoadStatus() const { return load_status_; }

 private:
  friend Result<std::unique_ptr<Assets>> LoadAssets(const std::string&, const std::string&, Decode);
  Worker::Step DecodeNext();  // the worker's step: the next picture, or the font
  void Finish(Status status);
  Status Stopped() const;  // what LoadStatus() says when decoding was stopped

  std::string folder_;
  size_t pending_limit_ = 0;
  std::vector<size_t> order_;        // materials by index, in the order they decode
  std::vector<int> material_lines_;  // by material: its line in the description
  std::vector<size_t> first_pictures_;
  bool first_needs_font_ = true;
  size_t font_at_ = 0;          // the font decodes before order_[font_at_]
  bool font_done_ = false;      // the worker's: the font is done with
  bool first_yielded_ = false;  // the worker's: it yielded once the first screen was decoded
  size_t next_ = 0;             // the worker's: the next place in order_
  std::atomic<bool> loaded_{true};
  Status load_status_;  // written by the worker before loaded_
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::atomic<bool> cancel_{false};  // read by the decoders between rows
  mutable Worker worker_;            // waiting for a sliced one runs it
};

// Reads the description file in assets_dir, checks that everything it names can be opened,
// decodes the icon and, unless told to wait for StartDecoding, starts decoding the pictures and
// the font. A failure is one message naming the file (and line) and what is wrong.
Result<std::unique_ptr<Assets>> LoadAssets(const std::string& assets_dir,
                                           const std::string& scene_file,
                                           Decode decode = Decode::kNow);

// The scene root with the whole declared tree below it, every sprite with its material.
std::unique_ptr<Group> BuildTree(const Assets& assets);

}  // namespace platform
