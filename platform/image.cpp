#include "platform/image.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace platform {

namespace {

// libpng reports a failure through a callback that must not return: the message is kept here
// and the call jumps back to the Guarded() step that was running.
struct PngReader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[160] = "";

  ~PngReader() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (file) std::fclose(file);
  }
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}  // the picture still decodes: say nothing

// Runs one step of libpng work; false when libpng gave up (the message is in the reader). The
// step must hold nothing that needs destroying: a failure jumps straight out of it.
template <class Step>
bool Guarded(PngReader& reader, const Step& step) {
  if (setjmp(png_jmpbuf(reader.png))) return false;
  step();
  return true;
}

}  // namespace

Result<Image> LoadPng(const std::string& path, const std::atomic<bool>* cancel,
                      std::atomic<size_t>* rows_read) {
  PngReader r;
  r.file = OpenFile(path, "rb");
  if (!r.file) return Status::Error(path + ": cannot open (" + std::strerror(errno) + ")");
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnPngError, OnPngWarning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.info) return Status::Error(path + ": out of memory for a PNG reader");

  // Text and other side chunks are kept by libpng as it meets them: a damaged file cannot make
  // it hold more than a few of them, nor a large one.
  png_set_chunk_cache_max(r.png, 64);
  png_set_chunk_malloc_max(r.png, 4 << 20);

  png_uint_32 width = 0, height = 0;
  if (!Guarded(r, [&] {
        png_init_io(r.png, r.file);
        png_read_info(r.png, r.info);
        width = png_get_image_width(r.png, r.info);
        height = png_get_image_height(r.png, r.info);
      })) {
    return Status::Error(path + ": cannot read PNG: " + r.message);
  }
  // From the header alone, before any pixel memory is taken.
  if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return Status::Error(path + ": picture is " + std::to_string(width) + "x" +
                         std::to_string(height) + ", larger than " +
                         std::to_string(kMaxPictureSide) + " a side");
  }

  // Whatever the file stores becomes 8-bit RGBA: palettes and small greys expanded, 16-bit
  // scaled down, grey copied to red, green and blue, and an opaque alpha added when none.
  int passes = 1;
  size_t row_bytes = 0;
  if (!Guarded(r, [&] {
        png_set_expand(r.png);
        png_set_scale_16(r.png);
        png_set_gray_to_rgb(r.png);
        png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
        passes = png_set_interlace_handling(r.png);
        png_read_update_info(r.png, r.info);
        row_bytes = png_get_rowbytes(r.png, r.info);
      })) {
    return Status::Error(path + ": cannot read PNG: " + r.message);
  }
  if (row_bytes != size_t{width} * 4)
    return Status::Error(path + ": cannot read PNG: no 8-bit RGBA conversion for it");

  Image image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgba = Pixels(row_bytes * height);  // every row is read into below
  // Row by row, so a decoding stopped from another thread ends within one row. An interlaced
  // picture passes over the rows several times, each pass filling in more of their pixels.
  bool stopped = false;
  uint8_t* const pixels = image.rgba.data();
  if (!Guarded(r, [&] {
        for (int pass = 0; pass < passes && !stopped; ++pass) {
          for (png_uint_32 y = 0; y < height; ++y) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
              stopped = true;
              break;
            }
            png_read_row(r.png, pixels + y * row_bytes, nullptr);
            if (rows_read) rows_read->fetch_add(1, std::memory_order_relaxed);
          }
        }
      })) {
    return Status::Error(path + ": corrupt PNG: " + r.message);
  }
  if (stopped) return Status::Error(path + ": decoding stopped");
  return image;
}

Status SavePng(const std::string& path, int width, int height, const uint8_t* rgba) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(width);
  png.height = static_cast<png_uint_32>(height);
  png.format = PNG_FORMAT_RGBA;
  std::FILE* file = OpenFile(path, "wb");
  if (!file) return Status::Error(path + ": cannot write PNG: " + std::strerror(errno));
  const bool written = png_image_write_to_stdio(&png, file, 0, rgba, 0, nullptr);
  if (std::fclose(file) != 0 || !written) {
    return Status::Error(path + ": cannot write PNG: " +
                         (written ? std::string(std::strerror(errno)) : png.message));
  }
  return Status();
}

}  // namespace platform
