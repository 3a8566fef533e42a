#include "platform/material_library.h"

namespace platform {

bool MaterialLibrary::Add(std::string name, const std::string& path, bool transparent,
                          std::string* error) {
  auto m = std::make_unique<Material>();
  if (!LoadPng(path, &m->image, error)) return false;
  m->name = std::move(name);
  m->transparent = transparent;
  m->index = static_cast<int>(materials_.size());
  materials_.push_back(std::move(m));
  return true;
}

const Material* MaterialLibrary::Find(std::string_view name) const {
  for (const auto& m : materials_) {
    if (m->name == name) return m.get();
  }
  return nullptr;
}

}  // namespace platform
