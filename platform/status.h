// How a call that can fail says so: it returns a Status (or a Result holding its value), and the
// message that says why travels inside that result. No message is left behind in a shared
// string for a later call to mistake for its own failure.
//
// Report() is the one place that writes a message for the player: one line on stderr with the
// game's prefix.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace platform {

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status Error(std::string message) {
    Status s;
    s.failed_ = true;
    s.message_ = std::move(message);
    return s;
  }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }  // empty when ok

  // The same failure with `where` put in front ("scene.txt:12: ..."); success stays success.
  Status Prefixed(std::string_view where) const {
    if (ok()) return *this;
    return Error(std::string(where) + ": " + message_);
  }

 private:
  bool failed_ = false;
  std::string message_;
};

// A value, or the Status of the failure that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}           // NOLINT: a value converts implicitly
  Result(Status failure) : state_(std::move(failure)) {}  // NOLINT: so does a failure

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  Status status() const {
    const Status* failure = std::get_if<Status>(&state_);
    return failure ? *failure : Status();
  }
  const std::string& message() const {
    static const std::string kNone;
    const Status* failure = std::get_if<Status>(&state_);
    return failure ? failure->message() : kNone;
  }

 private:
  std::variant<T, Status> state_;
};

// Writes "Brumvik!: <message>" to stderr as exactly one line. Control characters (a NUL or a
// newline from a damaged file among them) are shown as '?', and a message longer than
// kReportMaxBytes is cut at a character boundary and ends in "...".
inline constexpr std::size_t kReportMaxBytes = 400;
void Report(std::string_view message);

// What Report writes, without writing it (for tests and for the scripted-run tool's logs).
std::string ReportLine(std::string_view message);

}  // namespace platform
