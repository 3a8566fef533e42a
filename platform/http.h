// The game's one kind of network talk: a small HTTP request to the world table's server, sent
// behind the game's back. Each system has its own client, the one it already trusts for TLS (an
// https address is sent over TLS, an http one in the clear): libcurl on Linux, WinHTTP on
// Windows, the browser's fetch in the page. The game starts a request and looks for its answer
// between frames; nothing here ever makes a frame wait.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {

struct HttpRequest {
  enum Method { kGet, kPost };
  Method method = kGet;
  std::string url;           // "http://host:port/path?query" or "https://..."
  std::string body;          // POST only
  std::string content_type;  // POST only
};

struct HttpAnswer {
  // The server's status, or 0 when no answer came (no network, nobody listening, a name that
  // does not resolve, a TLS failure, too long a wait): then `error` says why.
  int status = 0;
  std::string body;
  std::string error;
};

// One request at a time.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts sending `request`; false (nothing started) while the last one has no answer taken.
  virtual bool Start(HttpRequest request) = 0;
  // The answer, once, when it has come; nothing while the request is on its way or none was
  // started. Never waits.
  virtual std::optional<HttpAnswer> Take() = 0;
};

// The system's client; nullptr where the game has none (a build without one).
std::unique_ptr<HttpClient> MakeHttpClient();

// The longest an answer may take before the request counts as unanswered, and the most bytes
// of an answer kept (the world table's answers are a line of JSON).
inline constexpr int kHttpSeconds = 30;
inline constexpr size_t kHttpMostAnswerBytes = 64 * 1024;

}  // namespace platform
