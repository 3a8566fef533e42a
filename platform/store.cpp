#include "platform/store.h"

#include <toml++/toml.h>

#include "platform/utf8.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/utf16.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <utility>

namespace platform {

struct Store::Tree {
  toml::table root;
};

namespace {

// Messages are one line: a parser's description may hold line breaks.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

#ifdef _WIN32
// Windows takes both slashes between names.
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Prefix of the temporary files a save writes next to the store: FILE.tmp-PID-COUNTER.
std::string TempPrefix(const std::string& path) { return FileNameOf(path) + ".tmp-"; }

#ifdef _WIN32

// A Windows error code (GetLastError); 0 is success.
using SystemError = DWORD;

// What ReadWholeFile says when a folder stands where the file should be (the system's own code
// for it, ERROR_DIRECTORY_NOT_SUPPORTED, is missing from older headers and texts).
constexpr SystemError kIsAFolder = 336;

// The system's own words for `err`, as one line without the closing full stop.
std::string ErrorText(SystemError err) {
  if (err == kIsAFolder) return "Is a folder";
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? Utf8(std::wstring_view(text, length)) : "";
  LocalFree(text);
  while (!message.empty() && (message.back() == '.' || message.back() == ' ' ||
                              message.back() == '\r' || message.back() == '\n')) {
    message.pop_back();
  }
  return message.empty() ? "Windows error " + std::to_string(err) : OneLine(message);
}

// No file there, or not even its folder: nothing to read, and nothing a save could destroy.
bool IsMissing(SystemError err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

// The name a move or a new file wanted is taken.
bool IsTaken(SystemError err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

// `name` in the folder of `path`, joined with the separator the path itself uses.
std::string Beside(const std::string& path, const std::string& name) {
  const size_t slash = path.find_last_of(kSeparators);
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// Creates `folder` and its parents. Returns 0 or the error of the failing step.
SystemError MakeFolders(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(Utf16(folder).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_DIRECTORY;
  }
  const size_t slash = folder.find_last_of(kSeparators);
  if (slash != std::string::npos && slash > 0) {
    const SystemError err = MakeFolders(folder.substr(0, slash));
    if (err != 0) return err;
  }
  if (!CreateDirectoryW(Utf16(folder).c_str(), nullptr)) {
    const SystemError err = GetLastError();
    if (err != ERROR_ALREADY_EXISTS) return err;
  }
  return 0;
}

// Reads the whole file. Returns 0, or the error (IsMissing for a missing file). The file is
// shared for everything while it is read, so a save of another process may replace it meanwhile.
SystemError ReadWholeFile(const std::string& path, std::string* out) {
  const std::wstring wide = Utf16(path);
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const SystemError err = GetLastError();
    // A folder cannot be opened as a file at all; say what stands there.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return kIsAFolder;
    }
    return err;
  }
  out->clear();
  char buffer[16384];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      const SystemError err = GetLastError();
      CloseHandle(file);
      return err;
    }
    if (n == 0) break;
    out->append(buffer, n);
  }
  CloseHandle(file);
  return 0;
}

// Writes all of `text`. Returns 0 or the error.
SystemError WriteAll(HANDLE file, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
    DWORD n = 0;
    if (!WriteFile(file, text.data() + done, chunk, &n, nullptr)) return GetLastError();
    done += n;
  }
  return 0;
}

// Renames `from` to `to` unless `to` exists. Returns 0 or the error (IsTaken when taken): without
// MOVEFILE_REPLACE_EXISTING the move refuses a name that is taken.
SystemError RenameNoReplace(const std::string& from, const std::string& to) {
  return MoveFileExW(Utf16(from).c_str(), Utf16(to).c_str(), 0) ? 0 : GetLastError();
}

struct tm LocalTime(time_t when) {
  struct tm local = {};
  localtime_s(&local, &when);
  return local;
}

// Whether process `pid` has ended (a number no process has, or a process that has exited).
bool ProcessHasEnded(DWORD pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// Removes temporary files left next to the store by saves whose process has died. A live save
// keeps its file open unshared, so even a mistaken delete could not take it.
void RemoveStaleTemps(const std::string& path) {
  const std::string prefix = TempPrefix(path);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Utf16(Beside(path, prefix) + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The pattern matches short 8.3 names too: look at the long name.
    const std::string name = Utf8(found.cFileName);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const unsigned long pid = std::strtoul(name.c_str() + prefix.size(), &end, 10);
    if (end == name.c_str() + prefix.size() || *end != '-' || pid == 0 || pid > UINT32_MAX) {
      continue;
    }
    if (ProcessHasEnded(static_cast<DWORD>(pid))) DeleteFileW(Utf16(Beside(path, name)).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Writes `body` to a temporary file beside `path`, flushes it to disk and moves it over `path` in
// one step; MOVEFILE_WRITE_THROUGH returns only once the move itself is on disk.
Status WriteAndReplace(const std::string& path, const std::string& body) {
  static std::atomic<unsigned> counter{0};
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  SystemError err = 0;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = Beside(path, TempPrefix(path) + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(counter.fetch_add(1)));
    file = CreateFileW(Utf16(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      err = GetLastError();
      if (!IsTaken(err)) break;
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    return Status::Error("could not save " + path + ": could not create " + temp + ": " +
                         ErrorText(err));
  }
  err = WriteAll(file, body);
  if (err == 0 && !FlushFileBuffers(file)) err = GetLastError();
  if (!CloseHandle(file) && err == 0) err = GetLastError();
  if (err == 0 && !MoveFileExW(Utf16(temp).c_str(), Utf16(path).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    err = GetLastError();
  }
  if (err != 0) {
    DeleteFileW(Utf16(temp).c_str());
    return Status::Error("could not save " + path + ": " + ErrorText(err));
  }
  return Status();
}

// The value of environment variable `name`, empty when it is unset.
std::wstring Environment(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::wstring();
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

#else

// An errno; 0 is success.
using SystemError = int;

std::string ErrorText(SystemError err) { return std::strerror(err); }

// No file there, or not even its folder (a file stands where the folder should be): nothing to
// read, and nothing a save could destroy.
bool IsMissing(SystemError err) { return err == ENOENT || err == ENOTDIR; }

// The name a rename wanted is taken.
bool IsTaken(SystemError err) { return err == EEXIST; }

// Creates `folder` and its parents (mode 0755). Returns 0 or the errno of the failing step.
int MakeFolders(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    const int err = MakeFolders(folder.substr(0, slash));
    if (err != 0) return err;
  }
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  return 0;
}

// Reads the whole file. Returns 0, or the errno (ENOENT for a missing file).
int ReadWholeFile(const std::string& path, std::string* out) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return EISDIR;
  }
  out->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      return err;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return 0;
}

// Writes all of `text`. Returns 0 or the errno.
int WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Renames `from` to `to` unless `to` exists. Returns 0 or the errno (EEXIST when taken).
SystemError RenameNoReplace(const std::string& from, const std::string& to) {
#ifndef __EMSCRIPTEN__  // the web page's file system has no such call, and one process
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // The file system cannot refuse to replace; look first.
  if (access(to.c_str(), F_OK) == 0) return EEXIST;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

struct tm LocalTime(time_t when) {
  struct tm local;
  localtime_r(&when, &local);
  return local;
}

// Removes temporary files left next to the store by saves whose process has died.
void RemoveStaleTemps(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = TempPrefix(path);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (end == name.c_str() + prefix.size() || *end != '-' || pid <= 0 || pid > INT_MAX) {
      continue;
    }
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      unlink((folder + "/" + name).c_str());
    }
  }
  closedir(dir);
}

// Writes `body` to a temporary file beside `path`, flushes it to disk, renames it over `path`,
// then flushes the folder.
Status WriteAndReplace(const std::string& path, const std::string& body) {
  const std::string folder = FolderOf(path);
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder + "/" + TempPrefix(path) + std::to_string(getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    return Status::Error("could not save " + path + ": could not create " + temp + ": " +
                         ErrorText(err));
  }
  int err = WriteAll(fd, body);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return Status::Error("could not save " + path + ": " + ErrorText(err));
  }
  // The rename is only lasting once the folder itself is on disk.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) err = errno;
  if (dir >= 0) close(dir);
  if (err != 0) {
    return Status::Error("saved " + path + " but could not flush its folder: " + ErrorText(err));
  }
  return Status();
}

#endif

#ifdef __EMSCRIPTEN__
// In the web page the store's folder is in memory, gone with the page. Every file the store
// writes or moves is kept in the browser's local storage as well, under "brumvik:" and its path,
// in one synchronous step (the page puts the files back before the game starts: dist/web). In
// node, which has no local storage, the files are real and this does nothing.
// KeepInPage: 1 kept, 0 the browser keeps nothing for this page, -1 not in a page.
// clang-format off (JavaScript)
EM_JS(int, KeepInPage, (const char* path, const char* bytes, int length), {
  try {
    if (typeof localStorage === "undefined") return -1;
    var text = "";
    for (var i = 0; i < length; i += 8192)
      text += String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(length, i + 8192)));
    localStorage.setItem("brumvik:" + UTF8ToString(path), text);
    return 1;
  } catch (e) {
    return 0;  // no storage for the page (some private windows), or it is full
  }
});
EM_JS(void, MoveInPage, (const char* from, const char* to), {
  try {
    if (typeof localStorage === "undefined") return;
    var kept = localStorage.getItem("brumvik:" + UTF8ToString(from));
    if (kept !== null) localStorage.setItem("brumvik:" + UTF8ToString(to), kept);
    localStorage.removeItem("brumvik:" + UTF8ToString(from));
  } catch (e) {
  }
});
// clang-format on
#endif

// Moves an unparsable file aside to PATH.corrupt-YYYYMMDD-HHMMSS (then -2, -3, ... when that
// name is taken). Returns the new name, or empty with *err set.
std::string MoveAside(const std::string& path, SystemError* err) {
  const struct tm local = LocalTime(time(nullptr));
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".corrupt-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    *err = RenameNoReplace(path, name);
#ifdef __EMSCRIPTEN__
    if (*err == 0) MoveInPage(path.c_str(), name.c_str());
#endif
    if (*err == 0) return name;
    if (!IsTaken(*err)) return "";
  }
  return "";
}

// The table at `key`, or null when a name along it is missing or is not a table.
const toml::table* FindKey(const toml::table& root, const StoreKey& key) {
  const toml::table* table = &root;
  for (const std::string& name : key) {
    const toml::node* node = table->get(name);
    if (node == nullptr || !node->is_table()) return nullptr;
    table = node->as_table();
  }
  return table;
}

// The table at `key`, made when missing. A value standing where a key of the path belongs is
// replaced by the key: the file holds one thing per name, and that value was no key anyway.
toml::table* FindOrMakeKey(toml::table& root, const StoreKey& key) {
  toml::table* table = &root;
  for (const std::string& name : key) {
    toml::node* node = table->get(name);
    if (node == nullptr || !node->is_table()) {
      node = &table->insert_or_assign(name, toml::table{}).first->second;
    }
    table = node->as_table();
  }
  return table;
}

// Where the key's path or a value's name comes from in a message: "A/B/C" or "A/B/C/name".
std::string PathText(const StoreKey& key, const std::string& name = "") {
  std::string text;
  for (const std::string& part : key) text += (text.empty() ? "" : "/") + part;
  if (!name.empty()) text += "/" + name;
  return text;
}

const toml::node* FindValue(const toml::table& root, const StoreKey& key, const std::string& name) {
  if (key.empty()) return nullptr;
  const toml::table* table = FindKey(root, key);
  if (table == nullptr) return nullptr;
  const toml::node* node = table->get(name);
  if (node == nullptr || node->is_table()) return nullptr;
  return node;
}

}  // namespace

#ifdef _WIN32
std::string Store::DefaultPath() {
  std::string folder = Utf8(Environment(L"APPDATA"));
  if (folder.empty()) {
    wchar_t* known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known))) {
      folder = Utf8(known);
    }
    CoTaskMemFree(known);
  }
  return folder + "\\Brumvik\\registry.toml";
}
#else
std::string Store::DefaultPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string folder;
  if (data != nullptr && data[0] != '\0') {
    folder = data;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  return folder + "/brumvik/registry.toml";
}
#endif

bool Store::IsReadableString(const std::string& text, int most_chars) {
  int chars = 0;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8(text, i, &code);
    if (length == 0) return false;
    if (code < 0x20 || code == 0x7F) return false;
    if (++chars > most_chars) return false;
    i += length;
  }
  return true;
}

Status Store::CheckText(std::string_view text) {
  const auto refuse = [&](size_t at, const char* what) {
    const long line = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n');
    return Status::Error("line " + std::to_string(line) + ": " + what);
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8(text, i, &code);
    if (length == 0) return refuse(i, "not UTF-8 text");
    i += length;
  }
  const auto is_space = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // How many of `quote` stand in a row from `at`.
  const auto run = [&](size_t at, char quote) {
    size_t n = 0;
    while (at + n < text.size() && text[at + n] == quote) ++n;
    return n;
  };
  enum class In { kToml, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral };
  In in = In::kToml;
  // What the parser expects where the text goes on: a key or a value may start with a quote, and
  // only there does a quote open a string. Elsewhere the parser fails, or reads the quote as part
  // of a bare value it scans to the end (asking of every character whether it is white space).
  enum class Next { kKey, kValue, kOther };
  Next next = Next::kKey;
  bool key = true;    // a key is being read: a dot goes on to its next part
  bool bare = false;  // inside a bare value (a number, a date, true): up to the next value end
  std::string open;   // the arrays ('[') and inline tables ('{') around, innermost last
  // After a line-ending backslash in a multi-line basic string, until the next text.
  bool skipping = false;
  size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // the parser skips a byte order mark
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (in) {
      case In::kToml:
        if (c >= 0x80) return refuse(i, "a character beyond ASCII outside a string or comment");
        if (bare) {
          if (!is_space(c) && c != ']' && c != '}' && c != ',' && c != '#') {
            ++i;
            break;
          }
          bare = false;  // the end of the value is read below
        }
        if (c == '"' || c == '\'') {
          if (next == Next::kOther) {
            ++i;
            break;
          }
          const bool multi = run(i, static_cast<char>(c)) >= 3;
          in = c == '"' ? (multi ? In::kMultiBasic : In::kBasic)
                        : (multi ? In::kMultiLiteral : In::kLiteral);
          next = Next::kOther;
          i += multi ? 3 : 1;
          break;
        }
        switch (c) {
          case '#':
            in = In::kComment;
            break;
          case '\n':
            if (open.empty()) next = Next::kKey, key = true;
            break;
          case ' ':
          case '\t':
          case '\r':
            break;
          case '=':
            next = Next::kValue, key = false;
            break;
          case '.':
            next = key ? Next::kKey : Next::kOther;
            break;
          case '[':
            if (next == Next::kValue) {
              open += '[';
            } else if (!(open.empty() && key && next == Next::kKey)) {
              next = Next::kOther;  // a table's name in brackets at a line's start goes on as a key
            }
            break;
          case '{':
            if (next == Next::kValue) {
              open += '{';
              next = Next::kKey, key = true;
            } else {
              next = Next::kOther;
            }
            break;
          case ']':
          case '}':
            if (!open.empty() && open.back() == (c == ']' ? '[' : '{')) open.pop_back();
            next = Next::kOther, key = false;
            break;
          case ',':
            if (open.empty()) {
              next = Next::kOther;
            } else if (open.back() == '[') {
              next = Next::kValue;
            } else {
              next = Next::kKey, key = true;
            }
            break;
          default:
            bare = next == Next::kValue;
            next = Next::kOther;
            break;
        }
        ++i;
        break;
      case In::kComment:
        if (c == '\n') {
          in = In::kToml;  // the line break is read there
          break;
        }
        ++i;
        break;
      case In::kBasic:
        if (c == '\\') {
          i += 2;  // an escape, whatever it is: the parser does not ask about white space here
          break;
        }
        if (c == '"' || c == '\n') in = In::kToml;  // a line break is an error to the parser
        ++i;
        break;
      case In::kLiteral:
        if (c == '\'' || c == '\n') in = In::kToml;
        ++i;
        break;
      case In::kMultiBasic:
        if (skipping) {
          if (is_space(c)) {
            ++i;
            break;
          }
          if (c >= 0x80) return refuse(i, "a character beyond ASCII after a line-ending backslash");
          skipping = false;
        }
        if (c == '\\') {
          const unsigned char after = i + 1 < text.size() ? text[i + 1] : ' ';
          if (after >= 0x80) return refuse(i, "a character beyond ASCII after a backslash");
          // A backslash before white space ends the line: the white space up to the next text
          // is skipped.
          skipping = is_space(after);
          i += skipping ? 1 : 2;
          break;
        }
        if (c == '"') {
          // Three to five quotes end the string (up to two of them belong to it); fewer are text.
          const size_t quotes = run(i, '"');
          if (quotes >= 3) in = In::kToml;
          i += std::min<size_t>(quotes, 5);
          break;
        }
        ++i;
        break;
      case In::kMultiLiteral:
        if (c == '\'') {
          const size_t quotes = run(i, '\'');
          if (quotes >= 3) in = In::kToml;
          i += std::min<size_t>(quotes, 5);
          break;
        }
        ++i;
        break;
    }
  }
  return Status();
}

Store::Store(std::string path) : path_(std::move(path)), tree_(std::make_unique<Tree>()) {
  RemoveStaleTemps(path_);
  std::string text;
  const SystemError err = ReadWholeFile(path_, &text);
  // No file there, or not even its folder (a file stands where the folder should be): nothing to
  // read, and nothing a save could destroy.
  if (IsMissing(err)) return;
  if (err != 0) {
    warning_ = "could not read " + path_ + ": " + ErrorText(err) + "; not saving over it";
    save_blocked_ = true;
    return;
  }
  Status parsed = CheckText(text);
  if (parsed) {
    try {
      tree_->root = toml::parse(text, path_);
      return;
    } catch (const toml::parse_error& e) {
      parsed = Status::Error("line " + std::to_string(e.source().begin.line) + ": " +
                             std::string(e.description()));
    }
  }
  tree_->root = toml::table{};
  SystemError move_err = 0;
  const std::string aside = MoveAside(path_, &move_err);
  if (!aside.empty()) {
    warning_ = OneLine("could not parse " + path_ + " (" + parsed.message() + "); moved it to " +
                       aside + " and started empty");
  } else {
    warning_ = OneLine("could not parse " + path_ + " (" + parsed.message() + ") nor move it to " +
                       path_ + ".corrupt-*: " + ErrorText(move_err) + "; not saving over it");
    save_blocked_ = true;
  }
}

Store::~Store() = default;

Status Store::CreateKey(const StoreKey& key) {
  if (key.empty()) return Status::Error("the empty key path names no key to create");
  FindOrMakeKey(tree_->root, key);
  return Status();
}

bool Store::KeyExists(const StoreKey& key) const {
  return !key.empty() && FindKey(tree_->root, key) != nullptr;
}

bool Store::ValueExists(const StoreKey& key, const std::string& name) const {
  return FindValue(tree_->root, key, name) != nullptr;
}

bool Store::ReadInt(const StoreKey& key, const std::string& name, int32_t* out) const {
  const toml::node* node = FindValue(tree_->root, key, name);
  if (node == nullptr || !node->is_integer()) return false;
  const int64_t value = node->as_integer()->get();
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool Store::ReadString(const StoreKey& key, const std::string& name, std::string* out,
                       int most_chars) const {
  const toml::node* node = FindValue(tree_->root, key, name);
  if (node == nullptr || !node->is_string()) return false;
  const std::string& value = node->as_string()->get();
  if (!IsReadableString(value, most_chars)) return false;
  *out = value;
  return true;
}

Status Store::WriteInt(const StoreKey& key, const std::string& name, int32_t value) {
  if (key.empty()) return Status::Error("could not store " + name + ": the root holds no values");
  FindOrMakeKey(tree_->root, key)->insert_or_assign(name, static_cast<int64_t>(value));
  return Status();
}

Status Store::WriteString(const StoreKey& key, const std::string& name, const std::string& value,
                          int most_chars) {
  if (key.empty()) return Status::Error("could not store " + name + ": the root holds no values");
  if (!IsReadableString(value, most_chars)) {
    return Status::Error("could not store " + PathText(key, name) +
                         ": the text is not UTF-8 of at most " + std::to_string(most_chars) +
                         " characters without control characters");
  }
  FindOrMakeKey(tree_->root, key)->insert_or_assign(name, value);
  return Status();
}

Status Store::Save() {
  if (save_blocked_) return Status::Error(warning_);
  std::ostringstream text;
  text << toml::toml_formatter{tree_->root, toml::format_flags::allow_unicode_strings};
  std::string body = text.str();
  if (!body.empty() && body.back() != '\n') body += '\n';

  Status saved = SaveFile(path_, body);
#ifdef __EMSCRIPTEN__
  // Only the player's own files outlive the page: a replay watched in it plays with a table of
  // its own, which goes with the page.
  if (saved && path_.rfind(FolderOf(DefaultPath()) + "/", 0) == 0 &&
      KeepInPage(path_.c_str(), body.data(), static_cast<int>(body.size())) == 0)
    return Status::Error("could not save " + path_ + ": this browser keeps nothing for the page");
#endif
  return saved;
}

Status SaveFile(const std::string& path, const std::string& body) {
  const std::string folder = FolderOf(path);
  if (const SystemError err = MakeFolders(folder); err != 0) {
    return Status::Error("could not save " + path + ": could not create " + folder + ": " +
                         ErrorText(err));
  }
  return WriteAndReplace(path, body);
}

}  // namespace platform
