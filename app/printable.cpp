/*
 * Turns a name such as "DTime" or a dotted path into the game state into one line of text. On
 * first use a table is built by walking the game record and the shared globals: Add and the Fields
 * overloads call each other down to plain values, and each of these is stored as a function that
 * formats it. A later lookup calls that function, so it prints the value of that moment. The
 * number and string writers at the top do the formatting.
 */
#include "app/printable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/audio/wave_list.h"
#include "platform/material_library.h"
#include "platform/scene.h"

namespace brumvik {

namespace printable {

// The fewest digits that read back exactly (printf's correctly rounded digits at the first
// precision that does), written fixed or scientific, whichever is shorter, fixed on a tie.
std::string NumberByPrintf(float value) {
  // NaN, infinity and zero leave early; the code below needs text with an 'e' in it, which the
  // first two lack. signbit is used because comparisons cannot tell the sign of a NaN or a zero.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buffer[64];
  // %e counts the digits after the point, hence precision - 1. Nine significant digits bring back
  // any float, so the loop ends with a matching text in the buffer.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  // For 1500, one digit gives 2e+03, which reads back wrong, and two give 1.5e+03. So the digits
  // are "15" and the exponent is 3; fixed needs max(0, 2 - 1 - 3) = 0 decimals and "1500" wins
  // over "1.5e+03".
  std::string text = buffer;  // [-]D[.DDD]e(+|-)XX
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const size_t e = text.find('e');
  std::string digits(1, text[0]);  // without the point
  // A single digit is printed without a point, so 'e' is then at index 1 and there is nothing to
  // append.
  if (e > 1) digits.append(text, 2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(text.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());
  std::string scientific(1, digits[0]);
  if (count > 1) scientific.append(".").append(digits, 1);
  std::snprintf(buffer, sizeof buffer, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += buffer;
  // Fixed with as many decimals as those digits need (none for a whole number, whose digits
  // printf writes exactly, as to_chars does).
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, count - 1 - exponent),
                static_cast<double>(value));
  std::string fixed = buffer;
  if (negative) fixed.erase(0, 1);
  std::string number = negative ? "-" : "";
  // Both texts are without their sign here, so only the digits are compared. 10000 ties with 1e+04
  // at five characters and stays fixed; 100000 is longer than 1e+05 and turns scientific.
  number += fixed.size() <= scientific.size() ? fixed : scientific;
  return number;
}

std::string Number(float value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  return NumberByPrintf(value);  // this C++ library (the web build's) writes no floats so
#else
  char buffer[64];
  // to_chars writes no terminating null, so the string has to be cut at the returned end.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
#endif
}

std::string Number(int value) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // pass the test for control characters and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + '"';
}

namespace {

// How each kind of value reads.
std::string Format(int value) { return Number(value); }
std::string Format(float value) { return Number(value); }
std::string Format(bool value) { return value ? "1" : "0"; }
std::string Format(const std::string& value) { return Quote(value); }
// Without this overload a node pointer would convert to bool and print as 1 or 0.
std::string Format(const platform::Node* node) { return node ? node->name() : "none"; }

// N is taken from the array. A value past the last name, or a negative one, which the cast makes
// huge, reads as its number: 6 for a TMyPlayMode, which has six names.
template <class Enum, size_t N>
std::string EnumName(Enum value, const char* const (&names)[N]) {
  const auto i = static_cast<size_t>(value);
  return i < N ? names[i] : Number(static_cast<int>(value));
}

// Names are picked by position, so their order must follow the values of the enum.
std::string Format(TMyGameMode value) {
  static const char* const kNames[] = {"_gmNone",    "_gmAsk",       "_gmTalmoren",
                                       "_gmTitle",   "_gmSelect",    "_gmPlay",
                                       "_gmRecords", "_gmEnterName", "_gmSettings"};
  return EnumName(value, kNames);
}

std::string Format(TMyPlayMode value) {
  static const char* const kNames[] = {"_pmNone", "_pmPlay", "_pmPause",
                                       "_pmDead", "_pmWon",  "_pmAppear"};
  return EnumName(value, kNames);
}

class Table;

// The fields of each record, printed from the record's own field list (core/state/fields.h).
void Fields(Table& t, const std::string& p, const TMyGame& o);
void Fields(Table& t, const std::string& p, const TRecordItem& o);
void Fields(Table& t, const std::string& p, const TRecordsObject& o);
void Fields(Table& t, const std::string& p, const TTitleObject& o);
void Fields(Table& t, const std::string& p, const TSelectObject& o);
void Fields(Table& t, const std::string& p, const TCollisionCircle& o);
void Fields(Table& t, const std::string& p, const TBonusCloud& o);
void Fields(Table& t, const std::string& p, const TPlayObject& o);
void Fields(Table& t, const std::string& p, const TEnterNameObject& o);
void Fields(Table& t, const std::string& p, const TCloud& o);
void Fields(Table& t, const std::string& p, const TCloudObjects& o);
void Fields(Table& t, const std::string& p, const TAsk& o);
void Fields(Table& t, const std::string& p, const TSettingsPanel& o);

// Path to the text of the value there now. Records add their fields under "path.", arrays
// each element under "path[i]".
class Table {
 public:
  // The type of the value picks the branch at compile time. The InUse test must precede the class
  // test, since a pool is a class too and would otherwise go to Fields.
  template <class T>
  void Add(const std::string& path, const T& value) {
    if constexpr (std::is_array_v<T>) {
      for (size_t i = 0; i < std::extent_v<T>; ++i)
        Add(path + "[" + std::to_string(i) + "]", value[i]);
    } else if constexpr (requires { value.InUse; }) {
      Add(path, value.InUse);  // a pool of sprites reads as its in-use flags
    } else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string>) {
      Fields(*this, path + ".", value);
    } else {
      // The function holds a reference, not a copy, so whatever is added must outlive the table
      // and stay in place. A path added twice keeps its first entry.
      entries_.emplace(path, [&value] { return Format(value); });
    }
  }

  // Only plain values have entries: the path of a whole record or array gives null.
  const std::function<std::string()>* Find(std::string_view path) const {
    const auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, std::function<std::string()>, std::less<>> entries_;
};

// Relies on the parameter names t, p and o of the function that LISTED_RECORD defines around it.
#define LISTED_FIELD(type, name, initial) t.Add(p + #name, o.name);
#define LISTED_RECORD(Record, LIST) \
  void Fields(Table& t, const std::string& p, const Record& o) { LIST(LISTED_FIELD) }

LISTED_RECORD(TMyGame, TMYGAME_FIELDS)
LISTED_RECORD(TRecordItem, TRECORDITEM_FIELDS)
LISTED_RECORD(TRecordsObject, TRECORDSOBJECT_FIELDS)
LISTED_RECORD(TTitleObject, TTITLEOBJECT_FIELDS)
LISTED_RECORD(TSelectObject, TSELECTOBJECT_FIELDS)
LISTED_RECORD(TBonusCloud, TBONUSCLOUD_FIELDS)
LISTED_RECORD(TEnterNameObject, TENTERNAMEOBJECT_FIELDS)
LISTED_RECORD(TCloud, TCLOUD_FIELDS)
LISTED_RECORD(TCloudObjects, TCLOUDOBJECTS_FIELDS)
LISTED_RECORD(TAsk, TASK_FIELDS)
LISTED_RECORD(TSettingsPanel, TSETTINGSPANEL_FIELDS)
LISTED_RECORD(TCollisionCircle, TCOLLISIONCIRCLE_FIELDS)
LISTED_RECORD(TPlayObject, TPLAYOBJECT_FIELDS)

#undef LISTED_RECORD
#undef LISTED_FIELD

const Table& TheTable() {
  // Built once, on the first call, and only read afterwards.
  static const Table table = [] {
    Table t;
    t.Add("Game", Game);
#define GAME_GLOBAL(type, name, initial) t.Add(#name, name);
    GAME_GLOBALS(GAME_GLOBAL)
#undef GAME_GLOBAL
    return t;
  }();
  return table;
}

}  // namespace

std::optional<std::string> PrintState(std::string_view name) {
  if (name == "Settings") return DescribeSettings(PlayerSettings);
  if (name == "WorldTable") return DescribeWorldTable(PlayerSettings);
  // Table values get their "NAME=" here, while the two descriptions above are returned as they
  // come.
  if (const auto* value = TheTable().Find(name)) return std::string(name) + "=" + (*value)();
  return std::nullopt;
}

}  // namespace printable

}  // namespace brumvik
