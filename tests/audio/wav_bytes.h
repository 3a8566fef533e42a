// Builds small WAVE files byte by byte for the sound tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace wav_bytes {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

inline void PutId(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(id[i]));
}

// Appends element by element (GCC 12 misreports range inserts into byte vectors at -O2).
inline void Append(Bytes& b, const Bytes& more) {
  for (std::uint8_t x : more) b.push_back(x);
}

// One chunk: id, size, body and the pad byte after an odd-sized body.
inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b;
  PutId(b, id);
  Put32(b, static_cast<std::uint32_t>(body.size()));
  Append(b, body);
  if (body.size() % 2 != 0) b.push_back(0);
  return b;
}

// A plain PCM 'fmt ' body; block align and byte rate follow from the other fields.
inline Bytes FmtBody(int channels, int rate, int bits, int tag = 1) {
  Bytes b;
  Put16(b, static_cast<std::uint32_t>(tag));
  Put16(b, static_cast<std::uint32_t>(channels));
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * channels * bits / 8));
  Put16(b, static_cast<std::uint32_t>(channels * bits / 8));
  Put16(b, static_cast<std::uint32_t>(bits));
  return b;
}

// A WAVE_FORMAT_EXTENSIBLE 'fmt ' body with the given sub-format code (1 = PCM, 3 = float).
inline Bytes ExtensibleFmtBody(int channels, int rate, int bits, int subformat) {
  Bytes b = FmtBody(channels, rate, bits, 0xFFFE);
  Put16(b, 22);                                // extension size
  Put16(b, static_cast<std::uint32_t>(bits));  // valid bits
  Put32(b, channels == 1 ? 0x4 : 0x3);         // speaker mask
  Put16(b, static_cast<std::uint32_t>(subformat));
  for (std::uint8_t x :
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    b.push_back(x);
  }
  return b;
}

// RIFF/WAVE around the given chunks, with a correct RIFF size.
inline Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes body;
  PutId(body, "WAVE");
  for (const Bytes& c : chunks) Append(body, c);
  Bytes b;
  PutId(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(body.size()));
  Append(b, body);
  return b;
}

inline Bytes Pcm16(std::initializer_list<int> samples) {
  Bytes b;
  for (int s : samples) Put16(b, static_cast<std::uint32_t>(static_cast<std::uint16_t>(s)));
  return b;
}

inline Bytes Pcm16(const std::vector<int>& samples) {
  Bytes b;
  for (int s : samples) Put16(b, static_cast<std::uint32_t>(static_cast<std::uint16_t>(s)));
  return b;
}

// A whole 16-bit PCM file.
inline Bytes Wave16(int channels, int rate, const std::vector<int>& samples) {
  return Riff({Chunk("fmt ", FmtBody(channels, rate, 16)), Chunk("data", Pcm16(samples))});
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fresh, empty folder for one test, removed with the object.
class TempDir {
 public:
  explicit TempDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("brumvik_audio_" + name + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace wav_bytes
