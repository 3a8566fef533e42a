/*
 * Decodes one character: the lead byte gives its length and top bits, and each continuation byte
 * adds six more.
 */
#include "platform/utf8.h"

namespace platform {

// `at` must lie inside `text`, since the lead byte is read unchecked. After a return of 0, *code
// may hold a partial value.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* code) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  if (lead < 0x80) {
    *code = lead, length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    *code = lead & 0x1Fu, length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    *code = lead & 0x0Fu, length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    *code = lead & 0x07u, length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    *code = (*code << 6) | (next & 0x3Fu);
  }
  // E0 80 80 has the right shape but decodes to 0, below 0x800: overlong.
  if ((length == 3 && *code < 0x800) || (length == 4 && *code < 0x10000) || *code > 0x10FFFF ||
      (*code >= 0xD800 && *code <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace platform
