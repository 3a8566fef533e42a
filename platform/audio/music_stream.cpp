/*
 * Streams looped music from its file to the mixer through slots, each a ring with one writer and
 * one reader. The mixer claims a slot, peeks at ready frames, consumes them and at last releases
 * it; Fill opens the file, converts chunks ahead and closes it. No lock is taken: the slot's state
 * hands its plain fields from one side to the other, and the written and read counts do the same
 * for the ring's samples.
 */
#include "platform/audio/music_stream.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/clip_bank.h"
#include "platform/audio/resampler.h"
#include "platform/audio/wave_file.h"

namespace platform {

namespace {

enum State : int { kFree, kStarting, kRunning, kReleased };

constexpr int kChunkFrames = 1024;  // converted per step of the filler

std::int16_t ToInt16(float x) {
  const float scaled = std::nearbyint(x * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

// Both counts run on from the start and are reduced modulo kRingFrames only to find a place in the
// ring. Their difference, 0 to kRingFrames, is what the mixer may still read.
struct MusicStreams::Slot {
  std::atomic<int> state{kFree};
  std::atomic<std::uint64_t> written{0};  // frames converted since the start (filler)
  std::atomic<std::uint64_t> read{0};     // frames mixed since the start (mixer)
  int clip = -1;                          // set by the mixer before Starting
  int channels = 1;
  // Room for two channels; a mono clip uses the first half.
  std::vector<std::int16_t> ring = std::vector<std::int16_t>(kRingFrames * 2);

  // Filler only.
  std::unique_ptr<FrameReader> file;
  std::unique_ptr<Resampler> resampler;
  std::vector<float> window, out;
};

MusicStreams::MusicStreams(const ClipBank& clips)
    : clips_(clips), slots_(std::make_unique<Slot[]>(kSlots)) {}

MusicStreams::~MusicStreams() { StopWorker(); }

int MusicStreams::Claim(int clip) {
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots_[i];
    if (s.state.load(std::memory_order_acquire) != kFree) continue;
    // The clip must be Ready. These plain fields are set before the release store of kStarting,
    // after which the filler reads them.
    s.clip = clip;
    s.channels = clips_.Get(clip).channels;
    s.read.store(0, std::memory_order_relaxed);
    s.state.store(kStarting, std::memory_order_release);
    return i;
  }
  return -1;
}

const std::int16_t* MusicStreams::Peek(int slot, int* frames) const {
  const Slot& s = slots_[slot];
  if (s.state.load(std::memory_order_acquire) != kRunning) {
    *frames = 0;
    return nullptr;
  }
  const std::uint64_t read = s.read.load(std::memory_order_relaxed);
  const std::uint64_t ready = s.written.load(std::memory_order_acquire) - read;
  // A run stops at the ring's end: with read at 16000 and 4480 frames ready, a request for 1024
  // gets 384, and once they are consumed the next Peek starts at place 0.
  const int at = static_cast<int>(read % kRingFrames);
  *frames = static_cast<int>(std::min<std::uint64_t>(
      {ready, static_cast<std::uint64_t>(*frames), static_cast<std::uint64_t>(kRingFrames - at)}));
  return s.ring.data() + static_cast<std::ptrdiff_t>(at) * s.channels;
}

void MusicStreams::Consume(int slot, int frames) {
  Slot& s = slots_[slot];
  // This lets the filler overwrite the frames, so the caller must be done with Peek's pointer.
  // Passing more than Peek gave would make written - read wrap around.
  s.read.store(s.read.load(std::memory_order_relaxed) + static_cast<std::uint64_t>(frames),
               std::memory_order_release);
}

void MusicStreams::Release(int slot) {
  slots_[slot].state.store(kReleased, std::memory_order_release);
}

void MusicStreams::FillAll() {
  for (int i = 0; i < kSlots; ++i) Fill(slots_[i]);
}

void MusicStreams::Fill(Slot& s) {
  const int state = s.state.load(std::memory_order_acquire);
  if (state == kFree) return;
  if (state == kReleased) {
    s.file.reset();
    s.resampler.reset();
    s.state.store(kFree, std::memory_order_release);
    return;
  }
  const ClipBank::Stream& source = clips_.StreamOf(s.clip);
  if (state == kStarting) {
    s.file = OpenFrames(source.path, source.layout);
    s.resampler = std::make_unique<Resampler>(s.channels, source.layout.format.rate,
                                              ClipBank::kRate, source.layout.frames, true);
    s.written.store(0, std::memory_order_relaxed);
    s.state.store(kRunning, std::memory_order_release);
  } else if (state != kRunning) {
    return;
  }
  const int ch = s.channels;
  const std::int64_t period = s.resampler->OutFrames();
  std::uint64_t written = s.written.load(std::memory_order_relaxed);
  // Filling needs room for a whole chunk: with written at 16384, it waits until read reaches 1024.
  while (written - s.read.load(std::memory_order_acquire) + kChunkFrames <= kRingFrames) {
    // The next chunk, within one pass through the loop.
    const std::int64_t k0 = static_cast<std::int64_t>(written % static_cast<std::uint64_t>(period));
    // With a period of 100000 and written at 99328, this chunk is 672 frames and the next starts
    // at k0 = 0.
    const std::int64_t k1 = std::min<std::int64_t>(period, k0 + kChunkFrames);
    std::int64_t first, count;
    s.resampler->InputSpan(k0, k1, &first, &count);
    s.window.resize(static_cast<std::size_t>(count * ch));
    // Read the source window in runs of consecutive clip frames.
    for (std::int64_t i = 0; i < count;) {
      const std::int64_t n = s.resampler->SourceFrame(first + i);
      // A run ends at the clip's last frame: from frame 990 of 1000, a window of 40 reads 10, then
      // asks SourceFrame again.
      const std::int64_t run = std::min(count - i, source.layout.frames - n);
      float* dst = s.window.data() + i * ch;
      if (!s.file || !s.file->Read(static_cast<int>(n), static_cast<int>(run), dst)) {
        std::fill(dst, dst + run * ch, 0.0f);  // an unreadable file plays silence
      }
      i += run;
    }
    s.out.resize(static_cast<std::size_t>((k1 - k0) * ch));
    s.resampler->Run(k0, k1, s.window.data(), first, s.out.data());
    for (std::int64_t k = 0; k < k1 - k0; ++k) {
      std::int16_t* dst =
          s.ring.data() + ((written + static_cast<std::uint64_t>(k)) % kRingFrames) * ch;
      for (int c = 0; c < ch; ++c) dst[c] = ToInt16(s.out[static_cast<std::size_t>(k * ch + c)]);
    }
    written += static_cast<std::uint64_t>(k1 - k0);
    s.written.store(written, std::memory_order_release);
    if (s.state.load(std::memory_order_acquire) != kRunning) return;
  }
}

void MusicStreams::StartWorker() {
  if (worker_) return;
  worker_ = std::make_unique<Worker>();
  worker_->Start(
      [this] {
        FillAll();
        // Not kDone, since the slots need topping up again as the mixer reads.
        return Worker::Step::kIdle;
      },
      4);
}

void MusicStreams::StopWorker() { worker_.reset(); }

}  // namespace platform
