// Decoded pictures: 8-bit RGBA in memory, whatever the file stored.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace platform {

// Pixel bytes, left as they are when made: a decoder writes every one of them, so zeroing tens
// of megabytes of pictures first would be wasted work.
class Pixels {
 public:
  Pixels() = default;
  explicit Pixels(size_t size) : bytes_(new uint8_t[size]), size_(size) {}

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  const uint8_t& operator[](size_t i) const { return bytes_[i]; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

struct Image {
  int width = 0;
  int height = 0;
  Pixels rgba;  // width * height * 4, rows top to bottom
};

// The largest side of a picture we decode. The game's largest picture is 1024 a side; 4096 is a
// texture size every renderer SDL picks accepts, and it keeps one decoded picture within 64 MiB.
// A file's header is checked against it before any pixel memory is taken.
inline constexpr int kMaxPictureSide = 4096;

// Reads a PNG file; a failure names the file. With `cancel`, the decoding gives up between rows
// once it is set (another thread sets it); with `rows_read`, every row read is counted there.
Result<Image> LoadPng(const std::string& path, const std::atomic<bool>* cancel = nullptr,
                      std::atomic<size_t>* rows_read = nullptr);

// Writes 8-bit RGBA pixels as a PNG file.
Status SavePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace platform
