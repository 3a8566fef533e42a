// Reading and writing RIFF/WAVE files. The game's clips are uncompressed PCM: 8-bit unsigned,
// 16- or 24-bit signed little-endian, mono or stereo, at any sample rate. Decoded samples are
// floats in [-1, 1), interleaved left/right for stereo. The readers by path also take an Ogg
// Vorbis file (.ogg, ogg_file.h) where the build plays them (the web's); elsewhere such a file
// is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

struct WaveFormat {
  int channels = 0;  // 1 or 2
  int rate = 0;      // frames per second
  int bits = 0;      // bits per stored sample: 8, 16 or 24
};

struct WaveData {
  WaveFormat format;
  std::vector<float> samples;  // interleaved, channels per frame

  int Frames() const {
    return format.channels > 0 ? static_cast<int>(samples.size()) / format.channels : 0;
  }
};

// What a damaged or hostile header can ask for is bounded: no sound lasts longer than an hour,
// no clip decoded whole holds more than kMaxHeldBytes of samples (longer music streams from its
// file), and a format description is a few dozen bytes. Beyond these a file is refused with a
// message saying which size is wrong, and nothing is allocated for more than the file holds.
inline constexpr int kMaxWaveSeconds = 3600;
inline constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxFormatBytes = 1024;

// Decodes a whole WAVE file held in memory. `label` names the file in error messages. Unknown
// chunks are skipped. A failure says "<label>: <what is wrong>"; never reads outside `bytes`.
Result<WaveData> DecodeWave(std::span<const std::uint8_t> bytes, const std::string& label);

// Reads and decodes the file at `path`; errors as for DecodeWave, also for a missing file.
// Reads only the chunks it needs, so a damaged size never makes it read or hold more.
Result<WaveData> ReadWaveFile(const std::string& path);

// Where the sample frames of a WAVE file lie, for reading them a few at a time (music is
// streamed from its file instead of being held in memory).
struct WaveLayout {
  WaveFormat format;
  std::size_t data_offset = 0;  // bytes from the start of the file
  int frames = 0;
};

// Reads the chunk headers and the format; errors as for DecodeWave.
Result<WaveLayout> ReadWaveLayout(const std::string& path);

// Decodes `count` frames from frame `first` of an open file into interleaved floats; false when
// they cannot be read. `scratch` holds the bytes and keeps its capacity between calls.
bool ReadWaveFrames(std::FILE* file, const WaveLayout& layout, int first, int count, float* out,
                    std::vector<std::uint8_t>* scratch);

// A streamed clip's file, open for reading its frames a run at a time.
class FrameReader {
 public:
  virtual ~FrameReader() = default;
  // Decodes `count` frames from frame `first` into interleaved floats; false when they cannot
  // be read.
  virtual bool Read(int first, int count, float* out) = 0;
};

// Opens the file ReadWaveLayout described as `layout`; nothing when it cannot be opened.
std::unique_ptr<FrameReader> OpenFrames(const std::string& path, const WaveLayout& layout);

// Writes interleaved stereo floats as a 16-bit PCM stereo WAVE file at `rate` frames per
// second. Samples beyond [-1, 1] are clamped.
Status WriteWaveFile(const std::string& path, const std::vector<float>& interleaved_stereo,
                     int rate);

}  // namespace platform
