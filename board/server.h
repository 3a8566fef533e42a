// The board's HTTP side (cpp-httplib): the API under /api/v1/, the board page, and a web
// build's folder when one is given.
//
//   POST /api/v1/submissions?name=NAME   body: the gzip replay  -> 202 {"id", "state"}
//   GET  /api/v1/submissions/ID          -> {"state", ...}
//   GET  /api/v1/board?period=all|week   -> {"entries": [...]}, the best 100
//   GET  /api/v1/replays/ID              -> the entry's replay file
//   POST /api/v1/entries/ID/hide         Authorization: Bearer TOKEN -> {"hidden": true}
//   GET  /          the board page (at /board when a web build is served at /)
//
// Every failure is a 4xx or 5xx with {"error": "..."}, a reason a person can read.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board/rate_limit.h"
#include "board/store.h"

namespace brumvik::board {

class HttpServer;  // the library's server, its request handling open to bytes from memory

struct ServerOptions {
  std::string web_dir;                // a web build served at / (empty: none)
  std::string token;                  // the operator's, for hiding entries (empty: hiding is off)
  int threads = 8;                    // requests served at once
  size_t most_body = 1u << 20;        // a submission's compressed replay
  double per_minute = 6, burst = 10;  // submissions per client address
  double cache_seconds = 2;           // board reads
  int read_timeout = 5, write_timeout = 5, keep_alive_seconds = 5, keep_alive_requests = 20;
};

class BoardServer {
 public:
  // `wake` is called after each submission is added (the workers' Wake).
  BoardServer(Store& store, ServerOptions options, std::function<void()> wake);
  ~BoardServer();

  // Binds to host:port (port 0: one the system chooses); the port bound, or a failure.
  platform::Result<int> Bind(const std::string& host, int port);
  // Serves until Stop(), from another thread or a signal's.
  void Run();
  void Stop();
  // Board reads are served fresh again (an entry was accepted or hidden).
  void Forget();

  // What the HTTP handlers answer, apart from the server (for tests and fuzzing).
  struct Answer {
    int status = 200;
    std::string body;
    std::string type = "application/json";
    std::map<std::string, std::string> headers;
  };
  Answer Submit(const std::string& name, const std::string& address, const std::string& body);
  Answer SubmissionState(const std::string& id);
  Answer Board(const std::string& period);
  Answer Replay(const std::string& id);
  Answer Hide(const std::string& id, const std::string& authorization, const std::string& address);
  Answer Page();
  // One request's bytes, as a client at `address` sends them, served the whole way the network's
  // are (the library's parsing, the checks before the body, the routes) but from memory; the
  // response's bytes. For fuzzing.
  std::string Serve(std::string_view request, const std::string& address);

 private:
  // The best of the period, read at most once a cache lifetime.
  platform::Result<std::vector<Entry>> Entries(Period period);

  Store& store_;
  ServerOptions options_;
  std::function<void()> wake_;
  RateLimit limit_;
  std::unique_ptr<HttpServer> http_;
  std::mutex cache_mutex_;
  struct Cached {
    std::vector<Entry> entries;
    double until = 0;
  };
  std::map<Period, Cached> cache_;
};

}  // namespace brumvik::board
