/*
 * Keeps the clips in one vector that is only ever appended to, so a clip's index is its position
 * there. Declare, Load and Add each ask NameFree first and append as their last step, which is why
 * a failure leaves the list unchanged.
 */
#include "platform/audio/wave_list.h"

#include <utility>

namespace platform {

std::optional<int> WaveList::Find(std::string_view name) const {
  // The game has a few dozen clips: a linear scan is as fast as anything and needs no index.
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

Status WaveList::NameFree(const std::string& name, const std::string& where) const {
  if (!Find(name)) return Status();
  return Status::Error(where + "a wave named '" + name + "' is already loaded");
}

Status WaveList::Declare(std::string name, std::string path, bool looped) {
  if (Status free = NameFree(name, path + ": "); !free) return free;
  clips_.push_back({std::move(name), looped, std::move(path), {}});
  return Status();
}

Status WaveList::Load(std::string name, const std::string& path, bool looped) {
  // Checked before the file is read, so a taken name costs no decoding.
  if (Status free = NameFree(name, path + ": "); !free) return free;
  Result<WaveData> data = ReadWaveFile(path);
  if (!data) return data.status();
  clips_.push_back({std::move(name), looped, {}, std::move(*data)});
  return Status();
}

Status WaveList::Add(std::string name, WaveData data, bool looped) {
  const WaveFormat& f = data.format;
  if (Status free = NameFree(name, ""); !free) return free;
  // The channel test comes first, so the remainder never divides by zero. Stereo with 5 samples is
  // refused: 5 % 2 leaves half a frame.
  if ((f.channels != 1 && f.channels != 2) || f.rate <= 0 || data.samples.empty() ||
      data.samples.size() % static_cast<std::size_t>(f.channels) != 0) {
    return Status::Error("wave '" + name + "' has no frames or an unsupported format");
  }
  clips_.push_back({std::move(name), looped, {}, std::move(data)});
  return Status();
}

}  // namespace platform
