// Decoded pictures: 8-bit RGBA in memory, whatever the file stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, rows top to bottom
};

// Reads a PNG file. On failure returns false and says why in *error (naming the file).
bool LoadPng(const std::string& path, Image* image, std::string* error);

// Writes 8-bit RGBA pixels as a PNG file.
bool SavePng(const std::string& path, int width, int height, const uint8_t* rgba,
             std::string* error);

}  // namespace platform
