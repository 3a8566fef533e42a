/*
 * Turns RIFF/WAVE bytes into float samples, and writes stereo floats back as 16-bit PCM. Reading
 * has two steps: a walk over the chunks settles the format and the place of the sample frames in a
 * WaveLayout, then samples are converted from that place. The walk gets its bytes through
 * ByteSource, so memory and open files pass the same checks. Whole-clip readers also apply the
 * held-sound bound before allocating; streaming skips it and decodes runs of frames through a
 * FrameReader, which relies on a layout taken earlier from the same file. Paths ending in .ogg
 * branch off before any of this.
 */
#include "platform/audio/wave_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/file.h"

#if BRUMVIK_OGG
#include "platform/audio/ogg_file.h"
#endif

namespace platform {
namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
// With this tag the real format code sits in the sub-format GUID further into the chunk, so
// CheckFormat looks there as well.
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The sub-format GUID of WAVE_FORMAT_EXTENSIBLE PCM, as stored in the file, after the leading
// 16-bit format code 0x0001.
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: 0x44
// 0xAC gives 0xAC44, which is 44100.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t Le32(const std::uint8_t* p) {
  // Each byte is widened before its shift; a plain int would overflow when the top byte is 0x80 or
  // more.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A chunk id fit for a message: unprintable bytes shown as '?'.
std::string ChunkName(const std::uint8_t* p) {
  std::string name = "'";
  for (int i = 0; i < 4; ++i) name += (p[i] >= 0x20 && p[i] < 0x7F) ? static_cast<char>(p[i]) : '?';
  return name + "'";
}

Status Fail(const std::string& label, const std::string& what) {
  return Status::Error(label + ": " + what);
}

// 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
float Pcm8(const std::uint8_t* p) {
  return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
}

// The cast to a signed type restores the sign: 0x8000 becomes -32768 and so -1, while 0x7FFF stays
// just below 1.
float Pcm16(const std::uint8_t* p) {
  return static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
}

float Pcm24(const std::uint8_t* p) {
  std::int32_t v = static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16);
  // Sign extension by hand, as there is no 24-bit type: FF FF FF reads as 16777215 and becomes -1.
  // A float holds every 24-bit value exactly.
  if (v >= 0x800000) v -= 0x1000000;
  return static_cast<float>(v) / 8388608.0f;
}

// `size` is the length the chunk claims, which may exceed what `fmt` holds; the caller supplies
// the first 40 bytes, and nothing beyond them is read here.
Result<WaveFormat> CheckFormat(const std::uint8_t* fmt, std::size_t size,
                               const std::string& label) {
  if (size < 16) {
    return Fail(label, "'fmt ' chunk is too short (" + std::to_string(size) + " bytes, needs 16)");
  }
  const std::uint16_t tag = Le16(fmt);
  if (tag == kFormatExtensible) {
    // The extended form is 16 basic bytes, a 2-byte extension length at offset 16, and an
    // extension of at least 22 bytes: 40 in all.
    if (size < 40 || Le16(fmt + 16) < 22) {
      return Fail(label, "'fmt ' chunk is too short for WAVE_FORMAT_EXTENSIBLE");
    }
    // The GUID's first two bytes carry the format code; the other 14 must match the fixed tail, or
    // the code would mean something else.
    const std::uint8_t* guid = fmt + 24;
    if (Le16(guid) != kFormatPcm ||
        !std::equal(kPcmGuidTail.begin(), kPcmGuidTail.end(), guid + 2)) {
      return Fail(label, "unsupported WAVE_FORMAT_EXTENSIBLE sub-format (only PCM is played)");
    }
  } else if (tag != kFormatPcm) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", tag);
    return Fail(label, std::string("unsupported format tag ") + hex + " (only PCM is played)");
  }
  const int channels = Le16(fmt + 2);
  const std::uint32_t rate = Le32(fmt + 4);
  const int block_align = Le16(fmt + 12);
  const int bits = Le16(fmt + 14);
  if (channels != 1 && channels != 2) {
    return Fail(label,
                "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)");
  }
  if (bits != 8 && bits != 16 && bits != 24) {
    return Fail(label,
                "unsupported sample size of " + std::to_string(bits) + " bits (8, 16 or 24 only)");
  }
  // The upper bound also makes the later cast to int lossless and keeps an hour's frame count
  // within an int.
  if (rate < 1000 || rate > 384000) {
    return Fail(label,
                "unsupported sample rate " + std::to_string(rate) + " Hz (1000 to 384000 Hz)");
  }
  // Decoding steps by channels * bits / 8, so samples must be tightly packed. Stereo 24-bit needs
  // 6; a file that pads each sample to 4 bytes says 8 and is refused.
  if (block_align != channels * bits / 8) {
    return Fail(label, "block align " + std::to_string(block_align) + " does not match " +
                           std::to_string(channels) + " channel(s) of " + std::to_string(bits) +
                           " bits");
  }
  return WaveFormat{channels, static_cast<int>(rate), bits};
}

}  // namespace

namespace {

// Where the bytes of a WAVE file come from: memory, or an open file read a piece at a time so
// that only the chunks that matter are ever read.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Size() const = 0;
  // Copies `n` bytes from `offset` (which lie inside Size()) to `out`; false when they cannot
  // be read.
  virtual bool Read(std::size_t offset, std::size_t n, std::uint8_t* out) = 0;
};

// Does no bounds check of its own: ParseWave asks only for ranges inside Size(). The bytes are
// borrowed and must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t Size() const override { return bytes_.size(); }
  bool Read(std::size_t offset, std::size_t n, std::uint8_t* out) override {
    std::copy_n(bytes_.data() + offset, n, out);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Borrows the open file and never closes it; the File in the calling function does that and must
// outlive this object.
class FileSource : public ByteSource {
 public:
  FileSource(std::FILE* file, std::size_t size) : file_(file), size_(size) {}
  std::size_t Size() const override { return size_; }
  bool Read(std::size_t offset, std::size_t n, std::uint8_t* out) override {
    // Where long has 32 bits a large offset would not survive the cast, so it is refused before
    // the seek.
    return offset <= static_cast<std::size_t>(std::numeric_limits<long>::max()) &&
           std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, n, file_) == n;
  }

 private:
  std::FILE* file_;
  std::size_t size_;
};

Status CannotRead(const std::string& label, std::size_t offset) {
  return Fail(label, "cannot read at byte " + std::to_string(offset));
}

// Walks the chunks of a WAVE file: finds the format and where the sample frames lie. Reads the
// RIFF header, each chunk header up to 'fmt ' and 'data', and the format's own bytes; nothing
// else.
Result<WaveLayout> ParseWave(ByteSource& source, const std::string& label) {
  const std::size_t total_size = source.Size();
  std::uint8_t head[12];
  if (total_size < 12) {
    return Fail(label, "too short to be a WAVE file (" + std::to_string(total_size) + " bytes)");
  }
  if (!source.Read(0, 12, head)) return CannotRead(label, 0);
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return Fail(label, "not a RIFF/WAVE file");
  }
  // The RIFF size may understate or overstate the file; trust whichever ends first.
  const std::size_t riff_end = std::min<std::size_t>(total_size, std::size_t{8} + Le32(head + 4));

  // The format's fields all lie in its first 40 bytes.
  std::array<std::uint8_t, 40> fmt{};
  // Keeps the claimed length, while the array holds at most 40 bytes of it; CheckFormat judges the
  // chunk by this number.
  std::size_t fmt_size = 0;
  bool fmt_found = false, data_found = false;
  std::size_t data_offset = 0, data_size = 0;
  std::size_t pos = 12;
  // The condition keeps a whole 8-byte header inside riff_end, so body never passes riff_end and
  // the subtraction below cannot wrap. The two chunks may come in either order, and the walk ends
  // once both are found.
  while (pos + 8 <= riff_end && !(data_found && fmt_found)) {
    std::uint8_t header[8];
    if (!source.Read(pos, 8, header)) return CannotRead(label, pos);
    const std::size_t size = Le32(header + 4);
    const std::size_t body = pos + 8;
    if (size > riff_end - body) {
      return Fail(label, "file is truncated: chunk " + ChunkName(header) + " at byte " +
                             std::to_string(pos) + " claims " + std::to_string(size) +
                             " bytes, only " + std::to_string(riff_end - body) + " follow");
    }
    // The first 'fmt ' counts; a repeat met before 'data' is stepped over like an unknown chunk.
    // The same holds for a repeated 'data'.
    if (std::memcmp(header, "fmt ", 4) == 0 && !fmt_found) {
      if (size > kMaxFormatBytes) {
        return Fail(label, "'fmt ' chunk at byte " + std::to_string(pos) + " claims " +
                               std::to_string(size) + " bytes, more than the " +
                               std::to_string(kMaxFormatBytes) + " a format may take");
      }
      fmt_found = true;
      fmt_size = size;
      if (!source.Read(body, std::min(size, fmt.size()), fmt.data())) {
        return CannotRead(label, body);
      }
    } else if (std::memcmp(header, "data", 4) == 0 && !data_found) {
      // Only the position is noted. The size check above has already shown that the whole body
      // lies inside the source.
      data_found = true;
      data_offset = body;
      data_size = size;
    }
    // Chunks are padded to an even size; the pad byte may be missing at the very end.
    pos = body + size + (size & 1);
  }
  // Two to seven bytes left over are a header cut short: with riff_end 50 and pos 44, six remain.
  // A single stray byte is let through, and the missing chunk is reported instead.
  if (!data_found && pos + 1 < riff_end) {
    return Fail(label, "file is truncated: incomplete chunk header at byte " + std::to_string(pos));
  }
  if (!fmt_found) return Fail(label, "no 'fmt ' chunk");
  if (!data_found) return Fail(label, "no 'data' chunk");
  Result<WaveFormat> format = CheckFormat(fmt.data(), fmt_size, label);
  if (!format) return format.status();
  // CheckFormat leaves only 1, 2, 3, 4 or 6 here, so the division cannot be by zero.
  const std::size_t frame_bytes = static_cast<std::size_t>(format->channels * format->bits / 8);
  const std::size_t frames = data_size / frame_bytes;  // a trailing partial frame is dropped
  if (frames == 0) return Fail(label, "'data' chunk holds no complete sample frame");
  // Also protects the cast to int below: 3600 s at the highest rate, 384000 Hz, is 1,382,400,000
  // frames, which fits.
  if (frames > static_cast<std::size_t>(kMaxWaveSeconds) * static_cast<std::size_t>(format->rate)) {
    return Fail(label, "'data' chunk holds " + std::to_string(frames) + " frames at " +
                           std::to_string(format->rate) +
                           " Hz, longer than the hour a sound may last");
  }
  WaveLayout layout;
  layout.format = *format;
  layout.data_offset = data_offset;
  layout.frames = static_cast<int>(frames);
  return layout;
}

// Counts complete frames only, so it can be less than the chunk's size: 1003 bytes of 16-bit
// stereo make 250 frames, or 1000 bytes.
std::size_t DataBytes(const WaveLayout& layout) {
  return static_cast<std::size_t>(layout.frames) *
         static_cast<std::size_t>(layout.format.channels) *
         static_cast<std::size_t>(layout.format.bits / 8);
}

// A clip decoded whole must fit the bound for held sound.
Status CheckHeld(const WaveLayout& layout, const std::string& label) {
  const std::size_t bytes = DataBytes(layout);
  // The bound is on stored bytes, not decoded floats: 64 MiB of 16-bit stereo at 44100 Hz lasts
  // about 380 seconds.
  if (bytes <= kMaxHeldBytes) return Status();
  return Fail(label, "'data' chunk of " + std::to_string(bytes) + " bytes is more than the " +
                         std::to_string(kMaxHeldBytes >> 20) +
                         " MiB a clip may hold in memory (only music streams from its file)");
}

// Decodes `count` samples of `bits` each.
void DecodeSamples(const std::uint8_t* p, std::size_t count, int bits, float* out) {
  // Anything but 8 or 16 is taken as 24, which holds because CheckFormat admits no other size.
  float (*convert)(const std::uint8_t*) = bits == 8 ? Pcm8 : bits == 16 ? Pcm16 : Pcm24;
  const int sample_bytes = bits / 8;
  for (std::size_t i = 0; i < count; ++i, p += sample_bytes) out[i] = convert(p);
}

// `data` points at the first sample frame and must hold DataBytes(layout) bytes.
WaveData Decoded(const WaveLayout& layout, const std::uint8_t* data) {
  WaveData out;
  out.format = layout.format;
  out.samples.resize(static_cast<std::size_t>(layout.frames) *
                     static_cast<std::size_t>(layout.format.channels));
  DecodeSamples(data, out.samples.size(), layout.format.bits, out.samples.data());
  return out;
}

File Open(const std::string& path) { return File(OpenFile(path, "rb"), &std::fclose); }

// The size of an open file, read from its end.
Result<std::size_t> FileSize(std::FILE* file, const std::string& path) {
  // Leaves the position at the end, which does no harm because FileSource seeks before each read.
  if (std::fseek(file, 0, SEEK_END) != 0) return Fail(path, "cannot tell the file's size");
  const long size = std::ftell(file);
  // ftell reports failure as -1, which would turn into an enormous size if cast unchecked.
  if (size < 0) return Fail(path, "cannot tell the file's size");
  return static_cast<std::size_t>(size);
}

// Reads errno, so call it straight after the failed open, before another library call can change
// it.
Status CannotOpen(const std::string& path) {
  return Fail(path, std::string("cannot open (") + std::strerror(errno) + ")");
}

// Owns the file for as long as the stream lives. The file position and scratch buffer are shared
// between calls, so two reads must not overlap.
class WaveFrames : public FrameReader {
 public:
  WaveFrames(File file, const WaveLayout& layout) : file_(std::move(file)), layout_(layout) {}
  bool Read(int first, int count, float* out) override {
    return ReadWaveFrames(file_.get(), layout_, first, count, out, &scratch_);
  }

 private:
  File file_;
  WaveLayout layout_;
  std::vector<std::uint8_t> scratch_;
};

// An Ogg Vorbis clip, told by its name, goes to its decoder where the build has one.
bool IsOgg(const std::string& path) { return path.ends_with(".ogg"); }

#if !BRUMVIK_OGG
// Without the decoder, the functions below take the names the public readers call, so those need
// no conditional code of their own.
Status NoOgg(const std::string& path) {
  return Fail(path, "Ogg Vorbis is played only by the web build of the game");
}
Result<WaveData> ReadOggFile(const std::string& path) { return NoOgg(path); }
Result<WaveLayout> ReadOggLayout(const std::string& path) { return NoOgg(path); }
// Carries no message; the reason for the refusal comes from ReadOggLayout, which a caller needs
// first to have a layout.
std::unique_ptr<FrameReader> OpenOggFrames(const std::string&) { return nullptr; }
#endif

}  // namespace

Result<WaveData> DecodeWave(std::span<const std::uint8_t> bytes, const std::string& label) {
  MemorySource source(bytes);
  Result<WaveLayout> layout = ParseWave(source, label);
  if (!layout) return layout.status();
  // Must come before Decoded, which allocates a float for each sample.
  if (Status held = CheckHeld(*layout, label); !held) return held;
  return Decoded(*layout, bytes.data() + layout->data_offset);
}

// Applies no held-sound bound, so music too big to decode whole still gets a layout. The file is
// closed on return, and OpenFrames opens it again.
Result<WaveLayout> ReadWaveLayout(const std::string& path) {
  if (IsOgg(path)) return ReadOggLayout(path);
  File file = Open(path);
  if (!file) return CannotOpen(path);
  Result<std::size_t> size = FileSize(file.get(), path);
  if (!size) return size.status();
  FileSource source(file.get(), *size);
  return ParseWave(source, path);
}

Result<WaveData> ReadWaveFile(const std::string& path) {
  if (IsOgg(path)) return ReadOggFile(path);
  File file = Open(path);
  if (!file) return CannotOpen(path);
  Result<std::size_t> size = FileSize(file.get(), path);
  if (!size) return size.status();
  FileSource source(file.get(), *size);
  Result<WaveLayout> layout = ParseWave(source, path);
  if (!layout) return layout.status();
  if (Status held = CheckHeld(*layout, path); !held) return held;
  // Only the sample frames, which the layout has checked lie inside the file.
  std::vector<std::uint8_t> data(DataBytes(*layout));
  if (!source.Read(layout->data_offset, data.size(), data.data())) {
    return CannotRead(path, layout->data_offset);
  }
  // Stored bytes and floats exist side by side here. An 8-bit sample grows from one byte to four,
  // so a clip at the 64 MiB bound needs another 256 MiB.
  return Decoded(*layout, data.data());
}

// The range is not checked here: the caller keeps first + count within layout.frames and gives
// `out` room for count * channels floats.
bool ReadWaveFrames(std::FILE* file, const WaveLayout& layout, int first, int count, float* out,
                    std::vector<std::uint8_t>* scratch) {
  const int sample_bytes = layout.format.bits / 8;
  const std::size_t frame_bytes = static_cast<std::size_t>(layout.format.channels) * sample_bytes;
  scratch->resize(frame_bytes * static_cast<std::size_t>(count));
  // Seeks on each call, so runs may be read in any order. For 16-bit stereo with data at byte 44,
  // frame 100 starts at 44 + 4 * 100 = 444.
  if (std::fseek(file, static_cast<long>(layout.data_offset + frame_bytes * first), SEEK_SET) !=
          0 ||
      std::fread(scratch->data(), 1, scratch->size(), file) != scratch->size()) {
    return false;
  }
  DecodeSamples(scratch->data(), static_cast<std::size_t>(count) * layout.format.channels,
                layout.format.bits, out);
  return true;
}

// A WAVE file is not parsed again, so `layout` must come from this same path; the Ogg branch does
// not use it.
std::unique_ptr<FrameReader> OpenFrames(const std::string& path, const WaveLayout& layout) {
  if (IsOgg(path)) return OpenOggFrames(path);
  File file = Open(path);
  if (!file) return nullptr;
  return std::make_unique<WaveFrames>(std::move(file), layout);
}

Status WriteWaveFile(const std::string& path, const std::vector<float>& interleaved_stereo,
                     int rate) {
  if (interleaved_stereo.size() % 2 != 0) {
    return Fail(path, "stereo buffer has an odd number of samples");
  }
  if (rate <= 0) return Fail(path, "invalid sample rate " + std::to_string(rate));
  const std::uint64_t data_bytes = interleaved_stereo.size() * 2;
  // The RIFF size field holds 36 + data_bytes in 32 bits; checking here keeps the casts below from
  // cutting it off.
  if (data_bytes > 0xFFFFFFFFull - 36) return Fail(path, "too long for a WAVE file");

  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + data_bytes);
  // Low byte first. The casts drop the higher bits, so put32 can pass it either half.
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
  // Counts everything after this field: 4 bytes for WAVE, 24 for the 'fmt ' chunk and 8 for the
  // data header. One stereo frame gives 40, in a file of 48 bytes.
  put32(static_cast<std::uint32_t>(36 + data_bytes));
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(kFormatPcm);
  put16(2);
  put32(static_cast<std::uint32_t>(rate));
  // Bytes per second, then bytes per frame: two channels of two bytes make 4, so 44100 Hz gives
  // 176400.
  put32(static_cast<std::uint32_t>(rate) * 4);
  put16(4);
  put16(16);
  tag("data");
  put32(static_cast<std::uint32_t>(data_bytes));
  for (float s : interleaved_stereo) {
    // NaN needs its own case: clamp would pass it through, and converting it to an integer is
    // undefined.
    const float clamped = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
    // The same factor Pcm16 divides by, so samples read from a 16-bit file are written back
    // unchanged.
    const float scaled = std::nearbyint(clamped * 32768.0f);
    // 1.0 scales to 32768, one more than 16 bits can hold, so it is capped at 32767; -1.0 gives
    // -32768, which fits.
    put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::min(scaled, 32767.0f))));
  }

  // Opening for writing empties an existing file, so it waits until the arguments have passed and
  // the bytes are ready.
  File file(OpenFile(path, "wb"), &std::fclose);
  if (!file) return Fail(path, std::string("cannot create (") + std::strerror(errno) + ")");
  // The flush brings out late write errors, such as a full disk, while they can still be reported;
  // the result of the closing fclose is dropped.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    return Fail(path, std::string("cannot write (") + std::strerror(errno) + ")");
  }
  return Status();
}

}  // namespace platform
