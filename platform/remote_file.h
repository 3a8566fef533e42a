// The web page leaves its big files (the music) on the server it came from until the game first
// wants one: such a file is missing from the page's file system at start and is fetched into it
// on request. Everywhere else (the desktop, node) every file is local and this says so.
#pragma once

#include <string>

namespace platform {

enum class Arrival { kHere, kComing, kFailed };

// True for a file the page has not fetched yet (nor tried to).
bool OnServer(const std::string& path);
// Starts fetching the file the first time it is asked for, and tells where it stands: kHere once
// it can be opened.
Arrival Fetch(const std::string& path);

}  // namespace platform
