// Reading and writing RIFF/WAVE files. The game's clips are uncompressed PCM: 8-bit unsigned,
// 16- or 24-bit signed little-endian, mono or stereo, at any sample rate. Decoded samples are
// floats in [-1, 1), interleaved left/right for stereo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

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

// Decodes a whole WAVE file held in memory. `label` names the file in error messages. Unknown
// chunks are skipped. On failure returns false and sets *error to "<label>: <what is wrong>";
// never reads outside `bytes`.
bool DecodeWave(std::span<const std::uint8_t> bytes, const std::string& label, WaveData* out,
                std::string* error);

// Reads and decodes the file at `path`; errors as for DecodeWave, also for a missing file.
bool ReadWaveFile(const std::string& path, WaveData* out, std::string* error);

// Where the sample frames of a WAVE file lie, for reading them a few at a time (music is
// streamed from its file instead of being held in memory).
struct WaveLayout {
  WaveFormat format;
  std::size_t data_offset = 0;  // bytes from the start of the file
  int frames = 0;
};

// Reads the chunks before the samples; errors as for DecodeWave.
bool ReadWaveLayout(const std::string& path, WaveLayout* out, std::string* error);

// Decodes `count` frames from frame `first` of an open file into interleaved floats; false when
// they cannot be read. `scratch` holds the bytes and keeps its capacity between calls.
bool ReadWaveFrames(std::FILE* file, const WaveLayout& layout, int first, int count, float* out,
                    std::vector<std::uint8_t>* scratch);

// Writes interleaved stereo floats as a 16-bit PCM stereo WAVE file at `rate` frames per
// second. Samples beyond [-1, 1] are clamped. On failure returns false with *error set.
bool WriteWaveFile(const std::string& path, const std::vector<float>& interleaved_stereo, int rate,
                   std::string* error);

}  // namespace platform
