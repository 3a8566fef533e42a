#include "platform/keys.h"

#include <SDL_scancode.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace platform {

namespace {

// One physical key or one script name: its name in input scripts (null for none), its
// virtual-key code, its SDL scancode (UNKNOWN for a name alone) and, on the keypad, the code it
// gives with NumLock off (0 elsewhere). Letters, digits and F1..F24 are ranges, below.
struct Key {
  const char* name;
  int vk;
  int scancode;
  int vk_without_num_lock = 0;
};

// A physical key that has no Windows virtual-key code gives this one, as on Windows.
constexpr int kNoCode = 0xFF;

constexpr Key kKeys[] = {
    // The mouse buttons and a few more script names.
    {"LButton", 0x01, SDL_SCANCODE_UNKNOWN},
    {"RButton", 0x02, SDL_SCANCODE_UNKNOWN},
    {"Return", 0x0D, SDL_SCANCODE_UNKNOWN},
    {"Escape", 0x1B, SDL_SCANCODE_UNKNOWN},
    {"Control", 0x11, SDL_SCANCODE_UNKNOWN},
    // The main block.
    {"Backspace", 0x08, SDL_SCANCODE_BACKSPACE},
    {"Tab", 0x09, SDL_SCANCODE_TAB},
    {"Enter", 0x0D, SDL_SCANCODE_RETURN},
    {"Shift", 0x10, SDL_SCANCODE_LSHIFT},
    {nullptr, 0x10, SDL_SCANCODE_RSHIFT},
    {"Ctrl", 0x11, SDL_SCANCODE_LCTRL},
    {nullptr, 0x11, SDL_SCANCODE_RCTRL},
    {"Alt", 0x12, SDL_SCANCODE_LALT},
    {nullptr, 0x12, SDL_SCANCODE_RALT},
    {"CapsLock", 0x14, SDL_SCANCODE_CAPSLOCK},
    {"Esc", 0x1B, SDL_SCANCODE_ESCAPE},
    {"Space", 0x20, SDL_SCANCODE_SPACE},
    {"LWin", 0x5B, SDL_SCANCODE_LGUI},
    {"RWin", 0x5C, SDL_SCANCODE_RGUI},
    {"Apps", 0x5D, SDL_SCANCODE_APPLICATION},
    {"PadA", 0xC3, SDL_SCANCODE_UNKNOWN},
    {"PadRightTrigger", 0xC7, SDL_SCANCODE_UNKNOWN},
    {"PadLeftTrigger", 0xC8, SDL_SCANCODE_UNKNOWN},
    {nullptr, 0x5D, SDL_SCANCODE_MENU},
    {";", 0xBA, SDL_SCANCODE_SEMICOLON},
    {"=", 0xBB, SDL_SCANCODE_EQUALS},
    {",", 0xBC, SDL_SCANCODE_COMMA},
    {"-", 0xBD, SDL_SCANCODE_MINUS},
    {".", 0xBE, SDL_SCANCODE_PERIOD},
    {"/", 0xBF, SDL_SCANCODE_SLASH},
    {"`", 0xC0, SDL_SCANCODE_GRAVE},
    {"[", 0xDB, SDL_SCANCODE_LEFTBRACKET},
    {"\\", 0xDC, SDL_SCANCODE_BACKSLASH},
    {nullptr, 0xDC, SDL_SCANCODE_NONUSHASH},  // where an ISO keyboard has its # key
    {"]", 0xDD, SDL_SCANCODE_RIGHTBRACKET},
    {"'", 0xDE, SDL_SCANCODE_APOSTROPHE},
    {"OEM102", 0xE2, SDL_SCANCODE_NONUSBACKSLASH},  // the ISO <> key
    // Navigation and the keys above it.
    {"PrintScreen", 0x2C, SDL_SCANCODE_PRINTSCREEN},
    {nullptr, 0x2C, SDL_SCANCODE_SYSREQ},
    {"ScrollLock", 0x91, SDL_SCANCODE_SCROLLLOCK},
    {"Pause", 0x13, SDL_SCANCODE_PAUSE},
    {"Insert", 0x2D, SDL_SCANCODE_INSERT},
    {"Home", 0x24, SDL_SCANCODE_HOME},
    {"PageUp", 0x21, SDL_SCANCODE_PAGEUP},
    {nullptr, 0x21, SDL_SCANCODE_PRIOR},
    {"Delete", 0x2E, SDL_SCANCODE_DELETE},
    {"End", 0x23, SDL_SCANCODE_END},
    {"PageDown", 0x22, SDL_SCANCODE_PAGEDOWN},
    {"Left", 0x25, SDL_SCANCODE_LEFT},
    {"Up", 0x26, SDL_SCANCODE_UP},
    {"Right", 0x27, SDL_SCANCODE_RIGHT},
    {"Down", 0x28, SDL_SCANCODE_DOWN},
    // The keypad: digits and the decimal point with NumLock on, navigation with it off.
    {"NumLock", 0x90, SDL_SCANCODE_NUMLOCKCLEAR},
    {"NumPad0", 0x60, SDL_SCANCODE_KP_0, 0x2D},
    {"NumPad1", 0x61, SDL_SCANCODE_KP_1, 0x23},
    {"NumPad2", 0x62, SDL_SCANCODE_KP_2, 0x28},
    {"NumPad3", 0x63, SDL_SCANCODE_KP_3, 0x22},
    {"NumPad4", 0x64, SDL_SCANCODE_KP_4, 0x25},
    {"NumPad5", 0x65, SDL_SCANCODE_KP_5, 0x0C},
    {"NumPad6", 0x66, SDL_SCANCODE_KP_6, 0x27},
    {"NumPad7", 0x67, SDL_SCANCODE_KP_7, 0x24},
    {"NumPad8", 0x68, SDL_SCANCODE_KP_8, 0x26},
    {"NumPad9", 0x69, SDL_SCANCODE_KP_9, 0x21},
    {"Decimal", 0x6E, SDL_SCANCODE_KP_PERIOD, 0x2E},
    {"Multiply", 0x6A, SDL_SCANCODE_KP_MULTIPLY},
    {"Add", 0x6B, SDL_SCANCODE_KP_PLUS},
    {"Separator", 0x6C, SDL_SCANCODE_KP_COMMA},
    {nullptr, 0x6C, SDL_SCANCODE_SEPARATOR},
    {"Subtract", 0x6D, SDL_SCANCODE_KP_MINUS},
    {"Divide", 0x6F, SDL_SCANCODE_KP_DIVIDE},
    {nullptr, 0x0D, SDL_SCANCODE_KP_ENTER},
    {nullptr, 0x92, SDL_SCANCODE_KP_EQUALS},
    {nullptr, 0x92, SDL_SCANCODE_KP_EQUALSAS400},
    {nullptr, 0x09, SDL_SCANCODE_KP_TAB},
    {nullptr, 0x08, SDL_SCANCODE_KP_BACKSPACE},
    {nullptr, 0x20, SDL_SCANCODE_KP_SPACE},
    {"Clear", 0x0C, SDL_SCANCODE_CLEAR},
    {nullptr, 0x0C, SDL_SCANCODE_KP_CLEAR},
    // Keys of other keyboards and languages.
    {nullptr, 0x03, SDL_SCANCODE_CANCEL},
    {nullptr, 0x0D, SDL_SCANCODE_RETURN2},
    {nullptr, 0x29, SDL_SCANCODE_SELECT},
    {nullptr, 0x2B, SDL_SCANCODE_EXECUTE},
    {nullptr, 0x2F, SDL_SCANCODE_HELP},
    {nullptr, 0xF7, SDL_SCANCODE_CRSEL},
    {nullptr, 0xF8, SDL_SCANCODE_EXSEL},
    {nullptr, 0xC1, SDL_SCANCODE_INTERNATIONAL1},  // Ro (Japanese), /? (Brazilian)
    {nullptr, 0xF2, SDL_SCANCODE_INTERNATIONAL2},  // Katakana/Hiragana
    {nullptr, 0xDC, SDL_SCANCODE_INTERNATIONAL3},  // Yen
    {nullptr, 0x1C, SDL_SCANCODE_INTERNATIONAL4},  // Henkan: convert
    {nullptr, 0x1D, SDL_SCANCODE_INTERNATIONAL5},  // Muhenkan: no convert
    {nullptr, 0x15, SDL_SCANCODE_LANG1},           // Hangul / Kana
    {nullptr, 0x19, SDL_SCANCODE_LANG2},           // Hanja
    {nullptr, 0xF1, SDL_SCANCODE_LANG3},           // Katakana
    {nullptr, 0xF2, SDL_SCANCODE_LANG4},           // Hiragana
    {nullptr, 0xF3, SDL_SCANCODE_LANG5},           // Zenkaku/Hankaku
    // Media, browser and launch keys.
    {nullptr, 0xAD, SDL_SCANCODE_MUTE},
    {nullptr, 0xAD, SDL_SCANCODE_AUDIOMUTE},
    {nullptr, 0xAE, SDL_SCANCODE_VOLUMEDOWN},
    {nullptr, 0xAF, SDL_SCANCODE_VOLUMEUP},
    {nullptr, 0xB0, SDL_SCANCODE_AUDIONEXT},
    {nullptr, 0xB1, SDL_SCANCODE_AUDIOPREV},
    {nullptr, 0xB2, SDL_SCANCODE_AUDIOSTOP},
    {nullptr, 0xB3, SDL_SCANCODE_AUDIOPLAY},
    {nullptr, 0xB4, SDL_SCANCODE_MAIL},
    {nullptr, 0xB5, SDL_SCANCODE_MEDIASELECT},
    {nullptr, 0xB6, SDL_SCANCODE_COMPUTER},
    {nullptr, 0xB6, SDL_SCANCODE_APP1},
    {nullptr, 0xB7, SDL_SCANCODE_CALCULATOR},
    {nullptr, 0xB7, SDL_SCANCODE_APP2},
    {nullptr, 0x1B, SDL_SCANCODE_AC_BACK},  // a phone's back gesture goes back as Esc does
    {nullptr, 0xA7, SDL_SCANCODE_AC_FORWARD},
    {nullptr, 0xA8, SDL_SCANCODE_AC_REFRESH},
    {nullptr, 0xA9, SDL_SCANCODE_AC_STOP},
    {nullptr, 0xA9, SDL_SCANCODE_STOP},
    {nullptr, 0xAA, SDL_SCANCODE_AC_SEARCH},
    {nullptr, 0xAB, SDL_SCANCODE_AC_BOOKMARKS},
    {nullptr, 0xAC, SDL_SCANCODE_AC_HOME},
    {nullptr, 0xAC, SDL_SCANCODE_WWW},
    {nullptr, 0x5F, SDL_SCANCODE_SLEEP},
};

// A scancode in two rows would make the second one silently win.
constexpr bool EachScancodeOnce() {
  for (size_t i = 0; i < std::size(kKeys); ++i)
    for (size_t j = i + 1; j < std::size(kKeys); ++j)
      if (kKeys[i].scancode != SDL_SCANCODE_UNKNOWN && kKeys[i].scancode == kKeys[j].scancode)
        return false;
  return true;
}
static_assert(EachScancodeOnce(), "a scancode appears twice in kKeys");

struct Codes {
  uint8_t with_num_lock, without_num_lock;
};

// The codes of every scancode, worked out once from the ranges and the table. Scancodes SDL
// names but Windows does not know give kNoCode, so that "any key" still sees them.
constexpr std::array<Codes, SDL_NUM_SCANCODES> kByScancode = [] {
  std::array<Codes, SDL_NUM_SCANCODES> codes{};
  const auto set = [&](int sc, int vk, int without) {
    codes[sc] = {static_cast<uint8_t>(vk), static_cast<uint8_t>(without ? without : vk)};
  };
  for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) set(sc, kNoCode, 0);
  for (int i = 0; i < 26; ++i) set(SDL_SCANCODE_A + i, 'A' + i, 0);
  for (int i = 0; i < 9; ++i) set(SDL_SCANCODE_1 + i, '1' + i, 0);
  set(SDL_SCANCODE_0, '0', 0);
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F1 + i, 0x70 + i, 0);
  for (int i = 0; i < 12; ++i) set(SDL_SCANCODE_F13 + i, 0x7C + i, 0);
  for (const Key& k : kKeys)
    if (k.scancode != SDL_SCANCODE_UNKNOWN) set(k.scancode, k.vk, k.vk_without_num_lock);
  return codes;
}();

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int VirtualKeyFromScancode(int sc, bool num_lock) {
  if (sc <= SDL_SCANCODE_UNKNOWN || sc >= SDL_NUM_SCANCODES) return 0;
  const Codes& c = kByScancode[static_cast<size_t>(sc)];
  return num_lock ? c.with_num_lock : c.without_num_lock;
}

char16_t ControlCharOfKey(int vk) {
  switch (vk) {
    case vk::kBack:
    case vk::kTab:
    case vk::kReturn:
    case vk::kEscape:
      return static_cast<char16_t>(vk);
    default:
      return 0;
  }
}

int VirtualKeyFromName(std::string_view name) {
  for (const Key& k : kKeys)
    if (k.name && SameName(name, k.name)) return k.vk;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return std::toupper(static_cast<unsigned char>(name[0]));
  if ((name.size() == 2 || name.size() == 3) && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 24) return 0x6F + n;
  }
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    int v = 0;
    auto [p, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), v, 16);
    if (ec == std::errc() && p == name.data() + name.size() && v > 0 && v < 0x100) return v;
  }
  return 0;
}

std::string NameOfVirtualKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, char(vk));
  if (vk >= 0x70 && vk <= 0x87) {
    std::string name = "F";  // appended: GCC 12 at -O3 sees a false overlap in "F" + text
    name += std::to_string(vk - 0x6F);
    return name;
  }
  // A key's own name before the extra script names ("Enter" before "Return").
  for (const bool physical : {true, false})
    for (const Key& k : kKeys)
      if (k.name && k.vk == vk && (k.scancode != SDL_SCANCODE_UNKNOWN) == physical) return k.name;
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", vk & 0xFF);
  return code;
}

}  // namespace platform
