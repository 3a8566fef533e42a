// The text forms a recording writes, which ParseScriptLine reads back exactly.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "app/printable.h"
#include "app/script.h"
#include "platform/keys.h"

namespace brumvik {

// Writes times, single UTF-16 units and names as script text. Times become short decimals where
// microseconds hold them exactly; characters become a key name, a U+ code or UTF-8.
std::string SecondsText(double seconds) {
  const double micros = std::round(seconds * 1e6);
  // Dividing back must give the identical double: 0.016 passes, 1.0/3 falls through to 17 digits,
  // enough to restore any double. The bound keeps the int64_t cast in range.
  if (std::isfinite(seconds) && micros / 1e6 == seconds && std::fabs(micros) < 1e15) {
    const int64_t whole = static_cast<int64_t>(micros);
    char text[40];
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, whole / 1000000, whole % 1000000);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    // The dot stops the zero trimming, so 100.000000 becomes "100", not "1".
    if (out.back() == '.') out.pop_back();
    return out;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", seconds);
  return text;
}

std::string CharacterText(char16_t c) {
  if (c == u' ') return "Space";
  for (const int key :
       {platform::vk::kReturn, platform::vk::kEscape, platform::vk::kBack, platform::vk::kTab})
    if (platform::ControlCharOfKey(key) == c) return platform::NameOfVirtualKey(key);
  // Surrogate halves have no UTF-8 form of their own.
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
    char code[8];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
  }
  std::string utf8;
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes cover the rest of char16_t: 0x20AC gives E2 82 AC.
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  return utf8;
}

std::string QuotedName(std::string_view utf8) { return printable::Quote(utf8); }

}  // namespace brumvik
