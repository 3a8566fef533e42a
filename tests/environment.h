// Reading and changing environment variables from a test, the same way on every system. On
// Windows these go to the system's own environment in UTF-16, which is what SDL and the game
// read there; the C runtime's copy (getenv) is not what they see.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace testenv {

#ifdef _WIN32
inline std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

inline std::string Narrow(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                      nullptr, nullptr);
  return text;
}
#endif

// The variable's value, or nullopt when it is unset.
inline std::optional<std::string> Get(const std::string& name) {
#ifdef _WIN32
  const std::wstring wide = Wide(name);
  const DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(wide.c_str(), value.data(), size));
  return Narrow(value);
#else
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
#endif
}

// Sets the variable (an empty value is still set), or unsets it for nullopt. With `replace`
// false a variable that is already set keeps its value.
inline void Set(const std::string& name, const std::optional<std::string>& value,
                bool replace = true) {
  if (!replace && Get(name)) return;
#ifdef _WIN32
  const std::wstring wide = value ? Wide(*value) : std::wstring();
  SetEnvironmentVariableW(Wide(name).c_str(), value ? wide.c_str() : nullptr);
#else
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
#endif
}

// Sets a variable for the life of the object, then puts back what was there.
class Scoped {
 public:
  Scoped(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)), old_(Get(name_)) {
    Set(name_, value);
  }
  ~Scoped() { Set(name_, old_); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testenv
