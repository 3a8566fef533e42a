// The clips of a wave list converted once to the mixer's format, 48000 Hz 16-bit (mono clips
// stay mono). Clips that hold their decoded sound are converted at once; clips declared by file
// are decoded and converted by a worker (worker.h: a thread, or slices between frames), a clip at
// a time in list order, each usable as soon as it is ready, so the game need not wait for its
// sounds before its first frame. The decoded samples are dropped once converted. Looped clips
// declared by file (the music, about 11 MB per minute once converted) are not held at all: only
// where their frames lie is read, and they stream from the file while they play. The clips the
// web page left on its server (remote_file.h) are fetched behind the others, the effects before
// the music, a few at a time (one the game wants at once), and each is ready once it arrived.
//
// One bank may serve several players (each test's game shares one).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/wave_list.h"
#include "platform/worker.h"

namespace platform {

class ClipBank {
 public:
  static constexpr int kRate = 48000;

  struct Clip {
    std::vector<std::int16_t> samples;  // interleaved, `channels` per frame, at kRate; empty
                                        // for a streamed clip
    int channels = 1;
    int frames = 0;  // at kRate
    bool looped = false;
  };
  // Where a streamed clip's sound comes from.
  struct Stream {
    std::string path;
    WaveLayout layout;
  };

  enum class Start { kNow, kLater };

  // Copies what it needs from the list. With Start::kLater the worker waits for StartLoading()
  // (tests use it to request clips that are not ready yet).
  explicit ClipBank(const WaveList& waves, Start start = Start::kNow,
                    Worker::Mode mode = Worker::kDefaultMode);
  ~ClipBank();  // stops the worker after the clip it is converting
  ClipBank(const ClipBank&) = delete;
  ClipBank& operator=(const ClipBank&) = delete;

  void StartLoading(Worker::Priority priority = Worker::Priority::kNormal);
  // The game is about to play the clip: one still on the page's server is fetched now. From
  // the game thread.
  void Want(int clip) const {
    wanted_[static_cast<std::size_t>(clip)].store(true, std::memory_order_release);
  }

  int Count() const { return static_cast<int>(clips_.size()); }
  // True once the clip's samples may be read; from any thread.
  bool Ready(int clip) const {
    return ready_[static_cast<std::size_t>(clip)].load(std::memory_order_acquire);
  }
  // The converted clip; only once Ready(clip).
  const Clip& Get(int clip) const { return clips_[static_cast<std::size_t>(clip)]; }
  bool Looped(int clip) const { return looped_[static_cast<std::size_t>(clip)]; }
  // Music declared by file is not held in memory: it streams from its file while it plays
  // (music_stream.h). Only once Ready(clip).
  bool Streamed(int clip) const { return !streams_[static_cast<std::size_t>(clip)].path.empty(); }
  const Stream& StreamOf(int clip) const { return streams_[static_cast<std::size_t>(clip)]; }

  // True when every declared clip has been loaded or has failed.
  bool Done() const { return done_.load(std::memory_order_acquire); }
  // True once the clip is known never to load; from any thread.
  bool Failed(int clip) const {
    // Done first: it is set after the last clip's Ready, so a clip not Ready then never will be.
    return Done() && !Ready(clip);
  }
  // Blocks until Done(), running a sliced worker's steps (all of them but the waits for the
  // page's fetches, which only the window's loop waits for).
  void WaitUntilDone() const;
  // Once Done(): one message per clip that could not be loaded (it stays silent), naming the
  // clip and its file; empty when every clip loaded.
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  Worker::Step LoadNext();  // the worker's step
  void LoadClip(std::size_t i);
  void Finish();

  std::vector<Clip> clips_;
  std::vector<bool> looped_;
  std::unique_ptr<std::atomic<bool>[]> ready_;
  std::unique_ptr<std::atomic<bool>[]> wanted_;
  std::vector<std::string> names_;
  std::vector<std::string> paths_;  // declared clips' files; empty for converted ones
  std::vector<Stream> streams_;
  std::vector<std::string> errors_;

  // The worker's own.
  std::size_t next_ = 0;               // the next clip in list order
  std::vector<std::size_t> remote_;    // clips left on the page's server: effects, then music
  std::vector<std::string> failures_;  // errors_ until Done

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  Worker::Mode mode_;
  mutable Worker worker_;  // waiting for a sliced one runs it
};

}  // namespace platform
