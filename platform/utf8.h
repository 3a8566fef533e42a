// Strict UTF-8: what the game takes as text from its files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The length of the UTF-8 character at `at` with its code point in *code, or 0 when the bytes
// there are not one (cut short, overlong, a surrogate, past U+10FFFF).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* code);

}  // namespace platform
