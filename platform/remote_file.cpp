#include "platform/remote_file.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <unistd.h>

#include <map>
#endif

namespace platform {

#ifdef __EMSCRIPTEN__

namespace {

// Fetches under way or ended, by path; the page has one thread.
std::map<std::string, Arrival>& Fetches() {
  static std::map<std::string, Arrival> fetches;
  return fetches;
}

bool InPage() { return EM_ASM_INT({ return typeof window !== "undefined"; }) != 0; }

}  // namespace

bool OnServer(const std::string& path) {
  return InPage() && !Fetches().contains(path) && access(path.c_str(), R_OK) != 0;
}

Arrival Fetch(const std::string& path) {
  auto& fetches = Fetches();
  if (const auto known = fetches.find(path); known != fetches.end()) return known->second;
  if (!OnServer(path)) return Arrival::kHere;
  fetches[path] = Arrival::kComing;
  // The page's file system mirrors the server's folder: /data/x is data/x beside the page.
  const std::string url = path.substr(path.find_first_not_of('/'));
  emscripten_async_wget(
      url.c_str(), path.c_str(), [](const char* file) { Fetches()[file] = Arrival::kHere; },
      [](const char* file) { Fetches()[file] = Arrival::kFailed; });
  return Arrival::kComing;
}

#else

bool OnServer(const std::string&) { return false; }
Arrival Fetch(const std::string&) { return Arrival::kHere; }

#endif

}  // namespace platform
