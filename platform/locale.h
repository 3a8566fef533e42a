// The language the player's system speaks, as a tag or locale ("ru_RU.UTF-8", "en-GB"): the
// game takes its first language from it.
#pragma once

#include <string>

namespace platform {

// Linux: the first of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG that is set and
// not empty, as the system's own programs read them; Windows: the user's interface language;
// the web: the browser's navigator.language. Empty when none is known.
std::string SystemLocale();

// The Linux rule on an environment given by `get` (getenv's shape), for tests.
std::string LocaleOfEnvironment(const char* (*get)(const char* name));

}  // namespace platform
