// Named pictures for sprites. A material is declared with its PNG file at once, so sprites can
// point at it, and its pixels are decoded later, possibly on a worker thread; "transparent"
// materials blend by alpha, opaque ones cover what lies below.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/status.h"

namespace platform {

struct Material {
  std::string name;
  std::string path;  // the PNG file
  bool transparent = true;
  int index = 0;  // position in the library, for per-renderer texture caches
  Image image;    // valid once ready; empty again once released
  std::atomic<bool> ready{false};
  // The same picture with English words, for a picture with Russian ones; else null.
  const Material* english = nullptr;
};

class MaterialLibrary {
 public:
  // Declares a material without reading its file.
  void Declare(std::string name, std::string path, bool transparent);
  // Decodes the picture of material i; a failure names the file (missing, corrupt, too large).
  // Once `cancel` is set (from any thread) the decoding stops within a row and fails. Call once
  // per material, from one thread; others see it through Ready().
  Status Decode(size_t i, const std::atomic<bool>* cancel = nullptr);

  // Material `english` (declared under the same name) is the English picture of `russian`.
  void PairEnglish(size_t russian, size_t english) {
    materials_[russian]->english = materials_[english].get();
  }

  // nullptr when no material has this name; of a Russian and an English picture, the Russian.
  const Material* Find(std::string_view name) const;

  size_t size() const { return materials_.size(); }
  const Material& at(size_t i) const { return *materials_[i]; }
  bool Ready(size_t i) const { return materials_[i]->ready.load(std::memory_order_acquire); }
  // Frees the pixels of material i once they live on as a texture.
  void ReleasePixels(size_t i);
  // Bytes of decoded pixels not released yet; from any thread.
  size_t PixelBytes() const { return pixel_bytes_.load(std::memory_order_acquire); }
  // Picture rows read so far by Decode, all materials together; from any thread.
  size_t RowsDecoded() const { return rows_decoded_.load(std::memory_order_relaxed); }

 private:
  std::vector<std::unique_ptr<Material>> materials_;  // stable addresses for sprites
  std::atomic<size_t> pixel_bytes_{0};
  std::atomic<size_t> rows_decoded_{0};
};

}  // namespace platform
