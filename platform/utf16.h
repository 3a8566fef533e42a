// Windows keeps its paths and messages in UTF-16, the game in UTF-8: these convert where a path
// meets the Windows API. Built on Windows only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The UTF-16 form of UTF-8 `text`, or empty when `text` is not UTF-8: an empty path names no file,
// so a damaged name never reaches a file of some other name.
std::wstring Utf16(std::string_view text);

// The UTF-8 form of UTF-16 `text`; a lone surrogate (Windows allows them in file names) becomes
// U+FFFD.
std::string Utf8(std::wstring_view text);

}  // namespace platform
