/*
 * Turns a wave list into clips the mixer can play, either at once in the constructor or one per
 * worker step in LoadNext. A step loads a local file or sets a server file aside; once the list is
 * through, later steps poll the fetches until none is left, and Finish ends the load. Readers take
 * no lock: the worker writes a clip's data before its ready_ flag, and the error messages before
 * done_, with release stores that pair with the readers' acquire loads.
 */
#include "platform/audio/clip_bank.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/resampler.h"
#include "platform/remote_file.h"

namespace platform {

namespace {

// Full scale is 32768, so 0.5 gives 16384, while 1.0 gives 32768 and is held to 32767. The clamp
// comes before the cast, which is undefined for a value out of range.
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

ClipBank::ClipBank(const WaveList& waves, Start start, Worker::Mode mode)
    : clips_(static_cast<std::size_t>(waves.Count())),
      ready_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(waves.Count()))),
      wanted_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(waves.Count()))),
      paths_(static_cast<std::size_t>(waves.Count())),
      streams_(static_cast<std::size_t>(waves.Count())),
      mode_(mode) {
  bool declared = false;
  for (int i = 0; i < waves.Count(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    looped_.push_back(waves.Looped(i));
    names_.push_back(waves.Name(i));
    wanted_[at].store(false, std::memory_order_relaxed);
    if (waves.Path(i).empty()) {
      clips_[at] = ConvertClip(waves.Data(i), waves.Looped(i));
      ready_[at].store(true, std::memory_order_relaxed);
    } else {
      paths_[at] = waves.Path(i);
      ready_[at].store(false, std::memory_order_relaxed);
      declared = true;
    }
  }
  // With nothing left to load, also for an empty list, the bank is done without a worker, and
  // StartLoading then does nothing.
  if (!declared) {
    done_.store(true, std::memory_order_release);
    return;
  }
  // Last, because the worker reads the paths and flags filled above.
  if (start == Start::kNow) StartLoading();
}

ClipBank::~ClipBank() {
  cancel_.store(true, std::memory_order_release);
  worker_.Stop();
  changed_.notify_all();
}

void ClipBank::StartLoading(Worker::Priority priority) {
  if (!Done()) worker_.Start([this] { return LoadNext(); }, 4, mode_, priority);
}

void ClipBank::WaitUntilDone() const {
  worker_.RunUntilIdle();
  std::unique_lock lock(mutex_);
  // A cancelled worker may stop before it reaches Finish, so cancel_ ends the wait too.
  changed_.wait(lock, [this] {
    return done_.load(std::memory_order_acquire) || cancel_.load(std::memory_order_acquire);
  });
}

Worker::Step ClipBank::LoadNext() {
  using Step = Worker::Step;
  if (cancel_.load(std::memory_order_acquire)) {
    Finish();
    return Step::kDone;
  }
  while (next_ < clips_.size() && paths_[next_].empty()) ++next_;
  if (next_ < clips_.size()) {
    const std::size_t i = next_++;
    if (OnServer(paths_[i])) {
      remote_.push_back(i);
    } else {
      LoadClip(i);
    }
    if (next_ == clips_.size()) {
      // The effects are fetched before the music.
      std::stable_partition(remote_.begin(), remote_.end(),
                            [this](std::size_t r) { return !looped_[r]; });
    }
    return Step::kMore;
  }
  // Files on the page's server: a few fetched at a time in that order, and a clip the game is
  // about to play at once; each read once arrived.
  constexpr int kFetchesAtOnce = 2;
  int fetching = 0;
  bool waiting = false;
  for (auto it = remote_.begin(); it != remote_.end();) {
    const std::size_t i = *it;
    // With clips 3, 5 and 8 still coming, 3 and 5 bring fetching to 2, so 8 is not asked for
    // unless it is wanted. Once 3 has arrived or failed it no longer counts, and 8 gets its turn
    // in the same pass.
    const bool fetch = fetching < kFetchesAtOnce || wanted_[i].load(std::memory_order_acquire);
    const Arrival arrival = fetch ? Fetch(paths_[i]) : Arrival::kComing;
    if (arrival == Arrival::kComing) {
      waiting = true;
      fetching += fetch;
      ++it;
      continue;
    }
    if (arrival == Arrival::kHere) {
      LoadClip(i);
    } else {
      failures_.push_back("sound '" + names_[i] + "' stays silent: " + paths_[i] +
                          ": could not be fetched");
    }
    it = remote_.erase(it);
  }
  if (waiting) return Step::kIdle;
  Finish();
  return Step::kDone;
}

void ClipBank::LoadClip(std::size_t i) {
  const auto silent = [&](const Status& why) {
    failures_.push_back("sound '" + names_[i] + "' stays silent: " + why.message());
  };
  if (looped_[i]) {
    // Music: only where its frames lie; they stream from the file while it plays.
    Result<WaveLayout> layout = ReadWaveLayout(paths_[i]);
    if (!layout) return silent(layout.status());
    Clip& clip = clips_[i];
    clip.channels = layout->format.channels;
    clip.looped = true;
    // The same Resampler arguments as in MusicStreams::Fill, so this length is the loop period
    // used there.
    clip.frames = static_cast<int>(
        Resampler(clip.channels, layout->format.rate, kRate, layout->frames, true).OutFrames());
    streams_[i] = {paths_[i], *layout};
    ready_[i].store(true, std::memory_order_release);
    return;
  }
  Result<WaveData> data = ReadWaveFile(paths_[i]);
  if (!data) return silent(data.status());
  clips_[i] = ConvertClip(*data, looped_[i]);
  ready_[i].store(true, std::memory_order_release);
}

void ClipBank::Finish() {
  {
    // Without the lock a waiter could miss the notify between its check of done_ and its sleep.
    std::lock_guard lock(mutex_);
    errors_ = std::move(failures_);
    done_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

}  // namespace platform
