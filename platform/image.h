// Decoded pictures: 8-bit RGBA in memory, whatever the file stored.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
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
