// A small typed key-value store standing in for a desktop registry: keys form a tree named by a
// list of names ({"HKEY_CURRENT_USER", "Software", "Brumvik"}), and each key holds named values,
// either 32-bit integers or short strings. The whole store is one TOML file:
//
//   [HKEY_CURRENT_USER.Software.Brumvik]
//   Name0 = "Игрок 1"
//   Score0 = 900
//
// Writes are collected in memory; Save() writes the whole file at once, atomically (a temporary
// file in the same folder, flushed to disk, renamed over the old one, then the folder flushed; on
// Windows moved over the old one in one step that returns once it is on disk), so a reader, a
// crash or a second process saving at the same time never sees half a table: the last complete
// save wins. Paths are UTF-8 on every system.
//
// Values the file holds that do not fit the type asked for (a float, an integer outside 32 bits,
// a string with control characters or longer than kMaxStringChars characters) are unreadable:
// the read fails and the value stays as it is until it is written again. In the file keys and
// values share one set of names, so a write puts its value, and the keys on its way, in place of
// whatever held those names before (a table where a name belongs, a number where a key belongs):
// what stood there could not be read as what is written anyway.
//
// A file that cannot be parsed at all is never overwritten: opening moves it aside to
// FILE.corrupt-YYYYMMDD-HHMMSS and starts empty, with a warning naming both paths. Text the TOML
// parser must not see (see CheckText) counts as unparsable without reaching it. Failures come
// back as one-line messages in a Status; nothing is printed here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

using StoreKey = std::vector<std::string>;

class Store {
 public:
  // Longest string value readable or writable, in characters (not bytes).
  static constexpr int kMaxStringChars = 32;

  // $XDG_DATA_HOME/brumvik/registry.toml, or $HOME/.local/share/brumvik/registry.toml when
  // XDG_DATA_HOME is unset or empty. On Windows %APPDATA%\Brumvik\registry.toml, or the
  // roaming application data folder the system knows when APPDATA is unset or empty.
  static std::string DefaultPath();

  // Opens the store kept in `path` (a missing file is an empty store; nothing is written until
  // Save). warning() tells what went wrong when the file could not be used.
  explicit Store(std::string path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& path() const { return path_; }
  // One line about opening: the file was unparsable and moved aside, or could not be read (then
  // every Save fails with this same line). Empty when the file was fine or missing.
  const std::string& warning() const { return warning_; }

  // Opens the key, creating it and its parents when missing (in place of values of those names).
  // Fails only for the empty path: the root holds keys alone.
  Status CreateKey(const StoreKey& key);
  bool KeyExists(const StoreKey& key) const;
  // True when the key holds a value of that name, readable or not.
  bool ValueExists(const StoreKey& key, const std::string& name) const;

  // Reads a value; false (and *out untouched) when it is missing or unreadable.
  bool ReadInt(const StoreKey& key, const std::string& name, int32_t* out) const;
  // A string longer than `most_chars` characters is unreadable (a name's, most_chars: an
  // address's, longer).
  bool ReadString(const StoreKey& key, const std::string& name, std::string* out,
                  int most_chars = kMaxStringChars) const;

  // Sets a value in memory, creating the key when missing, in place of whatever held the name;
  // Save writes it. Fails, changing nothing, for the empty key path, or (strings) when the text
  // would be unreadable.
  Status WriteInt(const StoreKey& key, const std::string& name, int32_t value);
  Status WriteString(const StoreKey& key, const std::string& name, const std::string& value,
                     int most_chars = kMaxStringChars);

  // Writes the whole store to its file, creating the folder when missing. On failure the message
  // names the file (for a file that could not be read, it is warning()); the file is as before
  // and the store keeps its values.
  Status Save();

  // Whether `text` is readable as a string value: valid UTF-8, no control characters,
  // at most `most_chars` characters.
  static bool IsReadableString(const std::string& text, int most_chars = kMaxStringChars);

  // Whether the TOML parser may be given `text`. toml++ 3.3.0 (as Debian ships it) reaches
  // undefined behaviour when it asks whether U+00A1..U+0499 (Cyrillic among them), U+2C5E..U+3057
  // or U+FB26..U+FEFE are white space, which it does for any character outside strings and
  // comments (a quote opens a string only where a key or a value starts: inside a bare value the
  // parser reads on over it), and in a multi-line basic string right after a backslash and after
  // a line-ending backslash. TOML allows only ASCII outside strings and comments, so such files
  // are unparsable anyway; they are refused here ("line N: ...") together with invalid UTF-8, and
  // the parser never sees them. A file of the game's own writing always passes.
  static Status CheckText(std::string_view text);

 private:
  struct Tree;
  std::string path_;
  std::string warning_;
  // Set when the file exists but could not be moved aside or read: saving would destroy it.
  bool save_blocked_ = false;
  std::unique_ptr<Tree> tree_;
};

// Writes `body` as the whole file at `path` the way Save writes the store: the folder made when
// missing, a temporary file beside it flushed to disk and moved over it in one step. (In the web
// page the file lives only as long as the page.)
Status SaveFile(const std::string& path, const std::string& body);

}  // namespace platform
