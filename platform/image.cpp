#include "platform/image.h"

#include <png.h>

#include <cstring>

namespace platform {

bool LoadPng(const std::string& path, Image* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": cannot read PNG: " + png.message;
    return false;
  }
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    *error = path + ": unreasonable picture size";
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->rgba.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr)) {
    *error = path + ": corrupt PNG: " + png.message;
    png_image_free(&png);
    image->rgba.clear();
    return false;
  }
  return true;
}

bool SavePng(const std::string& path, int width, int height, const uint8_t* rgba,
             std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path.c_str(), 0, rgba, 0, nullptr)) {
    *error = path + ": cannot write PNG: " + png.message;
    return false;
  }
  return true;
}

}  // namespace platform
