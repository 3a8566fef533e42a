// The game's named sound clips, decoded, in the order they were loaded. Clips are looked up by
// name on each play request; a clip's index stays valid for the life of the list.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/wave_file.h"

namespace platform {

// A lookup of a name the list does not hold. what() is "Wave '<name>' not found".
class WaveNotFound : public std::runtime_error {
 public:
  explicit WaveNotFound(std::string_view name);
};

class WaveList {
 public:
  // Reads the WAVE file at `path` and appends it as clip `name`. On failure (unreadable or
  // broken file, name already taken) returns false with one message in *error and leaves the
  // list unchanged.
  bool Load(std::string name, const std::string& path, bool looped, std::string* error);

  // Appends already decoded sound as clip `name`; fails like Load for a taken name, no frames,
  // or a format other than mono/stereo at a positive rate.
  bool Add(std::string name, WaveData data, bool looped, std::string* error);

  int Count() const { return static_cast<int>(clips_.size()); }

  // The index of the clip called `name` (exact, case-sensitive); throws WaveNotFound if there
  // is none. Allocates nothing unless it throws.
  int Find(std::string_view name) const;

  // Accessors for a clip index from 0 to Count() - 1.
  const std::string& Name(int clip) const { return clips_.at(clip).name; }
  bool Looped(int clip) const { return clips_.at(clip).looped; }
  const WaveFormat& Format(int clip) const { return clips_.at(clip).data.format; }
  int Frames(int clip) const { return clips_.at(clip).data.Frames(); }
  // Interleaved samples in [-1, 1) at the clip's own rate.
  const std::vector<float>& Samples(int clip) const { return clips_.at(clip).data.samples; }

 private:
  struct Clip {
    std::string name;
    bool looped = false;
    WaveData data;
  };

  int IndexOf(std::string_view name) const;  // -1 when absent

  std::vector<Clip> clips_;
};

}  // namespace platform
