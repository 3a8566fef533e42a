#include "platform/audio/wave_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE PCM, as stored in the file, after the leading
// 16-bit format code 0x0001.
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A chunk id fit for a message: unprintable bytes shown as '?'.
std::string ChunkName(const std::uint8_t* p) {
  std::string name = "'";
  for (int i = 0; i < 4; ++i) name += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  return name + "'";
}

bool Fail(const std::string& label, const std::string& what, std::string* error) {
  *error = label + ": " + what;
  return false;
}

float Pcm8(const std::uint8_t* p) {
  return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
}

float Pcm16(const std::uint8_t* p) {
  return static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
}

float Pcm24(const std::uint8_t* p) {
  std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
  if (v >= 0x800000) v -= 0x1000000;
  return static_cast<float>(v) / 8388608.0f;
}

struct Span {
  std::size_t offset = 0;
  std::size_t size = 0;
  bool found = false;
};

bool CheckFormat(const std::uint8_t* fmt, std::size_t size, const std::string& label,
                 WaveFormat* format, std::string* error) {
  if (size < 16) {
    return Fail(label, "'fmt ' chunk is too short (" + std::to_string(size) + " bytes, needs 16)",
                error);
  }
  const std::uint16_t tag = Le16(fmt);
  if (tag == kFormatExtensible) {
    if (size < 40 || Le16(fmt + 16) < 22) {
      return Fail(label, "'fmt ' chunk is too short for WAVE_FORMAT_EXTENSIBLE", error);
    }
    const std::uint8_t* guid = fmt + 24;
    if (Le16(guid) != kFormatPcm ||
        !std::equal(kPcmGuidTail.begin(), kPcmGuidTail.end(), guid + 2)) {
      return Fail(label, "unsupported WAVE_FORMAT_EXTENSIBLE sub-format (only PCM is played)",
                  error);
    }
  } else if (tag != kFormatPcm) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", tag);
    return Fail(label, std::string("unsupported format tag ") + hex + " (only PCM is played)",
                error);
  }
  const int channels = Le16(fmt + 2);
  const std::uint32_t rate = Le32(fmt + 4);
  const int block_align = Le16(fmt + 12);
  const int bits = Le16(fmt + 14);
  if (channels != 1 && channels != 2) {
    return Fail(label,
                "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)",
                error);
  }
  if (bits != 8 && bits != 16 && bits != 24) {
    return Fail(label,
                "unsupported sample size of " + std::to_string(bits) + " bits (8, 16 or 24 only)",
                error);
  }
  if (rate < 1000 || rate > 384000) {
    return Fail(label, "unsupported sample rate " + std::to_string(rate) + " Hz", error);
  }
  if (block_align != channels * bits / 8) {
    return Fail(label,
                "block align " + std::to_string(block_align) + " does not match " +
                    std::to_string(channels) + " channel(s) of " + std::to_string(bits) + " bits",
                error);
  }
  *format = {channels, static_cast<int>(rate), bits};
  return true;
}

}  // namespace

namespace {

enum class Parsed { kOk, kFailed, kNeedMore };

// Walks the chunks of a WAVE file of total_size bytes whose first bytes are `bytes`: finds the
// format and where the sample frames lie. The data chunk's body may lie beyond `bytes`; any
// chunk before it must not (kNeedMore asks for the whole file).
Parsed ParseWave(std::span<const std::uint8_t> bytes, std::size_t total_size,
                 const std::string& label, WaveLayout* out, std::string* error) {
  if (total_size < 12 || bytes.size() < 12) {
    Fail(label, "too short to be a WAVE file (" + std::to_string(total_size) + " bytes)", error);
    return Parsed::kFailed;
  }
  const std::uint8_t* base = bytes.data();
  if (std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0) {
    Fail(label, "not a RIFF/WAVE file", error);
    return Parsed::kFailed;
  }
  // The RIFF size may understate or overstate the file; trust whichever ends first.
  const std::size_t riff_end = std::min<std::size_t>(total_size, std::size_t{8} + Le32(base + 4));

  Span fmt, data;
  std::size_t pos = 12;
  while (pos + 8 <= riff_end && !(data.found && fmt.found)) {
    if (pos + 8 > bytes.size()) return Parsed::kNeedMore;
    const std::uint8_t* header = base + pos;
    const std::size_t size = Le32(header + 4);
    const std::size_t body = pos + 8;
    if (size > riff_end - body) {
      Fail(label,
           "file is truncated: chunk " + ChunkName(header) + " at byte " + std::to_string(pos) +
               " claims " + std::to_string(size) + " bytes, only " +
               std::to_string(riff_end - body) + " follow",
           error);
      return Parsed::kFailed;
    }
    Span* which = nullptr;
    if (std::memcmp(header, "fmt ", 4) == 0) which = &fmt;
    if (std::memcmp(header, "data", 4) == 0) which = &data;
    if (which != nullptr && !which->found) *which = {body, size, true};
    if (which == &fmt && body + size > bytes.size()) return Parsed::kNeedMore;
    // Chunks are padded to an even size; the pad byte may be missing at the very end.
    pos = body + size + (size & 1);
  }
  if (!data.found && pos + 1 < riff_end) {
    Fail(label, "file is truncated: incomplete chunk header at byte " + std::to_string(pos), error);
    return Parsed::kFailed;
  }
  if (!fmt.found) {
    Fail(label, "no 'fmt ' chunk", error);
    return Parsed::kFailed;
  }
  if (!data.found) {
    Fail(label, "no 'data' chunk", error);
    return Parsed::kFailed;
  }
  if (!CheckFormat(base + fmt.offset, fmt.size, label, &out->format, error)) {
    return Parsed::kFailed;
  }
  const WaveFormat& format = out->format;
  const std::size_t frame_bytes = static_cast<std::size_t>(format.channels * format.bits / 8);
  const std::size_t frames = data.size / frame_bytes;  // a trailing partial frame is dropped
  if (frames == 0) {
    Fail(label, "'data' chunk holds no complete sample frame", error);
    return Parsed::kFailed;
  }
  if (frames > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    Fail(label, "'data' chunk is too long", error);
    return Parsed::kFailed;
  }
  out->data_offset = data.offset;
  out->frames = static_cast<int>(frames);
  return Parsed::kOk;
}

// Decodes `count` samples of `bits` each.
void DecodeSamples(const std::uint8_t* p, std::size_t count, int bits, float* out) {
  float (*convert)(const std::uint8_t*) = bits == 8 ? Pcm8 : bits == 16 ? Pcm16 : Pcm24;
  const int sample_bytes = bits / 8;
  for (std::size_t i = 0; i < count; ++i, p += sample_bytes) out[i] = convert(p);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& path) { return File(std::fopen(path.c_str(), "rb"), &std::fclose); }

// The file's bytes from `from` to its end, or at most `limit` of them.
bool ReadBytes(std::FILE* file, const std::string& path, std::size_t limit,
               std::vector<std::uint8_t>* bytes, std::string* error) {
  bytes->clear();
  std::uint8_t buffer[65536];
  std::size_t got;
  while (bytes->size() < limit &&
         (got = std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes->size()), file)) > 0) {
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  if (std::ferror(file)) {
    return Fail(path, std::string("cannot read (") + std::strerror(errno) + ")", error);
  }
  return true;
}

}  // namespace

bool DecodeWave(std::span<const std::uint8_t> bytes, const std::string& label, WaveData* out,
                std::string* error) {
  WaveLayout layout;
  if (ParseWave(bytes, bytes.size(), label, &layout, error) != Parsed::kOk) return false;
  const std::size_t count = static_cast<std::size_t>(layout.frames) * layout.format.channels;
  out->format = layout.format;
  out->samples.resize(count);
  DecodeSamples(bytes.data() + layout.data_offset, count, layout.format.bits, out->samples.data());
  return true;
}

bool ReadWaveLayout(const std::string& path, WaveLayout* out, std::string* error) {
  File file = Open(path);
  if (!file) return Fail(path, std::string("cannot open (") + std::strerror(errno) + ")", error);
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  std::rewind(file.get());
  if (size < 0) return Fail(path, "cannot tell the file's size", error);
  // The chunks before the samples are normally a few dozen bytes.
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(file.get(), path, 65536, &bytes, error)) return false;
  const Parsed parsed = ParseWave(bytes, static_cast<std::size_t>(size), path, out, error);
  if (parsed != Parsed::kNeedMore) return parsed == Parsed::kOk;
  std::rewind(file.get());
  if (!ReadBytes(file.get(), path, static_cast<std::size_t>(size), &bytes, error)) return false;
  return ParseWave(bytes, static_cast<std::size_t>(size), path, out, error) == Parsed::kOk;
}

bool ReadWaveFrames(std::FILE* file, const WaveLayout& layout, int first, int count, float* out,
                    std::vector<std::uint8_t>* scratch) {
  const int sample_bytes = layout.format.bits / 8;
  const std::size_t frame_bytes = static_cast<std::size_t>(layout.format.channels) * sample_bytes;
  scratch->resize(frame_bytes * static_cast<std::size_t>(count));
  if (std::fseek(file, static_cast<long>(layout.data_offset + frame_bytes * first), SEEK_SET) !=
          0 ||
      std::fread(scratch->data(), 1, scratch->size(), file) != scratch->size()) {
    return false;
  }
  DecodeSamples(scratch->data(), static_cast<std::size_t>(count) * layout.format.channels,
                layout.format.bits, out);
  return true;
}

bool ReadWaveFile(const std::string& path, WaveData* out, std::string* error) {
  File file = Open(path);
  if (!file) return Fail(path, std::string("cannot open (") + std::strerror(errno) + ")", error);
  std::vector<std::uint8_t> bytes;
  if (!ReadBytes(file.get(), path, std::numeric_limits<std::size_t>::max(), &bytes, error)) {
    return false;
  }
  return DecodeWave(bytes, path, out, error);
}

bool WriteWaveFile(const std::string& path, const std::vector<float>& interleaved_stereo, int rate,
                   std::string* error) {
  if (interleaved_stereo.size() % 2 != 0) {
    return Fail(path, "stereo buffer has an odd number of samples", error);
  }
  if (rate <= 0) return Fail(path, "invalid sample rate " + std::to_string(rate), error);
  const std::uint64_t data_bytes = interleaved_stereo.size() * 2;
  if (data_bytes > 0xFFFFFFFFull - 36) return Fail(path, "too long for a WAVE file", error);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + data_bytes);
  const auto put16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const auto tag = [&](const char* id) { bytes.insert(bytes.end(), id, id + 4); };
  tag("RIFF");
  put32(static_cast<std::uint32_t>(36 + data_bytes));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kFormatPcm);
  put16(2);
  put32(static_cast<std::uint32_t>(rate));
  put32(static_cast<std::uint32_t>(rate) * 4);
  put16(4);
  put16(16);
  tag("data");
  put32(static_cast<std::uint32_t>(data_bytes));
  for (float s : interleaved_stereo) {
    const float clamped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    const float scaled = std::nearbyint(clamped * 32768.0f);
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::min(scaled, 32767.0f))));
  }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) return Fail(path, std::string("cannot create (") + std::strerror(errno) + ")", error);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    return Fail(path, std::string("cannot write (") + std::strerror(errno) + ")", error);
  }
  return true;
}

}  // namespace platform
