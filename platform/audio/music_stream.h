// Music streamed from its file: each playing music instance takes one of a few slots, a ring
// of converted sound that is filled ahead of the mixer from the clip's file (WAVE, or Ogg Vorbis
// decoded as it goes), so no track is ever held in memory whole. While a device plays, a worker of its own (worker.h: a thread, or
// slices between frames) fills the slots; when mixing offline the mixer fills them itself before
// each block, so the result is exactly repeatable.
//
// A slot passes Free -> Starting (the mixer claims it) -> Running (the filler opened the file)
// -> Released (the mixer is done) -> Free (the filler closed the file). The mixer never waits:
// a slot that has nothing ready yet reads as nothing, and the instance plays late.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/worker.h"

namespace platform {

class ClipBank;

class MusicStreams {
 public:
  static constexpr int kSlots = 8;
  static constexpr int kRingFrames = 16384;  // about a third of a second at 48000 Hz

  explicit MusicStreams(const ClipBank& clips);
  ~MusicStreams();  // stops the worker
  MusicStreams(const MusicStreams&) = delete;
  MusicStreams& operator=(const MusicStreams&) = delete;

  // Mixer side. A free slot set to play the streamed clip from its beginning, or -1.
  int Claim(int clip);
  // Up to the next `*frames` frames of a slot that are ready, interleaved 16-bit in the clip's
  // channels; *frames is cut to what is ready and contiguous. Then Consume what was used.
  const std::int16_t* Peek(int slot, int* frames) const;
  void Consume(int slot, int frames);
  void Release(int slot);

  // Filler side: opens, tops up and closes slots. From the worker, or from the mixer offline.
  void FillAll();
  void StartWorker();
  void StopWorker();

 private:
  struct Slot;
  void Fill(Slot& slot);

  const ClipBank& clips_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform
