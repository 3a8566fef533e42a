#include "platform/audio/ogg_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// vorbisfile.h's own callbacks are static objects that this file does not use.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "platform/file.h"

namespace platform {
namespace {

Status Fail(const std::string& label, const std::string& what) {
  return Status::Error(label + ": " + what);
}

// The decoder reads the file from memory through these.
struct Memory {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  const std::size_t n = std::min(size * count, m->bytes.size() - m->at);
  std::copy_n(m->bytes.data() + m->at, n, static_cast<std::uint8_t*>(out));
  m->at += n;
  return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  const auto size = static_cast<ogg_int64_t>(m->bytes.size());
  const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(m->at)
                           : whence == SEEK_END ? size
                                                : 0;
  if (offset < -base || offset > size - base) return -1;
  m->at = static_cast<std::size_t>(base + offset);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

std::string Why(int error) {
  switch (error) {
    case OV_ENOTVORBIS:
      return "not an Ogg Vorbis file";
    case OV_EBADHEADER:
      return "damaged Vorbis header";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_HOLE:
      return "damaged: pages are missing or corrupt";
    case OV_EBADLINK:
    case OV_EBADPACKET:
    case OV_EINVAL:
      return "damaged stream";
    default:
      return "cannot be decoded (Vorbis error " + std::to_string(error) + ")";
  }
}

// libvorbisfile steps over a damaged or missing page as if it had never been there (the sound
// just comes out shorter): every page is checked first, its checksum and its place in the
// stream's sequence, and the file must end where its last page does.
Status CheckPages(std::span<const std::uint8_t> bytes, const std::string& label) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
  std::copy(bytes.begin(), bytes.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
  Status status;
  std::size_t at = 0;
  long serial = -1, next = 0;
  ogg_page page;
  while (at < bytes.size()) {
    const long n = ogg_sync_pageseek(&sync, &page);
    if (n == 0) {
      status = Fail(label, "damaged: cut off within the page at byte " + std::to_string(at));
      break;
    }
    if (n < 0) {
      status = Fail(label, "damaged: no sound page at byte " + std::to_string(at));
      break;
    }
    if (ogg_page_serialno(&page) != serial) {
      serial = ogg_page_serialno(&page);
      next = 0;
    }
    if (ogg_page_pageno(&page) != next) {
      status = Fail(label, "damaged: a page is missing before byte " + std::to_string(at));
      break;
    }
    ++next;
    at += static_cast<std::size_t>(n);
  }
  ogg_sync_clear(&sync);
  return status;
}

// One open Ogg Vorbis stream over bytes its owner keeps.
class Vorbis {
 public:
  ~Vorbis() { ov_clear(&file_); }

  static Result<std::unique_ptr<Vorbis>> Open(std::span<const std::uint8_t> bytes,
                                              const std::string& label) {
    if (bytes.size() > kMaxOggBytes) {
      return Fail(label, std::to_string(bytes.size()) + " bytes, more than the " +
                             std::to_string(kMaxOggBytes >> 20) + " MiB an Ogg file may take");
    }
    if (bytes.size() < 4 || !std::equal(bytes.begin(), bytes.begin() + 4, "OggS")) {
      return Fail(label, "not an Ogg Vorbis file");
    }
    if (Status pages = CheckPages(bytes, label); !pages) return pages;
    std::unique_ptr<Vorbis> v(new Vorbis(bytes));
    const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    if (const int error = ov_open_callbacks(&v->memory_, &v->file_, nullptr, 0, callbacks);
        error < 0) {
      // (A failed open has cleared the file; clearing it again does nothing.)
      return Fail(label, Why(error));
    }
    if (ov_streams(&v->file_) != 1) {
      return Fail(label,
                  "holds " + std::to_string(ov_streams(&v->file_)) + " chained streams (one only)");
    }
    const vorbis_info* info = ov_info(&v->file_, 0);
    const ogg_int64_t frames = ov_pcm_total(&v->file_, 0);
    if (info->channels != 1 && info->channels != 2) {
      return Fail(label, "unsupported channel count " + std::to_string(info->channels) +
                             " (mono or stereo only)");
    }
    if (info->rate < 1000 || info->rate > 384000) {
      return Fail(label, "unsupported sample rate " + std::to_string(info->rate) +
                             " Hz (1000 to 384000 Hz)");
    }
    if (frames <= 0) return Fail(label, "holds no sample frame");
    if (frames > ogg_int64_t{kMaxWaveSeconds} * info->rate) {
      return Fail(label, "holds " + std::to_string(frames) + " frames at " +
                             std::to_string(info->rate) +
                             " Hz, longer than the hour a sound may last");
    }
    v->layout_.format = WaveFormat{info->channels, static_cast<int>(info->rate), 16};
    v->layout_.frames = static_cast<int>(frames);
    return v;
  }

  const WaveLayout& Layout() const { return layout_; }

  // Decodes up to `count` frames at the stream's position, one channel per array of *pcm:
  // how many, 0 at the end, or a Vorbis error.
  long Decode(int count, float*** pcm) {
    int section = 0;
    return ov_read_float(&file_, pcm, count, &section);
  }

  bool Seek(std::int64_t frame) { return ov_pcm_seek(&file_, frame) == 0; }

 private:
  explicit Vorbis(std::span<const std::uint8_t> bytes) : memory_{bytes} {}

  Memory memory_;
  OggVorbis_File file_{};
  WaveLayout layout_;
};

// The decoder's floats may overshoot full scale a little; a WAVE file's samples cannot.
float Clamp(float x) { return std::clamp(x, -1.0f, 32767.0f / 32768.0f); }

Result<std::vector<std::uint8_t>> ReadBytes(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(path, "rb"), &std::fclose);
  if (!file) return Fail(path, std::string("cannot open (") + std::strerror(errno) + ")");
  // One byte more than may be taken, so an oversized file is refused unread.
  std::vector<std::uint8_t> bytes(kMaxOggBytes + 1);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get())) return Fail(path, "cannot read");
  return bytes;
}

class OggFrames : public FrameReader {
 public:
  OggFrames(std::vector<std::uint8_t> bytes, const std::string& path) : bytes_(std::move(bytes)) {
    Result<std::unique_ptr<Vorbis>> opened = Vorbis::Open(bytes_, path);
    if (!opened) return;
    vorbis_ = std::move(*opened);
    channels_ = vorbis_->Layout().format.channels;
    kept_.resize(static_cast<std::size_t>(kKept * channels_));
  }
  bool Opened() const { return vorbis_ != nullptr; }

  bool Read(int first, int count, float* out) override {
    while (count > 0) {
      // Far behind what is kept (a loop's start again) or far ahead (its end, which the
      // resampler's first window wraps to): seek there.
      if (first < next_ - held_ || first > next_ + kKept) {
        if (!vorbis_->Seek(first)) return false;
        next_ = first;
        held_ = 0;
      }
      if (first < next_) {
        const int n = static_cast<int>(std::min<std::int64_t>(count, next_ - first));
        for (int i = 0; i < n; ++i) {
          const float* kept = kept_.data() + ((first + i) % kKept) * channels_;
          std::copy_n(kept, channels_, out + static_cast<std::ptrdiff_t>(i) * channels_);
        }
        first += n;
        count -= n;
        out += static_cast<std::ptrdiff_t>(n) * channels_;
        continue;
      }
      float** pcm = nullptr;
      const long n = vorbis_->Decode(kKept / 2, &pcm);
      if (n <= 0) return false;  // damaged, or ends before its last page said
      for (long i = 0; i < n; ++i) {
        float* kept = kept_.data() + ((next_ + i) % kKept) * channels_;
        for (int c = 0; c < channels_; ++c) kept[c] = Clamp(pcm[c][i]);
      }
      next_ += n;
      held_ = std::min<std::int64_t>(kKept, held_ + n);
    }
    return true;
  }

 private:
  // Frames kept behind the decoder: more than a block of music and its resampler's overlap.
  static constexpr int kKept = 8192;

  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<Vorbis> vorbis_;
  int channels_ = 1;
  std::vector<float> kept_;  // frames [next_ - held_, next_), each at its frame % kKept
  std::int64_t next_ = 0;    // the frame the decoder gives next
  std::int64_t held_ = 0;
};

}  // namespace

Result<WaveData> DecodeOgg(std::span<const std::uint8_t> bytes, const std::string& label) {
  Result<std::unique_ptr<Vorbis>> opened = Vorbis::Open(bytes, label);
  if (!opened) return opened.status();
  Vorbis& vorbis = **opened;
  const WaveLayout& layout = vorbis.Layout();
  const int channels = layout.format.channels;
  const std::size_t samples = static_cast<std::size_t>(layout.frames) * channels;
  if (samples * 2 > kMaxHeldBytes) {
    return Fail(label, std::to_string(layout.frames) + " frames, more than the " +
                           std::to_string(kMaxHeldBytes >> 20) +
                           " MiB a clip may hold in memory (only music streams from its file)");
  }
  WaveData out;
  out.format = layout.format;
  out.samples.reserve(samples);
  for (;;) {
    float** pcm = nullptr;
    const long n = vorbis.Decode(4096, &pcm);
    if (n == 0) break;
    if (n < 0) {
      return Fail(label, Why(static_cast<int>(n)) + " after frame " +
                             std::to_string(out.samples.size() / channels));
    }
    if (out.samples.size() + static_cast<std::size_t>(n) * channels > samples) break;
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) out.samples.push_back(Clamp(pcm[c][i]));
    }
  }
  if (out.samples.size() != samples) {
    return Fail(label, "damaged: decodes to " + std::to_string(out.samples.size() / channels) +
                           " frames, its last page says " + std::to_string(layout.frames));
  }
  return out;
}

Result<WaveData> ReadOggFile(const std::string& path) {
  Result<std::vector<std::uint8_t>> bytes = ReadBytes(path);
  if (!bytes) return bytes.status();
  return DecodeOgg(*bytes, path);
}

Result<WaveLayout> ReadOggLayout(const std::string& path) {
  Result<std::vector<std::uint8_t>> bytes = ReadBytes(path);
  if (!bytes) return bytes.status();
  Result<std::unique_ptr<Vorbis>> opened = Vorbis::Open(*bytes, path);
  if (!opened) return opened.status();
  return (*opened)->Layout();
}

std::unique_ptr<FrameReader> OpenOggFrames(const std::string& path) {
  Result<std::vector<std::uint8_t>> bytes = ReadBytes(path);
  if (!bytes) return nullptr;
  auto frames = std::make_unique<OggFrames>(std::move(*bytes), path);
  if (!frames->Opened()) return nullptr;
  return frames;
}

}  // namespace platform
