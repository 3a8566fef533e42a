// Named pictures for sprites. Each material is one PNG decoded to RGBA at start-up;
// "transparent" materials blend by alpha, opaque ones cover what lies below.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"

namespace platform {

struct Material {
  std::string name;
  bool transparent = true;
  Image image;
  int index = 0;  // position in the library, for per-renderer texture caches
};

class MaterialLibrary {
 public:
  // Loads the picture; false with a message naming the file when it is missing or corrupt.
  bool Add(std::string name, const std::string& path, bool transparent, std::string* error);
  // nullptr when no material has this name.
  const Material* Find(std::string_view name) const;

  size_t size() const { return materials_.size(); }
  const Material& at(size_t i) const { return *materials_[i]; }

 private:
  std::vector<std::unique_ptr<Material>> materials_;  // stable addresses for sprites
};

}  // namespace platform
