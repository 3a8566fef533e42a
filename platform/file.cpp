/*
 * Converts names where they meet the system: the Windows branch goes through Utf16 and Utf8, the
 * other hands the bytes on unchanged.
 */
#include "platform/file.h"

#include <cerrno>

#ifdef _WIN32
#include "platform/utf16.h"
#endif

namespace platform {

#ifdef _WIN32
std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::wstring wide = Utf16(path);
  if (wide.empty()) {  // not UTF-8, or empty: names no file
    // No system call runs on this path, so errno is set by hand for the caller to read.
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(wide.c_str(), Utf16(mode).c_str());
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Utf16(utf8)); }

std::string Utf8Of(const std::filesystem::path& path) { return Utf8(path.native()); }
#else
std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }
#endif

}  // namespace platform
