// Files as the tests read them back.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace testfiles {

// The whole file, byte for byte; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace testfiles
