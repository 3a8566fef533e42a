#include "platform/data_dir.h"

#include <filesystem>
#include <system_error>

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

Result<std::string> GameDataDir() {
  std::error_code err;
  const fs::path program = fs::read_symlink("/proc/self/exe", err);
  if (err)
    return Status::Error("cannot find the game's files: where is the program? (" + err.message() +
                         ")");
  std::string dir = DataDirFor(program.string());
  if (dir.empty())
    return Status::Error("cannot find the game's files: no scene.txt in " +
                         Candidate(program).string());
  return dir;
}

}  // namespace platform
