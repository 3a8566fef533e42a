// A small typed key-value store standing in for a desktop registry: keys form a tree named by a
// list of names ({"HKEY_CURRENT_USER", "Software", "Brumvik"}), and each key holds named values,
// either 32-bit integers or short strings. The whole store is one TOML file:
//
//   [HKEY_CURRENT_USER.Software.Brumvik]
//   Name0 = "Игрок 1"
//   Score0 = 900
//
// Writes are collected in memory; Save() writes the whole file at once, atomically (a temporary
// file in the same folder, flushed to disk, renamed over the old one, then the folder flushed),
// so a reader, a crash or a second process saving at the same time never sees half a table:
// the last complete save wins.
//
// Values the file holds that do not fit the type asked for (a float, an integer outside 32 bits,
// a string with control characters or longer than kMaxStringChars characters) are unreadable:
// the read fails and the value stays as it is until it is written again. A file that cannot be
// parsed at all is never overwritten: opening moves it aside to FILE.corrupt-YYYYMMDD-HHMMSS
// and starts empty, with a warning naming both paths. Errors are returned as one-line messages;
// nothing is printed here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using StoreKey = std::vector<std::string>;

class Store {
 public:
  // Longest string value readable or writable, in characters (not bytes).
  static constexpr int kMaxStringChars = 32;

  // $XDG_DATA_HOME/brumvik/registry.toml, or $HOME/.local/share/brumvik/registry.toml when
  // XDG_DATA_HOME is unset or empty.
  static std::string DefaultPath();

  // Opens the store kept in `path` (a missing file is an empty store; nothing is written until
  // Save). warning() tells what went wrong when the file could not be used.
  explicit Store(std::string path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::string& path() const { return path_; }
  // One line about opening: the file was unparsable and moved aside, or could not be read.
  // Empty when the file was fine or missing.
  const std::string& warning() const { return warning_; }

  // Opens the key, creating it and its parents when missing. False when the path is empty or
  // one of its names is a value, not a key.
  bool CreateKey(const StoreKey& key);
  bool KeyExists(const StoreKey& key) const;
  // True when the key holds a value of that name, readable or not.
  bool ValueExists(const StoreKey& key, const std::string& name) const;

  // Reads a value; false (and *out untouched) when it is missing or unreadable.
  bool ReadInt(const StoreKey& key, const std::string& name, int32_t* out) const;
  bool ReadString(const StoreKey& key, const std::string& name, std::string* out) const;

  // Sets a value in memory, creating the key when missing; Save writes it. False when the key
  // path cannot hold values, or (strings) when the text would be unreadable.
  bool WriteInt(const StoreKey& key, const std::string& name, int32_t value);
  bool WriteString(const StoreKey& key, const std::string& name, const std::string& value);

  // Writes the whole store to its file, creating the folder when missing. On failure returns
  // false with one line in *error; the file is as before and the store keeps its values.
  bool Save(std::string* error);

  // Whether `text` is readable as a string value: valid UTF-8, no control characters,
  // at most kMaxStringChars characters.
  static bool IsReadableString(const std::string& text);

 private:
  struct Tree;
  std::string path_;
  std::string warning_;
  // Set when the file exists but could not be moved aside or read: saving would destroy it.
  std::string save_blocked_;
  std::unique_ptr<Tree> tree_;
};

}  // namespace platform
