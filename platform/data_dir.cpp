#include "platform/data_dir.h"

#include <filesystem>
#include <system_error>

#include "platform/file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

namespace {
namespace fs = std::filesystem;

fs::path Candidate(const fs::path& program) {
  return (program.parent_path() / ".." / "share" / "brumvik").lexically_normal();
}
}  // namespace

std::string DataDirFor(const std::string& program_path) {
  const fs::path dir = Candidate(PathOf(program_path));
  std::error_code ignored;
  return fs::is_regular_file(dir / "scene.txt", ignored) ? Utf8Of(dir) : std::string();
}

namespace {
#ifdef _WIN32
// The program's path as Windows gives it (UTF-16).
Result<fs::path> ProgramPath() {
  std::wstring wide(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
    if (length == 0)
      return Status::Error("cannot find the game's files: where is the program? (error " +
                           std::to_string(GetLastError()) + ")");
    if (length < wide.size()) {
      wide.resize(length);
      break;
    }
    wide.resize(wide.size() * 2);  // the path was cut short
  }
  return fs::path(wide);
}
#elif defined(__EMSCRIPTEN__)
// The web page's file system is laid out as an install: the game's files are preloaded into
// /share/brumvik, beside a program that would stand in /bin.
Result<fs::path> ProgramPath() { return fs::path("/bin/brumvik"); }
#else
Result<fs::path> ProgramPath() {
  std::error_code err;
  fs::path program = fs::read_symlink("/proc/self/exe", err);
  if (err)
    return Status::Error("cannot find the game's files: where is the program? (" + err.message() +
                         ")");
  return program;
}
#endif
}  // namespace

Result<std::string> GameDataDir() {
  const Result<fs::path> found = ProgramPath();
  if (!found) return found.status();
  const fs::path& program = *found;
  std::string dir = DataDirFor(Utf8Of(program));
  if (dir.empty())
    return Status::Error("cannot find the game's files: no scene.txt in " +
                         Utf8Of(Candidate(program)));
  return dir;
}

}  // namespace platform
