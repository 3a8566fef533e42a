// Plays the clips of a clip bank: any number of overlapping single-shot sounds plus looped
// music, mixed to 48000 Hz float stereo, either on SDL's audio device or offline into a buffer
// for the headless harness (same mixing code, deterministic result).
//
// Threads: Play and Stop are called from the game thread and only post a request into a
// lock-free queue (requests that do not fit wait on the game side, in order, and are never
// dropped); the mixer (SDL's audio thread, or Mix offline) takes the requests at the start of
// each block it mixes. The mixer never allocates, locks or waits. A clip requested before the
// bank has loaded it starts as soon as it is ready, from its beginning.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/clip_bank.h"
#include "platform/audio/music_stream.h"
#include "platform/audio/request_queue.h"
#include "platform/audio/wave_list.h"
#include "platform/status.h"

namespace platform {

class WavePlayer {
 public:
  static constexpr int kRate = ClipBank::kRate;  // output frames per second
  static constexpr int kChannels = 2;            // output is interleaved left/right floats
  static constexpr int kMaxVoices = 1024;        // clip instances sounding at once
  static constexpr int kFadeFrames = 240;        // a stopped instance fades out over 5 ms
  static constexpr int kDeviceFrames = 1024;     // SDL device buffer, frames
  // The loudest any mix comes out: -0.3 dBFS, a little under the 0.96605 of that level so that
  // rounding to 16 bits stays below it too. A mix that fits passes untouched.
  static constexpr float kCeiling = 0.966f;

  explicit WavePlayer(std::shared_ptr<const ClipBank> clips);
  // A player with a bank of its own for the list.
  explicit WavePlayer(const WaveList& waves);
  ~WavePlayer();  // closes the device if open
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Opens SDL's default audio device and starts playback, initialising SDL's audio subsystem
  // as needed. If no device can be opened, fails with the one line for the player ("no sound
  // output, the game runs silently (why)"), and from then on every Play and Stop does nothing.
  // Succeeds at once if a device is already open.
  Status OpenDevice();
  // OpenDevice on a thread of its own on Linux (opening a device can take a tenth of a second):
  // the window loads meanwhile. FinishOpening() waits for it and gives its result; nothing else
  // of the player may be called in between. Elsewhere it opens at once.
  void StartOpening();
  Status FinishOpening();
  void CloseDevice();
  bool DeviceOpen() const { return device_ != 0; }
  // A device was asked for and none could be opened, or it was lost and none opened again.
  bool Silent() const { return silent_; }

  // Requests from the game thread; each returns at once. `clip` is an index of the bank
  // (std::out_of_range otherwise).
  // A single-shot clip starts a new instance; earlier ones go on. Only when all kMaxVoices are
  // busy is the oldest single-shot instance cut off. A looped clip stops (fades) the instance
  // sounding and starts again from its beginning; it repeats until stopped.
  void Play(int clip);
  // Stops every instance of the clip, each fading out over kFadeFrames.
  void Stop(int clip);
  // Every instance of the clip, sounding or to come, plays at `gain` (1: as recorded) from the
  // next block the mixer makes.
  void SetVolume(int clip, float gain);
  // Called once per frame by the game's loop: hands requests that did not fit into the queue
  // to the mixer as room frees up, and notices a device that stopped (unplugged, or its driver
  // failed). A lost device is closed and the default output opened once more; the voices live
  // in the player, so sound resumes there where it was. If that fails too the game runs
  // silently. Either way one line goes to stderr. Costs one lock-free look at the device's
  // state per call while all is well; never allocates then.
  void Pump();

  // For tests: closes SDL's device under the player, as unplugging it does, so that the next
  // Pump() finds it gone exactly as it finds a real loss.
  void SimulateDeviceLoss();

  // Offline mixing for when no device is open: takes every pending request, then writes
  // `frames` frames of interleaved stereo to `out`. Successive calls continue the same stream,
  // however it is cut into calls. While a device is open the device owns the mixer and this
  // writes silence.
  void Mix(float* out, int frames);

  // Instances of `clip` sounding or waiting for their clip to load (not fading out) after the
  // last mixed block. Exact in offline use; while a device plays it lags the requests by up to
  // a device buffer.
  int SoundingInstances(int clip) const;

  // Game thread only: while set, every Play request appends its clip to *log (the headless
  // game keeps the log; the vector keeps its capacity between clears, so it rarely allocates).
  void SetPlayLog(std::vector<int>* log) { play_log_ = log; }

  int ClipCount() const { return clips_->Count(); }
  const ClipBank& Clips() const { return *clips_; }

 private:
  struct Voice {
    int clip = -1;  // -1: free
    int position = 0;
    bool waiting = false;  // the clip is not loaded yet
    bool fading = false;
    int fade_left = 0;  // frames of fade-out still to play
    std::uint64_t started = 0;
    int stream = -1;     // the music stream slot of a streamed clip, once claimed
    bool heard = false;  // some of it has been mixed
  };
  struct Request {
    enum class Kind : std::uint8_t { kPlay, kStop, kVolume } kind = Kind::kPlay;
    int clip = 0;
    float gain = 1.0f;  // kVolume
  };

  static void DeviceCallback(void* self, std::uint8_t* stream, int bytes);
  Status OpenDefaultOutput();  // fails with SDL's reason only
  void ReopenLostDevice();
  void CheckClip(int clip) const;
  void Post(Request request);
  void HandOver();  // queues what waits, in order, as far as the queue has room

  // Mixer side: only the thread that mixes touches these.
  void TakeRequests();
  void MixBlock(float* out, int frames);
  void StartVoice(int clip);
  void FadeOutClip(int clip);
  void MixVoice(Voice& voice, float* out, int frames);
  void MixFrames(Voice& voice, const std::int16_t* src, int channels, float* dst, int n);
  void EndVoice(Voice& voice);
  void ClaimStreams();  // offline: streamed voices that found no free slot yet
  void Limit(float* out, int frames);
  void PublishCounts();

  std::shared_ptr<const ClipBank> clips_;
  MusicStreams streams_;
  RequestQueue<Request, 256> requests_;

  std::vector<Voice> voices_;
  std::vector<float> gains_;  // by clip
  std::uint64_t next_start_ = 0;
  float limiter_cut_ = 0.0f;  // limiter gain is 1 - limiter_cut_
  std::vector<int> counts_scratch_;

  // Mixer to game thread: instances per clip after the last block.
  std::unique_ptr<std::atomic<int>[]> sounding_;

  // Game thread only.
  std::vector<Request> waiting_requests_;  // in order, before any newer request
  std::size_t waiting_from_ = 0;           // first of waiting_requests_ not yet queued
  std::uint32_t device_ = 0;
  bool silent_ = false;
  std::thread opening_;  // StartOpening's
  Status opened_;
  std::vector<int>* play_log_ = nullptr;
};

}  // namespace platform
