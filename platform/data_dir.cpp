#include "platform/data_dir.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "platform/utf16.h"
#endif

namespace platform {

namespace {
namespace fs = std::filesystem;

fs::path Candidate(const fs::path& program) {
  return (program.parent_path() / ".." / "share" / "brumvik").lexically_normal();
}
}  // namespace

std::string DataDirFor(const std::string& program_path) {
  const fs::path dir = Candidate(program_path);
  std::error_code ignored;
  return fs::is_regular_file(dir / "scene.txt", ignored) ? dir.string() : std::string();
}

namespace {
#ifdef _WIN32
// The program's path as Windows gives it (UTF-16), in UTF-8: the programs' manifest
// (platform/windows/) makes narrow strings UTF-8 for the rest of the way.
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
  return fs::path(Utf8(wide));
}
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
  std::string dir = DataDirFor(program.string());
  if (dir.empty())
    return Status::Error("cannot find the game's files: no scene.txt in " +
                         Candidate(program).string());
  return dir;
}

}  // namespace platform
