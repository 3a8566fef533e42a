/*
 * Lists declared materials and fills in their pixels later, with atomics telling other threads how
 * far that has got.
 */
#include "platform/material_library.h"

namespace platform {

void MaterialLibrary::Declare(std::string name, std::string path, bool transparent) {
  auto m = std::make_unique<Material>();
  m->name = std::move(name);
  m->path = std::move(path);
  m->transparent = transparent;
  m->index = static_cast<int>(materials_.size());
  materials_.push_back(std::move(m));
}

Status MaterialLibrary::Decode(size_t i, const std::atomic<bool>* cancel) {
  Material& m = *materials_[i];
  Result<Image> image = LoadPng(m.path, cancel, &rows_decoded_);
  if (!image) return image.status();
  m.image = std::move(*image);
  pixel_bytes_.fetch_add(m.image.rgba.size(), std::memory_order_acq_rel);
  // Set last, with release order, so whoever sees Ready() true also sees the finished image.
  m.ready.store(true, std::memory_order_release);
  return Status();
}

void MaterialLibrary::ReleasePixels(size_t i) {
  Pixels& pixels = materials_[i]->image.rgba;
  // Subtracted while the size is still known; ready stays true.
  pixel_bytes_.fetch_sub(pixels.size(), std::memory_order_acq_rel);
  pixels = Pixels();
}

const Material* MaterialLibrary::Find(std::string_view name) const {
  for (const auto& m : materials_) {
    // First match wins: a Russian picture must be declared before its English namesake.
    if (m->name == name) return m.get();
  }
  return nullptr;
}

}  // namespace platform
