// Replays: every game is recorded from program start as an input script (app/script.h) that
// plays the same game again, and the replays worth keeping go beside the high-score file.
//
// The recorder stands between a host and the game. The host's events and frames pass through it
// to the game and are written down as they go; the game asks it, not the host, which keys are
// held, whether the window has focus and how tall the window's frame is, so the game sees
// exactly what the replay says. The text is kept compressed in memory and written out when a
// race ends:
//
//   replays/last.replay.gz          the session up to the end of the last finished game
//   replays/PLACE-SCORE.replay.gz   the session up to the end of the game that set the record
//                                   at that place of the table ("1-2350.replay.gz")
//
// A record's file moves down with its record and goes when the record leaves the table. Each
// race's end is followed in the text by a checkpoint (score, level, lives and distance), which a
// replay's player compares. Keeping a replay never costs the record: the table is saved first,
// and a replay that cannot be written is told once and lost.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/my_game.h"
#include "core/settings.h"
#include "platform/gzip_text.h"
#include "platform/host.h"
#include "platform/status.h"

namespace brumvik {

// The folder of replays beside the high-score file at `store_path`.
std::string ReplaysFolder(const std::string& store_path);

// The replay files of one folder, named after the places of the table.
class ReplayShelf {
 public:
  explicit ReplayShelf(std::string folder) : folder_(std::move(folder)) {}

  const std::string& folder() const { return folder_; }
  std::string LastPath() const;
  std::string RecordPath(int place, int score) const;  // place 0..8

  platform::Status KeepLast(const std::string& replay);
  // `table` holds the new record at `place` (0..8): the files of the records below it move down
  // a place, the one pushed out of the table goes, the new one is written, and any file whose
  // place now holds another score goes too.
  platform::Status KeepRecord(int place, const TRecordsTable& table, const std::string& replay);

 private:
  std::string folder_;
};

class Recorder : public platform::Host, public platform::HostClient {
 public:
  // Records what `host` delivers. With an empty folder it keeps no files, and only passes
  // everything through unless `record_anyway` (the page, which keeps no replays but sends its
  // records to the world table).
  Recorder(platform::Host& host, std::string replays_folder, bool record_anyway = false);
  void Attach(platform::HostClient* game) { game_ = game; }

  // What the game sees.
  bool IsActive() const override { return recording_ ? active_ : host_.IsActive(); }
  void Maximize() override;
  int ClientWidth() const override { return sized_ ? width_ : host_.ClientWidth(); }
  int ClientHeight() const override { return sized_ ? height_ : host_.ClientHeight(); }
  int OuterHeight() const override {
    return recording_ ? ClientHeight() + border_ : host_.OuterHeight();
  }
  bool IsKeyDown(int virtual_key) const override;
  std::bitset<256> HeldKeys() const override { return recording_ ? held_ : host_.HeldKeys(); }
  void Close() override { host_.Close(); }

  // What the host delivers.
  void KeyDown(int virtual_key) override;
  void KeyPress(char16_t character) override;
  void KeyUp(int virtual_key) override;
  // Written as the scripts' mouse, click (a press: the button's held state is written apart,
  // and a release does nothing more) and finger commands.
  void Pointer(const platform::PointerEvent& event) override;
  void Frame(double seconds) override;
  const platform::Node& Scene() const override { return game_->Scene(); }
  int ViewWidth() const override { return game_->ViewWidth(); }
  int ViewHeight() const override { return game_->ViewHeight(); }
  bool TakeRepaint() override { return game_->TakeRepaint(); }

 private:
  // The recording so far as a .gz file.
  std::string Replay();
  // Writes what changed in the host's held keys, focus and frame since the game last looked.
  void Sync();
  void Line(std::string_view text);
  void FlushFrames();
  // Starts, ends and records of the game, seen after each event and frame.
  void Watch();
  void Keep(const platform::Status& kept);

  platform::Host& host_;
  platform::HostClient* game_ = nullptr;
  ReplayShelf shelf_;
  bool recording_;
  bool header_written_ = false;
  std::string early_;  // the lines before start-up, written after the header it decides
  platform::GzipText text_;
  // What the game sees, as the script so far says.
  bool active_ = true;
  std::bitset<256> held_;
  int border_ = 0;
  Settings settings_;  // as the replay has set them so far
  bool sized_ = false;
  int width_ = 0, height_ = 0;
  // Frames of one length in a row, written as one line.
  int frames_ = 0;
  double frame_seconds_ = 0;
  TMyGameMode mode_ = _gmNone;
  bool told_ = false;  // that a replay could not be kept
};

}  // namespace brumvik
