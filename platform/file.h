// File names inside the game are UTF-8 on every system. Windows takes its file names in UTF-16:
// these open and name files through its UTF-16 calls there, so a folder or a user name outside
// the system's old code page ("C:\Игры", "Пётр") works, and through the usual calls elsewhere.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

// std::fopen of a UTF-8 name; nullptr with errno set when it cannot.
std::FILE* OpenFile(const std::string& path, const char* mode);

// The path a UTF-8 name stands for, and back.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

}  // namespace platform
