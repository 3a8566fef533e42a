#include "platform/audio/clip_bank.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/resampler.h"

namespace platform {

namespace {

std::int16_t ToInt16(float x) {
  const float scaled = std::nearbyint(x * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Converts decoded sound to the bank's format.
ClipBank::Clip ConvertClip(const WaveData& data, bool looped) {
  ClipBank::Clip clip;
  clip.channels = data.format.channels;
  clip.looped = looped;
  const std::vector<float> converted =
      Resample(data.samples, clip.channels, data.format.rate, ClipBank::kRate, looped);
  clip.samples.resize(converted.size());
  std::transform(converted.begin(), converted.end(), clip.samples.begin(), ToInt16);
  clip.frames = static_cast<int>(clip.samples.size()) / clip.channels;
  return clip;
}

}  // namespace

ClipBank::ClipBank(const WaveList& waves, Start start)
    : clips_(static_cast<std::size_t>(waves.Count())),
      ready_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(waves.Count()))),
      paths_(static_cast<std::size_t>(waves.Count())),
      streams_(static_cast<std::size_t>(waves.Count())) {
  bool declared = false;
  for (int i = 0; i < waves.Count(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    looped_.push_back(waves.Looped(i));
    names_.push_back(waves.Name(i));
    if (waves.Path(i).empty()) {
      clips_[at] = ConvertClip(waves.Data(i), waves.Looped(i));
      ready_[at].store(true, std::memory_order_relaxed);
    } else {
      paths_[at] = waves.Path(i);
      ready_[at].store(false, std::memory_order_relaxed);
      declared = true;
    }
  }
  if (!declared) {
    done_.store(true, std::memory_order_release);
    return;
  }
  start_ = start == Start::kNow;
  worker_ = std::thread([this] { LoadDeclared(); });
}

ClipBank::~ClipBank() {
  {
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void ClipBank::StartLoading() {
  {
    std::lock_guard lock(mutex_);
    start_ = true;
  }
  changed_.notify_all();
}

void ClipBank::WaitUntilDone() const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_.load(std::memory_order_acquire) || cancel_; });
}

void ClipBank::LoadDeclared() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return start_ || cancel_; });
  }
  std::vector<std::string> errors;
  const auto silent = [&](std::size_t i, const Status& why) {
    errors.push_back("sound '" + names_[i] + "' stays silent: " + why.message());
  };
  for (std::size_t i = 0; i < clips_.size(); ++i) {
    if (paths_[i].empty()) continue;
    {
      std::lock_guard lock(mutex_);
      if (cancel_) break;
    }
    if (looped_[i]) {
      // Music: only where its frames lie; they stream from the file while it plays.
      Result<WaveLayout> layout = ReadWaveLayout(paths_[i]);
      if (!layout) {
        silent(i, layout.status());
        continue;
      }
      Clip& clip = clips_[i];
      clip.channels = layout->format.channels;
      clip.looped = true;
      clip.frames = static_cast<int>(
          Resampler(clip.channels, layout->format.rate, kRate, layout->frames, true).OutFrames());
      streams_[i] = {paths_[i], *layout};
      ready_[i].store(true, std::memory_order_release);
      continue;
    }
    Result<WaveData> data = ReadWaveFile(paths_[i]);
    if (!data) {
      silent(i, data.status());
      continue;
    }
    clips_[i] = ConvertClip(*data, looped_[i]);
    ready_[i].store(true, std::memory_order_release);
  }
  {
    std::lock_guard lock(mutex_);
    errors_ = std::move(errors);
    done_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

}  // namespace platform
