#include "platform/audio/wave_list.h"

#include <utility>

namespace platform {

WaveNotFound::WaveNotFound(std::string_view name)
    : std::runtime_error("Wave '" + std::string(name) + "' not found") {}

int WaveList::IndexOf(std::string_view name) const {
  // The game has a few dozen clips: a linear scan is as fast as anything and needs no index.
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int WaveList::Find(std::string_view name) const {
  const int index = IndexOf(name);
  if (index < 0) throw WaveNotFound(name);
  return index;
}

bool WaveList::Load(std::string name, const std::string& path, bool looped, std::string* error) {
  if (IndexOf(name) >= 0) {
    *error = path + ": a wave named '" + name + "' is already loaded";
    return false;
  }
  WaveData data;
  if (!ReadWaveFile(path, &data, error)) return false;
  clips_.push_back({std::move(name), looped, std::move(data)});
  return true;
}

bool WaveList::Add(std::string name, WaveData data, bool looped, std::string* error) {
  const WaveFormat& f = data.format;
  if (IndexOf(name) >= 0) {
    *error = "a wave named '" + name + "' is already loaded";
    return false;
  }
  if ((f.channels != 1 && f.channels != 2) || f.rate <= 0 || data.samples.empty() ||
      data.samples.size() % static_cast<std::size_t>(f.channels) != 0) {
    *error = "wave '" + name + "' has no frames or an unsupported format";
    return false;
  }
  clips_.push_back({std::move(name), looped, std::move(data)});
  return true;
}

}  // namespace platform
