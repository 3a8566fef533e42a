/*
 * Finds the user's language by the one route compiled in for the platform: a Windows call, the
 * browser or environment variables. Apart from cutting the LANGUAGE list, nothing normalises the
 * spelling, so callers may get "ru_RU.UTF-8" or "en-GB".
 */
#include "platform/locale.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {

std::string LocaleOfEnvironment(const char* (*get)(const char* name)) {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = get(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale(value);
    // LANGUAGE is a list in order of preference: "uk:ru:en".
    if (const size_t colon = locale.find(':'); colon != std::string::npos) locale.resize(colon);
    // A LANGUAGE of ":en" is cut to nothing at its colon, so the search moves on to LC_ALL.
    if (!locale.empty()) return locale;
  }
  return {};
}

#ifdef __EMSCRIPTEN__
EM_JS(char*, BrowserLanguage, (), { return stringToNewUTF8(navigator.language || ""); });
#endif

std::string SystemLocale() {
#if defined(_WIN32)
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                       LOCALE_NAME_MAX_LENGTH, 0) == 0)
    return {};
  return Utf8(name);
#elif defined(__EMSCRIPTEN__)
  char* language = BrowserLanguage();
  std::string locale(language);
  // stringToNewUTF8 took this memory with malloc, so it is freed here once copied.
  std::free(language);
  return locale;
#else
  return LocaleOfEnvironment([](const char* name) -> const char* { return std::getenv(name); });
#endif
}

}  // namespace platform
