// What the fuzz targets that read files share: a folder of the process's own for the input, in
// memory when the system has it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

// Made at the first call and removed at exit. It outlives every static object, so that removing
// it at exit finds its name.
inline const std::string& ScratchFolder() {
  namespace fs = std::filesystem;
  static const std::string* const folder = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "brumvik-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "fuzz: could not make a folder in %s\n", base.c_str());
      std::abort();
    }
    return new std::string(pattern);
  }();
  static const int removed_at_exit = std::atexit([] { fs::remove_all(*folder); });
  (void)removed_at_exit;
  return *folder;
}

}  // namespace fuzz
