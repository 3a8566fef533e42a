/*
 * Decodes a name from UTF-8 into code points, then checks the letters in order and returns the
 * first problem found. Counting code points rather than bytes lets a ten-letter Russian name,
 * twenty bytes long, pass the same limit as an English one. The first letter settles the alphabet,
 * and the rest must match it.
 */
#include "board/names.h"

#include <cstdint>
#include <vector>

namespace brumvik::board {

namespace {

constexpr size_t kMostLetters = 10;  // the name entry's

// The next code point of UTF-8 text, or -1 at a byte that does not start a well-formed one.
int32_t NextCodePoint(std::string_view text, size_t* at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(*at);
  int length = first < 0x80         ? 1
               : (first >> 5) == 6  ? 2
               : (first >> 4) == 14 ? 3
               : (first >> 3) == 30 ? 4
                                    : 0;
  // The length is checked against the text before the following bytes are read, so a character cut
  // off at the end is refused, not read past.
  if (length == 0 || *at + length > text.size()) return -1;
  // The mask drops the length bits of the first byte. For Ё, bytes D0 81, 0x7F >> 2 is 0x1F and
  // leaves 0x10; shifted by six and joined with 0x01 it makes 0x401.
  int32_t code = length == 1 ? first : first & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) return -1;
    code = (code << 6) | (byte(*at + i) & 0x3F);
  }
  // The shortest form only, and no surrogates.
  static constexpr int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // `kLeast` is indexed by length: C1 81 would decode to 0x41, a second spelling of "A", and is
  // refused as below 0x80.
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  *at += length;
  return code;
}

enum Alphabet { kNone, kRussian, kEnglish };
// Which alphabet a letter is of, and whether it is a capital.
Alphabet AlphabetOf(int32_t c, bool* capital) {
  *capital = (c >= 'A' && c <= 'Z') || (c >= 0x410 && c <= 0x42F) || c == 0x401;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return kEnglish;
  if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451) return kRussian;  // А..я, Ё, ё
  return kNone;
}

}  // namespace

std::string NameProblem(std::string_view name) {
  std::vector<int32_t> letters;
  for (size_t at = 0; at < name.size();) {
    const int32_t c = NextCodePoint(name, &at);
    if (c < 0) return "the name is not UTF-8 text";
    letters.push_back(c);
  }
  if (letters.empty()) return "the name is empty";
  if (letters.size() > kMostLetters)
    return "the name is longer than " + std::to_string(kMostLetters) + " letters";
  Alphabet alphabet = kNone;
  for (size_t i = 0; i < letters.size(); ++i) {
    bool capital = false;
    const Alphabet of = AlphabetOf(letters[i], &capital);
    if (of == kNone)
      return "the name holds a character that is not a letter of the game's alphabets";
    if (alphabet != kNone && of != alphabet)
      return "the name mixes the Russian and English alphabets";
    alphabet = of;
    if (i == 0 && !capital) return "the name does not start with a capital letter";
    if (i > 0 && capital) return "the name has a capital letter after its first";
  }
  return {};
}

}  // namespace brumvik::board
