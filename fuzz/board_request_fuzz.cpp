// Whatever bytes a client may send the world table's server, served as one request the whole way
// the network's are: the library's parsing of the request line, the query and the headers, the
// checks made before any body is read, and each route with its path, query and body (a
// submission's name and gzip body go into a real SQLite store). Besides the sanitizers'
// findings, a run fails when the answer is not an HTTP response with a status line (or, for a
// request cut short before the end of its first line, no answer: the connection is closed).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "board/server.h"
#include "board/sqlite_store.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "board_request_fuzz: %s\n", what.c_str());
  std::abort();
}

brumvik::board::BoardServer& Server() {
  static const std::unique_ptr<brumvik::board::Store> store = [] {
    auto opened = brumvik::board::OpenSqliteStore(":memory:");
    if (!opened) Fail(opened.message());
    return std::move(*opened);
  }();
  static const std::unique_ptr<brumvik::board::BoardServer> server = [] {
    brumvik::board::ServerOptions options;
    options.token = "operator-secret";          // hiding's checks run too
    options.per_minute = options.burst = 1e12;  // every input reaches the routes
    options.cache_seconds = 0;                  // every board read reaches the store
    return std::make_unique<brumvik::board::BoardServer>(*store, options, nullptr);
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  const std::string response = Server().Serve(request, "10.0.0.1");
  if (response.empty() && request.find('\n') == std::string_view::npos) return 0;
  // "HTTP/1.1 NNN ...": the library answers every request, a malformed one with a 400.
  if (response.size() < 13 || response.compare(0, 9, "HTTP/1.1 ") != 0 ||
      response.find("\r\n\r\n") == std::string::npos)
    Fail("the answer is not an HTTP response: " + response.substr(0, 80));
  return 0;
}
