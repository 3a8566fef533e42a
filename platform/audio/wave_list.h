// The game's named sound clips, in the order they were declared. The game looks its clips up by
// name once and plays them by index; a clip's index stays valid for the life of the list. A clip either holds
// its decoded sound (Load, Add) or only names its file (Declare), to be decoded by the player's
// clip bank in the background.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/wave_file.h"
#include "platform/status.h"

namespace platform {

class WaveList {
 public:
  // Names clip `name` as the WAVE file at `path` without opening it. Fails only when the name
  // is taken (the list is then unchanged): a missing or broken file is found by the clip bank,
  // which reports it and keeps that clip silent, so one bad file never stops the game.
  Status Declare(std::string name, std::string path, bool looped);

  // Reads and decodes the WAVE file at `path` now and appends it as clip `name`. On failure
  // (unreadable or broken file, name already taken) the list is unchanged.
  Status Load(std::string name, const std::string& path, bool looped);

  // Appends already decoded sound as clip `name`; fails like Load for a taken name, no frames,
  // or a format other than mono/stereo at a positive rate.
  Status Add(std::string name, WaveData data, bool looped);

  int Count() const { return static_cast<int>(clips_.size()); }

  // The index of the clip called `name` (exact, case-sensitive), or nothing. Allocates nothing.
  std::optional<int> Find(std::string_view name) const;

  // Accessors for a clip index from 0 to Count() - 1.
  const std::string& Name(int clip) const { return clips_.at(clip).name; }
  bool Looped(int clip) const { return clips_.at(clip).looped; }
  // The file of a declared clip; empty for a clip that holds its sound.
  const std::string& Path(int clip) const { return clips_.at(clip).path; }
  // The decoded sound of a loaded or added clip (no frames for a declared one).
  const WaveData& Data(int clip) const { return clips_.at(clip).data; }
  const WaveFormat& Format(int clip) const { return Data(clip).format; }
  int Frames(int clip) const { return Data(clip).Frames(); }
  // Interleaved samples in [-1, 1) at the clip's own rate.
  const std::vector<float>& Samples(int clip) const { return Data(clip).samples; }

 private:
  struct Clip {
    std::string name;
    bool looped = false;
    std::string path;
    WaveData data;
  };

  Status NameFree(const std::string& name, const std::string& where) const;

  std::vector<Clip> clips_;
};

}  // namespace platform
