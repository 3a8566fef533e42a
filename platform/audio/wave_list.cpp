#include "platform/audio/wave_list.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

namespace platform {

std::optional<int> WaveList::Find(std::string_view name) const {
  // The game has a few dozen clips: a linear scan is as fast as anything and needs no index.
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (clips_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool WaveList::NameFree(const std::string& name, const std::string& where,
                        std::string* error) const {
  if (!Find(name)) return true;
  *error = where + "a wave named '" + name + "' is already loaded";
  return false;
}

bool WaveList::Declare(std::string name, std::string path, bool looped, std::string* error) {
  if (!NameFree(name, path + ": ", error)) return false;
  if (!std::ifstream(path, std::ios::binary)) {
    *error = path + ": cannot open (" + std::strerror(errno) + ")";
    return false;
  }
  clips_.push_back({std::move(name), looped, std::move(path), {}});
  return true;
}

bool WaveList::Load(std::string name, const std::string& path, bool looped, std::string* error) {
  if (!NameFree(name, path + ": ", error)) return false;
  WaveData data;
  if (!ReadWaveFile(path, &data, error)) return false;
  clips_.push_back({std::move(name), looped, {}, std::move(data)});
  return true;
}

bool WaveList::Add(std::string name, WaveData data, bool looped, std::string* error) {
  const WaveFormat& f = data.format;
  if (!NameFree(name, "", error)) return false;
  if ((f.channels != 1 && f.channels != 2) || f.rate <= 0 || data.samples.empty() ||
      data.samples.size() % static_cast<std::size_t>(f.channels) != 0) {
    *error = "wave '" + name + "' has no frames or an unsupported format";
    return false;
  }
  clips_.push_back({std::move(name), looped, {}, std::move(data)});
  return true;
}

}  // namespace platform
