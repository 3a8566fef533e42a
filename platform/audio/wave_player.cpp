#include "platform/audio/wave_player.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/audio/quiet_system_audio.h"

namespace platform {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;

// Per frame, the limiter's gain reduction shrinks by this factor: a 100 ms time constant.
const float kLimiterRelease = static_cast<float>(std::exp(-1.0 / (0.1 * WavePlayer::kRate)));

}  // namespace

WavePlayer::WavePlayer(std::shared_ptr<const ClipBank> clips)
    : clips_(std::move(clips)),
      streams_(*clips_),
      voices_(kMaxVoices),
      gains_(static_cast<std::size_t>(clips_->Count()), 1.0f),
      counts_scratch_(static_cast<std::size_t>(clips_->Count())),
      sounding_(std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(clips_->Count()))) {
  for (int i = 0; i < clips_->Count(); ++i)
    sounding_[static_cast<std::size_t>(i)].store(0, std::memory_order_relaxed);
}

WavePlayer::WavePlayer(const WaveList& waves) : WavePlayer(std::make_shared<ClipBank>(waves)) {}

WavePlayer::~WavePlayer() {
  if (opening_.joinable()) opening_.join();
  CloseDevice();
}

Status WavePlayer::OpenDevice() {
  if (device_ != 0) return Status();
  // A failure is the game's one line; the system's sound library must not add its own.
  QuietSystemAudio();
  if (Status opened = OpenDefaultOutput(); !opened) {
    return Status::Error("no sound output, the game runs silently (" + opened.message() + ")");
  }
  return Status();
}

void WavePlayer::StartOpening() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  opening_ = std::thread([this] {
    opened_ = OpenDevice();
    SDL_TLSCleanup();  // SDL frees what it keeps per thread (its error text) only when told
  });
#else
  // Windows' sound objects (COM) belong to the thread that made them, and that thread would end;
  // a page has no threads.
  opened_ = OpenDevice();
#endif
}

Status WavePlayer::FinishOpening() {
  if (opening_.joinable()) opening_.join();
  return std::exchange(opened_, Status());
}

Status WavePlayer::OpenDefaultOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    silent_ = true;
    return Status::Error(SDL_GetError());
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  want.callback = &WavePlayer::DeviceCallback;
  want.userdata = this;
  // With no changes allowed, SDL converts to whatever the hardware wants behind the callback.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    Status failed = Status::Error(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    silent_ = true;
    return failed;
  }
  device_ = device;
  silent_ = false;
  streams_.StartWorker();
  SDL_PauseAudioDevice(device_, 0);
  return Status();
}

void WavePlayer::SimulateDeviceLoss() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void WavePlayer::ReopenLostDevice() {
  // Closing joins SDL's thread of the dead device; the subsystem starts afresh, so a driver
  // that lost its server finds the output that is the default now.
  CloseDevice();
  if (Status opened = OpenDefaultOutput(); !opened) {
    // Nothing will mix what waits: let it go rather than grow.
    waiting_requests_.clear();
    waiting_from_ = 0;
    Report("the sound output was lost and none other opens, the game runs silently (" +
           opened.message() + ")");
    return;
  }
  Report("the sound output was lost; the sound goes on through the default output");
}

void WavePlayer::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  streams_.StopWorker();
  device_ = 0;
}

void WavePlayer::CheckClip(int clip) const {
  if (clip < 0 || clip >= ClipCount()) {
    throw std::out_of_range("wave player: no clip with index " + std::to_string(clip));
  }
}

void WavePlayer::Post(Request request) {
  if (silent_) return;
  HandOver();
  // Once one request waits, every later one waits behind it so the mixer sees them in order.
  if (waiting_from_ == waiting_requests_.size() && requests_.Push(request)) return;
  waiting_requests_.push_back(request);
}

void WavePlayer::Pump() {
  // SDL marks a device that is gone (unplugged, or its driver failed) as stopped; ours is
  // never paused or stopped on purpose while open. The look is a read of SDL's flags.
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) ReopenLostDevice();
  HandOver();
}

void WavePlayer::HandOver() {
  while (waiting_from_ < waiting_requests_.size() &&
         requests_.Push(waiting_requests_[waiting_from_])) {
    ++waiting_from_;
  }
  if (waiting_from_ == waiting_requests_.size()) {
    waiting_requests_.clear();
    waiting_from_ = 0;
  }
}

void WavePlayer::Play(int clip) {
  CheckClip(clip);
  if (play_log_) play_log_->push_back(clip);
  if (!silent_) clips_->Want(clip);  // music still on the page's server is fetched now
  Post({Request::Kind::kPlay, clip});
}

void WavePlayer::Stop(int clip) {
  CheckClip(clip);
  Post({Request::Kind::kStop, clip});
}

void WavePlayer::SetVolume(int clip, float gain) {
  CheckClip(clip);
  Post({Request::Kind::kVolume, clip, gain});
}

void WavePlayer::Mix(float* out, int frames) {
  if (frames <= 0) return;
  if (device_ != 0) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
    return;
  }
  // Offline the game thread is the mixer: every request reaches it before this block, and it
  // converts the music it streams itself, a device buffer at a time.
  while (!waiting_requests_.empty()) {
    HandOver();
    TakeRequests();
  }
  for (int done = 0; done < frames; done += kDeviceFrames) {
    TakeRequests();
    ClaimStreams();
    streams_.FillAll();
    MixBlock(out + static_cast<std::ptrdiff_t>(done) * kChannels,
             std::min(kDeviceFrames, frames - done));
  }
}

void WavePlayer::ClaimStreams() {
  for (Voice& v : voices_)
    if (v.clip >= 0 && !v.waiting && v.stream < 0 && clips_->Streamed(v.clip))
      v.stream = streams_.Claim(v.clip);
}

int WavePlayer::SoundingInstances(int clip) const {
  CheckClip(clip);
  return sounding_[static_cast<std::size_t>(clip)].load(std::memory_order_relaxed);
}

void WavePlayer::DeviceCallback(void* self, std::uint8_t* stream, int bytes) {
  const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
  static_cast<WavePlayer*>(self)->MixBlock(reinterpret_cast<float*>(stream), frames);
}

// ---- Mixer side ---------------------------------------------------------------------------

void WavePlayer::TakeRequests() {
  Request request;
  while (requests_.Pop(&request)) {
    switch (request.kind) {
      case Request::Kind::kPlay:
        StartVoice(request.clip);
        break;
      case Request::Kind::kStop:
        FadeOutClip(request.clip);
        break;
      case Request::Kind::kVolume:
        gains_[static_cast<std::size_t>(request.clip)] = request.gain;
        break;
    }
  }
}

void WavePlayer::MixBlock(float* out, int frames) {
  TakeRequests();
  std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * kChannels, 0.0f);
  for (Voice& voice : voices_) {
    if (voice.clip >= 0) MixVoice(voice, out, frames);
  }
  Limit(out, frames);
  PublishCounts();
}

void WavePlayer::StartVoice(int clip) {
  if (clips_->Failed(clip)) return;  // its file was missing or broken: it stays silent
  const bool ready = clips_->Ready(clip);
  if (ready && clips_->Get(clip).frames == 0) return;
  if (clips_->Looped(clip)) FadeOutClip(clip);  // one instance of a looped clip: restart it

  // A free voice; else the one closest to the end of its fade; else the oldest single shot.
  Voice* slot = nullptr;
  for (Voice& v : voices_) {
    if (v.clip < 0) {
      slot = &v;
      break;
    }
  }
  if (slot == nullptr) {
    for (Voice& v : voices_) {
      if (v.fading && (slot == nullptr || v.fade_left < slot->fade_left)) slot = &v;
    }
  }
  if (slot == nullptr) {
    for (Voice& v : voices_) {
      if (!clips_->Looped(v.clip) && (slot == nullptr || v.started < slot->started)) {
        slot = &v;
      }
    }
  }
  if (slot == nullptr) return;
  if (slot->clip >= 0) EndVoice(*slot);
  *slot = Voice{clip, 0, !ready, false, 0, next_start_++, -1, false};
}

void WavePlayer::FadeOutClip(int clip) {
  for (Voice& v : voices_) {
    if (v.clip == clip && (v.waiting || (clips_->Streamed(clip) && !v.heard))) {
      EndVoice(v);  // never heard: nothing to fade
    } else if (v.clip == clip && !v.fading) {
      v.fading = true;
      v.fade_left = kFadeFrames;
    }
  }
}

void WavePlayer::MixVoice(Voice& voice, float* out, int frames) {
  if (voice.waiting) {
    if (clips_->Failed(voice.clip)) {
      EndVoice(voice);
      return;
    }
    if (!clips_->Ready(voice.clip)) return;
    voice.waiting = false;
    if (clips_->Get(voice.clip).frames == 0) {
      voice.clip = -1;
      return;
    }
  }
  const ClipBank::Clip& c = clips_->Get(voice.clip);
  const bool streamed = clips_->Streamed(voice.clip);
  if (streamed && voice.stream < 0 && (voice.stream = streams_.Claim(voice.clip)) < 0) return;
  int done = 0;
  while (done < frames && voice.clip >= 0) {
    int n = frames - done;
    if (voice.fading) n = std::min(n, voice.fade_left);
    const std::int16_t* src;
    if (streamed) {
      src = streams_.Peek(voice.stream, &n);
      if (n == 0) return;  // not converted yet: the rest comes late
    } else {
      n = std::min(n, c.frames - voice.position);
      src = c.samples.data() + static_cast<std::ptrdiff_t>(voice.position) * c.channels;
    }
    MixFrames(voice, src, c.channels, out + static_cast<std::ptrdiff_t>(done) * kChannels, n);
    if (streamed) streams_.Consume(voice.stream, n);
    voice.position += n;
    done += n;
    if (voice.position == c.frames) {
      if (c.looped) {
        voice.position = 0;
      } else {
        voice.clip = -1;
      }
    }
    if (voice.fading && voice.fade_left == 0) voice.clip = -1;
  }
  if (voice.clip < 0) EndVoice(voice);
}

void WavePlayer::MixFrames(Voice& voice, const std::int16_t* src, int channels, float* dst, int n) {
  voice.heard = true;
  // At a gain of 1 the scale is kSampleScale exactly: the mix is what it was before volumes.
  const float scale = kSampleScale * gains_[static_cast<std::size_t>(voice.clip)];
  if (!voice.fading) {
    if (channels == 1) {
      for (int i = 0; i < n; ++i) {
        const float s = src[i] * scale;
        dst[2 * i] += s;
        dst[2 * i + 1] += s;
      }
    } else {
      for (int i = 0; i < 2 * n; ++i) dst[i] += src[i] * scale;
    }
    return;
  }
  // Linear ramp from full level down to 1/kFadeFrames over the fade's last frames.
  for (int i = 0; i < n; ++i) {
    const float gain = static_cast<float>(voice.fade_left - i) * (scale / kFadeFrames);
    dst[2 * i] += src[i * channels] * gain;
    dst[2 * i + 1] += src[i * channels + channels - 1] * gain;
  }
  voice.fade_left -= n;
}

void WavePlayer::EndVoice(Voice& voice) {
  voice.clip = -1;
  if (voice.stream >= 0) streams_.Release(voice.stream);
  voice.stream = -1;
}

// A peak limiter at kCeiling: the gain stays exactly 1 while the mix fits under the ceiling, so
// quiet passages pass sample for sample; a louder sum pulls the gain down at once to just fit,
// and the gain recovers smoothly afterwards, so many loud clips together get quieter instead of
// clipping or wrapping around. The state is the cut below unity gain, which decays towards 0 (a
// gain creeping up to 1 would stall in float).
void WavePlayer::Limit(float* out, int frames) {
  float cut = limiter_cut_;
  for (int i = 0; i < frames; ++i) {
    float& left = out[2 * i];
    float& right = out[2 * i + 1];
    if (cut > 0.0f) {
      cut *= kLimiterRelease;
      if (cut < 1e-5f) cut = 0.0f;
    }
    const float peak = std::max(std::abs(left), std::abs(right));
    if (peak * (1.0f - cut) > kCeiling) cut = 1.0f - kCeiling / peak;
    if (cut > 0.0f) {
      // The clamp only catches the last bit of float rounding.
      left = std::clamp(left * (1.0f - cut), -kCeiling, kCeiling);
      right = std::clamp(right * (1.0f - cut), -kCeiling, kCeiling);
    }
  }
  limiter_cut_ = cut;
}

void WavePlayer::PublishCounts() {
  std::fill(counts_scratch_.begin(), counts_scratch_.end(), 0);
  for (const Voice& v : voices_) {
    if (v.clip >= 0 && !v.fading) ++counts_scratch_[static_cast<std::size_t>(v.clip)];
  }
  for (std::size_t i = 0; i < counts_scratch_.size(); ++i) {
    sounding_[i].store(counts_scratch_[i], std::memory_order_relaxed);
  }
}

}  // namespace platform
