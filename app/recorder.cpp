#include "app/recorder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "app/printable.h"
#include "app/script.h"
#include "core/submissions.h"
#include "platform/file.h"
#include "platform/keys.h"
#include "platform/random.h"
#include "platform/store.h"

namespace brumvik {

namespace {

namespace fs = std::filesystem;
using platform::Status;

constexpr const char* kSuffix = ".replay.gz";
// What a checkpoint holds: where the race ended.
constexpr const char* kCheckpoint[] = {"Game.Score", "Game.Level", "Game.Lifes",
                                       "Game.PlayObject.DistancePassed"};
// The longest frame a script takes; a longer one (a machine waking from sleep) moves the game
// no differently, since a frame never moves it by more than 50 ms.
constexpr double kMaxFrameSeconds = 10;
// A replay's text stays well within what a replay's reader takes (platform::ReadTextFile's
// 64 MB): some twelve hours of play.
constexpr size_t kMostRecordedBytes = 48u << 20;

// The record files in the folder by place (0..8), each with its score and path.
struct RecordFile {
  int place, score;
  fs::path path;
};

std::vector<RecordFile> RecordFiles(const std::string& folder) {
  std::vector<RecordFile> files;
  std::error_code error;
  for (fs::directory_iterator it(platform::PathOf(folder), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = platform::Utf8Of(it->path().filename());
    int place = 0, score = 0, length = 0;
    const std::string stem = name.size() > 10 ? name.substr(0, name.size() - 10) : "";
    if (name.size() <= 10 || name.compare(name.size() - 10, 10, kSuffix) != 0 ||
        std::sscanf(stem.c_str(), "%1d-%9d%n", &place, &score, &length) != 2 ||
        length != static_cast<int>(stem.size()) || place < 1 || score < 0 ||
        stem != std::to_string(place) + "-" + std::to_string(score))
      continue;
    files.push_back({place - 1, score, it->path()});
  }
  return files;
}

Status FileError(const std::string& what, const fs::path& path, const std::error_code& error) {
  return Status::Error("could not " + what + " " + platform::Utf8Of(path) + ": " + error.message());
}

}  // namespace

std::string ReplaysFolder(const std::string& store_path) {
  const fs::path folder = platform::PathOf(store_path).parent_path() / "replays";
  return platform::Utf8Of(folder);
}

std::string ReplayShelf::LastPath() const { return folder_ + "/last" + kSuffix; }

std::string ReplayShelf::RecordPath(int place, int score) const {
  return folder_ + "/" + std::to_string(place + 1) + "-" + std::to_string(score) + kSuffix;
}

Status ReplayShelf::KeepLast(const std::string& replay) {
  return platform::SaveFile(LastPath(), replay);
}

Status ReplayShelf::KeepRecord(int place, const TRecordsTable& table, const std::string& replay) {
  Status first;
  const auto note = [&](Status s) {
    if (first && !s) first = s;
  };
  std::error_code error;
  // From the bottom up, so that no file lands on a name still taken.
  std::vector<RecordFile> files = RecordFiles(folder_);
  for (int old_place = 8; old_place >= place; --old_place) {
    for (const RecordFile& f : files) {
      if (f.place != old_place) continue;
      if (old_place == 8) {
        if (!fs::remove(f.path, error) && error) note(FileError("delete", f.path, error));
      } else {
        const fs::path moved = platform::PathOf(RecordPath(old_place + 1, f.score));
        fs::rename(f.path, moved, error);
        if (error) note(FileError("move", f.path, error));
      }
    }
  }
  note(platform::SaveFile(RecordPath(place, table[place].Score), replay));
  // Whatever else does not match its place's score any more (a table that was reset or edited).
  for (const RecordFile& f : RecordFiles(folder_)) {
    if (table[f.place].Score == f.score) continue;
    if (!fs::remove(f.path, error) && error) note(FileError("delete", f.path, error));
  }
  return first;
}

Recorder::Recorder(platform::Host& host, std::string replays_folder, bool record_anyway)
    : host_(host),
      shelf_(std::move(replays_folder)),
      recording_(record_anyway || !shelf_.folder().empty()) {}

void Recorder::Maximize() {
  host_.Maximize();
  sized_ = true;
  width_ = host_.ClientWidth();
  height_ = host_.ClientHeight();
}

bool Recorder::IsKeyDown(int virtual_key) const {
  if (!recording_) return host_.IsKeyDown(virtual_key);
  return virtual_key > 0 && virtual_key < 256 && held_[static_cast<size_t>(virtual_key)];
}

void Recorder::KeyDown(int virtual_key) {
  Sync();
  if (recording_) Line("keydown " + platform::NameOfVirtualKey(virtual_key));
  game_->KeyDown(virtual_key);
  Watch();
}

void Recorder::KeyPress(char16_t character) {
  Sync();
  if (recording_) Line("char " + CharacterText(character));
  game_->KeyPress(character);
  Watch();
}

void Recorder::KeyUp(int virtual_key) {
  Sync();
  if (recording_) Line("keyup " + platform::NameOfVirtualKey(virtual_key));
  game_->KeyUp(virtual_key);
  Watch();
}

void Recorder::Pointer(const platform::PointerEvent& event) {
  using platform::PointerEvent;
  Sync();
  if (recording_) {
    const std::string at = std::to_string(event.x) + " " + std::to_string(event.y);
    const std::string finger = std::to_string(event.finger);
    switch (event.kind) {
      case PointerEvent::kMove:
        Line("mouse " + at);
        break;
      case PointerEvent::kButtonDown:
        Line("click " + at);
        break;
      case PointerEvent::kButtonUp:
        break;
      case PointerEvent::kFingerDown:
        Line("finger down " + finger + " " + at);
        break;
      case PointerEvent::kFingerMove:
        Line("finger move " + finger + " " + at);
        break;
      case PointerEvent::kFingerUp:
        Line("finger up " + finger);
        break;
    }
  }
  game_->Pointer(event);
  Watch();
}

void Recorder::Frame(double seconds) {
  // What the game takes as no time (a clock gone wrong) is written as no time.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  if (seconds > kMaxFrameSeconds) seconds = kMaxFrameSeconds;
  Sync();
  if (recording_) {
    if (frames_ > 0 && seconds != frame_seconds_) FlushFrames();
    frame_seconds_ = seconds;
    ++frames_;
  }
  game_->Frame(seconds);
  Watch();
}

void Recorder::Sync() {
  if (!recording_) return;
  const std::bitset<256> held = host_.HeldKeys();
  if (held != held_) {
    for (size_t key = 1; key < held.size(); ++key)
      if (held[key] != held_[key])
        Line((held[key] ? "hold " : "release ") +
             platform::NameOfVirtualKey(static_cast<int>(key)));
    held_ = held;
  }
  if (const bool active = host_.IsActive(); active != active_) {
    Line(active ? "active on" : "active off");
    active_ = active;
  }
  if (const int border = host_.OuterHeight() - ClientHeight(); border != border_) {
    Line("border " + std::to_string(border));
    border_ = border;
  }
  // The settings as they now stand, where the game plays by them (the panel's keys come again
  // as the panel's own events; a script changes them without any).
  if (header_written_) {
    if (std::string lines = SettingsScript(settings_, PlayerSettings); !lines.empty()) {
      lines.pop_back();  // Line ends it
      Line(lines);
      settings_ = PlayerSettings;
    }
  }
}

void Recorder::FlushFrames() {
  if (frames_ == 0) return;
  const std::string seconds = SecondsText(frame_seconds_);
  const std::string line =
      frames_ == 1 ? "frame " + seconds : "frames " + std::to_string(frames_) + " " + seconds;
  frames_ = 0;
  Line(line);
}

void Recorder::Line(std::string_view text) {
  if (frames_ > 0) FlushFrames();
  if (header_written_) {
    text_.Append(text);
    text_.Append("\n");
  } else {
    early_.append(text).append("\n");
  }
}

void Recorder::Watch() {
  if (!recording_) return;
  if (text_.size() > kMostRecordedBytes) {
    // Hours on end: what a replay could hold is full. The replays kept so far stay.
    recording_ = false;
    platform::Report("this session is too long to record (" +
                     std::to_string(kMostRecordedBytes >> 20) +
                     " MB of replay); no more replays are kept until the game starts again");
    return;
  }
  if (!header_written_ && !JustStarted) {
    // Start-up has run: the window's size and the table it loaded are known. They go first,
    // where a script must give them, and the frames up to here after them.
    FlushFrames();
    header_written_ = true;
    std::string header = "# Brumvik! " BRUMVIK_VERSION " replay\n";
    header += "seed " + std::to_string(platform::CurrentSeed()) + "\n";
    header += "size " + std::to_string(ClientWidth()) + " " + std::to_string(ClientHeight()) + "\n";
    const TRecordsTable& table = Game.RecordsObject.RecordsTable;
    for (int i = 0; i < 9; ++i)
      header += "table " + std::to_string(i + 1) + " " + std::to_string(table[i].Score) + " " +
                QuotedName(table[i].Name) + "\n";
    header += SettingsScript(Settings{}, PlayerSettings);
    settings_ = PlayerSettings;
    text_.Append(header);
    text_.Append(early_);
    early_ = {};
  }
  const TMyGameMode mode = Game.GameMode;
  if (mode == mode_) return;
  const TMyGameMode was = mode_;
  mode_ = mode;
  if (was == _gmPlay) {
    std::string check = "check";
    for (const char* name : kCheckpoint) {
      check += ' ';
      check += printable::PrintState(name).value_or("");
    }
    Line(check);
    if (!shelf_.folder().empty()) Keep(shelf_.KeepLast(Replay()));
  }
  if (was == _gmEnterName && mode == _gmRecords) {
    const int place = Game.RecordsObject.LastRecordIndex;
    if (place >= 0 && place < 9) {
      const std::string replay = Replay();
      if (!shelf_.folder().empty()) {
        Keep(shelf_.KeepRecord(place, Game.RecordsObject.RecordsTable, replay));
        Keep(shelf_.KeepLast(replay));
      }
      const TRecordItem& record = Game.RecordsObject.RecordsTable[place];
      OfferRecord(record.Name, record.Score, replay);
    }
  }
}

std::string Recorder::Replay() {
  FlushFrames();
  return text_.Snapshot();
}

void Recorder::Keep(const platform::Status& kept) {
  // Once a run: a disk that refuses one file refuses the next one too.
  if (kept || told_) return;
  told_ = true;
  platform::Report(kept.message() + "; the replay is lost, the table is kept");
}

}  // namespace brumvik
