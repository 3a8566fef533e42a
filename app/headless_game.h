// The whole game without a window or a sound card: the caller gives the screen size, the seed,
// every frame's time, key events and held keys; frames are drawn to memory or PNG, and the
// sound is mixed offline for exactly each frame's time. Events and frames go through the same
// Application and host seam as on the desktop. Tests and the scripted-run tool use it; it
// waits for every picture and sound to load, so a run is exactly repeatable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/recorder.h"
#include "core/form.h"
#include "core/submissions.h"
#include "platform/audio/wave_player.h"
#include "platform/headless.h"

namespace platform {
class Assets;
class ClipBank;
}  // namespace platform

namespace brumvik {

class HeadlessGame {
 public:
  // The game's assets and converted clips, loaded once per process and shared by every game;
  // exits with a message when they are broken. The pictures are decoded when a game first
  // draws, or by DecodeSharedPictures: most games in tests never draw.
  static const platform::Assets& SharedAssets();
  static void DecodeSharedPictures();
  static std::shared_ptr<const platform::ClipBank> SharedClips();

  // A fresh game: globals reset, the window created and its creation handler run, then the
  // random generator seeded with `seed`. The window opens at the description's size and is
  // given screen_width x screen_height when start-up maximises it. The high-score table is kept
  // in `store_path`, or, when it is empty, in a fresh file of the game's own that goes with it:
  // a headless game never touches the player's table.
  // A game given a store keeps its replays beside it, as the desktop game does (app/recorder.h).
  HeadlessGame(int screen_width, int screen_height, uint64_t seed, std::string store_path = {});
  // The same with the given assets and clips (already loading or loaded), whose sound goes to a
  // player of the game's own, mixed only when asked: the window's replay player makes it.
  HeadlessGame(const platform::Assets& assets, std::shared_ptr<const platform::ClipBank> clips,
               int screen_width, int screen_height, uint64_t seed, std::string store_path = {});
  ~HeadlessGame();

  // One frame of the given length; the sound advances by the same time.
  void Frame(double seconds);
  // The two halves of a frame: the game's own (what the window's thread does) and mixing the
  // sound up to the game's clock (what a sound card's thread does beside it).
  void GameFrame(double seconds) { host_.Frame(seconds); }
  void MixToClock();
  void Frames(int count, double seconds);

  // Keys as the window delivers them (see platform::HeadlessHost).
  void KeyDown(int virtual_key) { host_.KeyDown(virtual_key); }
  void KeyUp(int virtual_key) { host_.KeyUp(virtual_key); }
  // A character event alone.
  void Char(char16_t character) { host_.Char(character); }
  // Typed text, one character event each.
  void Type(std::string_view utf8);
  // Held state only, no events.
  void Hold(int virtual_key) { host_.held.set(static_cast<size_t>(virtual_key & 0xFF)); }
  void Release(int virtual_key) { host_.held.reset(static_cast<size_t>(virtual_key & 0xFF)); }
  void SetActive(bool active) { host_.active = active; }

  // Draws the current scene at the viewer's size and hands the frame out as RGBA rows.
  std::vector<uint8_t> Render();
  // The same into `out`, whose memory serves frame after frame.
  void Render(std::vector<uint8_t>& out);
  // Draws it and keeps it, as the window does; Shot or Render hand a frame out.
  void Draw();
  platform::Status Shot(const std::string& path);

  TForm1& form() { return *form_; }
  platform::HeadlessHost& host() { return host_; }
  Application& application() { return *app_; }
  platform::WavePlayer& sound() { return sound_; }
  // Everything played so far, 48 kHz interleaved stereo.
  const std::vector<float>& audio() const { return audio_; }
  // The clips of every play request since the last call, in order; the log is emptied.
  const std::vector<int>& TakePlayed();
  void RecordAudio(bool on) { recording_ = on; }
  // Sends this game's new records to the world table through `client` when the player's
  // settings say so, keeping the unsent ones beside the table, as the desktop game does.
  void SendToWorldTable(std::unique_ptr<platform::HttpClient> client);

 private:
  // A headless game that cannot start says why and exits.
  [[noreturn]] static void Die(const std::string& error);
  static platform::Assets& Shared();  // SharedAssets, to decode its pictures
  platform::Canvas& CanvasForViewer();

  const platform::Assets& assets_;
  // Run before the first drawing: the shared assets' pictures are decoded then (a pointer, so
  // the window's replay player, with assets of its own, links none of the shared ones).
  void (*before_drawing_)() = nullptr;
  std::string own_store_dir_;  // removed with the game
  platform::HeadlessHost host_;
  Recorder recorder_;  // between the host and the game
  platform::WavePlayer sound_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<platform::Canvas> canvas_;
  std::unique_ptr<Submissions> world_;
  int64_t mixed_frames_ = 0;
  bool recording_ = false;
  std::vector<float> audio_;
  std::vector<float> mix_buffer_;
  std::vector<int> played_;  // filled by the player's play log
  std::vector<int> played_taken_;
};

}  // namespace brumvik
