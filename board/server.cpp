/*
 * Answers the board's HTTP requests, from submissions and their state to the board as JSON or
 * HTML, replay downloads and the hiding of entries. Routes set up in the constructor pick the
 * arguments out of a request and hand them to a method that returns an Answer, which Send copies
 * into the library's response. These methods read and write the store, which keeps the submissions
 * and entries; beside it the server holds a rate limit per address and a short-lived cache of
 * board lists guarded by its own mutex. A new submission is only stored here, and the wake
 * callback tells of it. Bind must succeed before Run, which serves until Stop is called.
 */
#include "board/server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "board/log.h"
#include "board/names.h"
#include "board/page.h"
#include "board/verify.h"

namespace brumvik::board {

namespace {

using json = nlohmann::json;
using Answer = BoardServer::Answer;

// The most entries asked of the store for one list; the JSON board and the HTML page share it,
// since both go through Entries.
constexpr int kBoardSize = 100;
constexpr int kListenBacklog = 1024;

// Seconds on a steady clock, for the rate limit and the cache.
double Steady() {
  // Setting the system's date does not move this clock, so buckets and cache entries cannot jump.
  // Its values mean nothing beside UnixNow(), which is used for the times handed to the store.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Text from the database or the client is written as JSON even when it is not UTF-8.
std::string Dump(const json& value) {
  // With the default handler, dump() throws on invalid UTF-8; with replace, each bad sequence
  // becomes U+FFFD and the answer still goes out. An indent of -1 keeps it on one line.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Answer Json(int status, const json& value) {
  return {status, Dump(value) + "\n", "application/json", {}};
}
Answer Error(int status, const std::string& why) { return Json(status, {{"error", why}}); }

// Submission and entry ids as the store makes them: 16 hexadecimal digits.
bool IsId(const std::string& id) {
  // Capital letters are refused too. The methods that take an id check this before they ask the
  // store, and Replay relies on it when it puts the id into a header.
  return id.size() == 16 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// UTC in a fixed layout: 0 gives 1970-01-01T00:00:00Z. Page counts on the first 10 characters
// being the date. gmtime_r fills a local tm, where gmtime would share one among the threads that
// answer requests.
std::string Iso8601(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The same length whatever the guess, so the time taken tells nothing of the token.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char differ = 0;
  // The differing bits are gathered with no early exit: 'a' ^ 'c' is 2, and that bit stays set
  // whatever the later characters are.
  for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
  return differ == 0;
}

void Send(httplib::Response& res, const Answer& answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  res.set_content(answer.body, answer.type.c_str());
}

// A connection's stream over bytes in memory: reads the request, keeps what is written.
class MemoryStream : public httplib::Stream {
 public:
  // Holds only a view of the request, so the caller's bytes must outlive the stream; the address
  // is kept as a copy.
  MemoryStream(std::string_view request, std::string address)
      : request_(request), address_(std::move(address)) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  // Hands out the request piece by piece: 10 bytes read 4 at a time give 4, 4, 2 and then 0, which
  // stands for the end of the connection.
  ssize_t read(char* ptr, size_t size) override {
    const size_t n = std::min(size, request_.size());
    std::copy_n(request_.data(), n, ptr);
    request_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    written.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  // The address given to Serve takes the place of the peer's, so the rate limit and the log see it
  // as they would a real client's. There is no port, hence 0.
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = address_;
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string written;

 private:
  std::string_view request_;
  std::string address_;
};

}  // namespace

// Derived from the library's server to reach its protected members: the listening socket and
// process_request.
class HttpServer : public httplib::Server {
 public:
  // The length of the queue of connections not yet accepted. The library listens with a queue
  // of 5, compiled into Debian's library: with 20 clients or more connecting at once the kernel
  // took the queue for a flood and answered with SYN cookies, and now and then a cookie did not
  // check out and the client's connection was reset with its request sent, a request with no
  // answer (docs/board.md). Listening again on a listening socket only sets its queue's length;
  // the system caps it at net.core.somaxconn.
  bool SetBacklog(int backlog) { return ::listen(svr_sock_, backlog) == 0; }

  std::string Serve(std::string_view request, const std::string& address) {
    MemoryStream stream(request, address);
    bool closed = false;
    // The true asks for the connection to be closed after this request, so one call serves one
    // request; no callback is needed to prepare it.
    process_request(stream, true, closed, nullptr);
    // A member of a local is not moved by a plain return, so the move spares a copy of the whole
    // response.
    return std::move(stream.written);
  }
};

// limit_ is built from the member options_, not from the parameter, which has been moved from by
// then; options_ must therefore be initialized before it. The handlers below capture this, so the
// object has to stay where it is for as long as the server runs.
BoardServer::BoardServer(Store& store, ServerOptions options, std::function<void()> wake)
    : store_(store),
      options_(std::move(options)),
      wake_(std::move(wake)),
      limit_(options_.per_minute, options_.burst),
      http_(std::make_unique<HttpServer>()) {
  httplib::Server& http = *http_;
  // The limits of the connection, each chosen here rather than left to the library's defaults.
  const int threads = options_.threads;
  // The library calls this when it starts listening and deletes the pool itself. The count is
  // captured by value because the local is gone by then.
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_read_timeout(options_.read_timeout, 0);
  http.set_write_timeout(options_.write_timeout, 0);
  http.set_keep_alive_timeout(options_.keep_alive_seconds);
  http.set_keep_alive_max_count(static_cast<size_t>(options_.keep_alive_requests));
  http.set_payload_max_length(options_.most_body);

  // Before any body is read: a body that says it is too large, or compressed on the way (the
  // library would inflate it, unbounded), is refused unread.
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Only a plain "chunked" passes. A value such as "gzip, chunked" names a compression as well
    // and is refused.
    const bool other_transfer = req.has_header("Transfer-Encoding") &&
                                req.get_header_value("Transfer-Encoding") != "chunked";
    if (req.has_header("Content-Encoding") || other_transfer) {
      Send(res, Error(415, "a body is sent as it is, with no Content-Encoding"));
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      // At most 12 characters reach strtoull, so the number cannot overflow; a longer one is
      // refused as too large without being parsed. Text that is no number parses as 0 and passes
      // here, and a chunked body has no length to check, so the submission handler counts the
      // bytes again as they arrive.
      if (length.size() > 12 || std::strtoull(length.c_str(), nullptr, 10) > options_.most_body) {
        Send(res, Error(413, "the body is larger than " + std::to_string(options_.most_body) +
                                 " bytes"));
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  http.Post("/api/v1/submissions", [this](const httplib::Request& req, httplib::Response& res,
                                          const httplib::ContentReader& read) {
    std::string body;
    bool too_large = false;
    // The body comes in pieces. The size is checked before a piece is added, so body never grows
    // past most_body; with a limit of 100 and 90 bytes held, a piece of 11 stops the reading.
    // Returning false tells the library to read no further.
    read([&](const char* data, size_t length) {
      if (body.size() + length > options_.most_body) {
        too_large = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (too_large) {
      Send(res,
           Error(413, "the body is larger than " + std::to_string(options_.most_body) + " bytes"));
      res.set_header("Connection", "close");
      return;
    }
    // A missing name becomes an empty one and is left to NameProblem to judge, like any other.
    const std::string name = req.has_param("name") ? req.get_param_value("name") : std::string();
    Send(res, Submit(name, req.remote_addr, body));
  });
  http.Get(R"(/api/v1/submissions/([^/]+))",
           [this](const httplib::Request& req, httplib::Response& res) {
             Send(res, SubmissionState(req.matches[1]));
           });
  http.Get("/api/v1/board", [this](const httplib::Request& req, httplib::Response& res) {
    Send(res, Board(req.has_param("period") ? req.get_param_value("period") : "all"));
  });
  http.Get(R"(/api/v1/replays/([^/]+))",
           [this](const httplib::Request& req, httplib::Response& res) {
             Send(res, Replay(req.matches[1]));
           });
  http.Post(R"(/api/v1/entries/([^/]+)/hide)", [this](const httplib::Request& req,
                                                      httplib::Response& res) {
    Send(res, Hide(req.matches[1], req.get_header_value("Authorization"), req.remote_addr));
  });
  // With a web folder, "/" belongs to its files, so the board's page moves to /board. A folder
  // that cannot be mounted is only logged, and the API is served all the same.
  const std::string page = options_.web_dir.empty() ? "/" : "/board";
  http.Get(page, [this](const httplib::Request&, httplib::Response& res) { Send(res, Page()); });
  if (!options_.web_dir.empty() && !http.set_mount_point("/", options_.web_dir))
    Log("cannot serve " + options_.web_dir + ": it is not a folder");

  // A failure the library answers itself (a body over the limit, a path with no handler) says
  // why in the same JSON as the others.
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The library also calls this for error answers made by the handlers above. Those already have
    // a body, which must not be replaced.
    if (!res.body.empty()) return;
    const std::string why = res.status == 404   ? "there is nothing at this address"
                            : res.status == 413 ? "the body is too large"
                            : res.status == 405 ? "this address does not take that method"
                                                : "the request could not be served";
    Send(res, Error(res.status, why));
  });
}

// Defined here, where HttpServer is complete: the unique_ptr needs the whole type to delete it.
BoardServer::~BoardServer() = default;

platform::Result<int> BoardServer::Bind(const std::string& host, int port) {
  // Port 0 lets the system choose a free port, so callers must use the returned number rather than
  // the one they passed.
  const int bound =
      port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  if (bound < 0)
    return platform::Status::Error("cannot listen on " + host + ":" + std::to_string(port));
  // This has to follow the bind, which creates the socket that SetBacklog listens on again.
  if (!http_->SetBacklog(kListenBacklog))
    return platform::Status::Error("cannot listen on " + host + ":" + std::to_string(port) +
                                   " with a queue of " + std::to_string(kListenBacklog));
  return bound;
}

// Takes a request's raw bytes through the same routes and handlers as one from a socket, and
// returns the raw response. Neither Bind nor Run is needed.
std::string BoardServer::Serve(std::string_view request, const std::string& address) {
  return http_->Serve(request, address);
}

// Blocks the calling thread until the server stops, so Stop has to come from another one.
void BoardServer::Run() { http_->listen_after_bind(); }
void BoardServer::Stop() { http_->stop(); }

void BoardServer::Forget() {
  const std::lock_guard lock(cache_mutex_);
  cache_.clear();
}

// Checks run from cheap to dear: rate, name, gzip header, and only then the hash and the store.
// The token is taken first, so a submission refused for its name or body still counts against its
// address.
Answer BoardServer::Submit(const std::string& name, const std::string& address,
                           const std::string& body) {
  if (!limit_.Take(address, Steady())) {
    Answer answer = Error(429, "too many submissions from this address; try again later");
    // Whole seconds, rounded up so that a client does not return too early: at 6 a minute the rate
    // is 0.1 a second, and a bucket holding 0.25 tokens waits 7.5 seconds, sent as 8. The bucket
    // may have filled between Take and Wait, which then gives 0; the client is still told 1.
    answer.headers["Retry-After"] =
        std::to_string(std::max(1, static_cast<int>(std::ceil(limit_.Wait(address, Steady())))));
    return answer;
  }
  if (const std::string problem = NameProblem(name); !problem.empty()) return Error(400, problem);
  // A gzip file has at least a 10-byte header and an 8-byte trailer, and starts with 1F 8B. The
  // size test comes first, so body[0] and body[1] exist. The casts matter where char is signed:
  // 0x8B would otherwise compare as -117. The contents are not unpacked here.
  if (body.size() < 18 || static_cast<unsigned char>(body[0]) != 0x1F ||
      static_cast<unsigned char>(body[1]) != 0x8B)
    return Error(400, "the body is not a gzip file (a replay as the game keeps it)");
  NewSubmission submission{name, address, body, Sha256(body)};
  platform::Result<Store::Added> added = store_.Submit(submission, UnixNow());
  if (!added) {
    Log("submission: " + added.message());
    return Error(500, "the submission could not be kept; try again later");
  }
  if (!added->known) {
    Log("job " + added->id + ": submitted by " + address + " as " + name);
    // Only a submission the store did not know wakes anyone; the callback may be empty.
    if (wake_) wake_();
    return Json(202, {{"id", added->id}, {"state", "pending"}});
  }
  // The same file again is the same submission.
  platform::Result<std::optional<board::SubmissionState>> state = store_.State(added->id);
  // Status 200 rather than 202, as nothing new was queued. If the state cannot be read or is gone,
  // the answer falls back to "pending", since the id itself is still good.
  return Json(200, {{"id", added->id},
                    {"state", state && *state ? (*state)->state : std::string("pending")}});
}

// The store's answer has two layers: a failed Result is a database error (500), while an empty
// optional means there is no such submission (404).
Answer BoardServer::SubmissionState(const std::string& id) {
  if (!IsId(id)) return Error(404, "no such submission");
  platform::Result<std::optional<board::SubmissionState>> found = store_.State(id);
  if (!found) {
    Log("state: " + found.message());
    return Error(500, "the board could not be read; try again later");
  }
  if (!*found) return Error(404, "no such submission");
  const board::SubmissionState& s = **found;
  if (s.state == "accepted")
    return Json(200,
                {{"state", s.state}, {"score", s.score}, {"level", s.level}, {"place", s.place}});
  if (s.state == "refused") return Json(200, {{"state", s.state}, {"reason", s.reason}});
  // Any other state is passed on by name alone, with no details.
  return Json(200, {{"state", s.state}});
}

Answer BoardServer::Board(const std::string& period_name) {
  Period period;
  if (period_name == "all") {
    period = Period::kAll;
  } else if (period_name == "week") {
    period = Period::kWeek;
  } else {
    return Error(400, "the period is all or week");
  }
  platform::Result<std::vector<Entry>> entries = Entries(period);
  if (!entries) return Error(500, "the board could not be read; try again later");
  json list = json::array();
  for (const Entry& e : *entries)
    list.push_back({{"place", e.place},
                    {"name", e.name},
                    {"score", e.score},
                    {"level", e.level},
                    {"car", CarName(e.car)},
                    {"date", Iso8601(e.date)},
                    {"version", e.version},
                    {"replay", ReplayPath(e.id)}});
  return Json(200, {{"entries", std::move(list)}});
}

// Gives a list from the cache while it is fresh, else from the store. The mutex is not held during
// the query, so a slow database does not block readers of the other period; threads that miss
// together each ask the store.
platform::Result<std::vector<Entry>> BoardServer::Entries(Period period) {
  const double now = Steady();
  {
    const std::lock_guard lock(cache_mutex_);
    if (auto it = cache_.find(period); it != cache_.end() && now < it->second.until)
      return it->second.entries;
  }
  platform::Result<std::vector<Entry>> entries = store_.Board(period, UnixNow(), kBoardSize);
  if (!entries) {
    Log("board: " + entries.message());
    // A failure is not cached, so the next request tries the store again.
    return entries;
  }
  const std::lock_guard lock(cache_mutex_);
  // The list is copied, not moved, because it is returned just below. The lifetime counts from
  // before the query, when now was taken.
  cache_[period] = {*entries, now + options_.cache_seconds};
  return entries;
}

Answer BoardServer::Replay(const std::string& id) {
  if (!IsId(id)) return Error(404, "no such entry");
  platform::Result<std::optional<std::string>> replay = store_.EntryReplay(id);
  if (!replay) return Error(500, "the board could not be read; try again later");
  if (!*replay) return Error(404, "no such entry");
  Answer answer{200, std::move(**replay), "application/gzip", {}};
  // The id has passed IsId, so it holds only hexadecimal digits and cannot break out of the
  // quotes.
  answer.headers["Content-Disposition"] = "attachment; filename=\"" + id + ".replay.gz\"";
  answer.headers["Cache-Control"] = "public, max-age=86400";
  return answer;
}

Answer BoardServer::Hide(const std::string& id, const std::string& authorization,
                         const std::string& address) {
  // This must come before the comparison: with an empty token, a bare "Bearer " would match.
  if (options_.token.empty())
    return Error(403, "hiding entries is off on this board (it was started without a token)");
  // The whole header is compared, prefix included. It comes before the id checks, so without the
  // token the answer is the same whether or not the entry exists.
  if (!SameSecret(authorization, "Bearer " + options_.token)) {
    Log("hide of " + id + " from " + address + " refused: wrong token");
    return Error(401, "the token is wrong");
  }
  if (!IsId(id)) return Error(404, "no such entry");
  platform::Result<bool> hidden = store_.Hide(id, address, UnixNow());
  if (!hidden) {
    Log("hide of " + id + ": " + hidden.message());
    return Error(500, "the entry could not be hidden; try again");
  }
  if (!*hidden) return Error(404, "no such entry");
  Log("entry " + id + " hidden by the operator from " + address);
  // Without this, cached lists could go on showing the entry until they expire.
  Forget();
  return Json(200, {{"hidden", true}});
}

Answer BoardServer::Page() {
  platform::Result<std::vector<Entry>> entries = Entries(Period::kAll);
  if (!entries)
    return {500, "<!doctype html><p>The board could not be read.</p>\n", "text/html", {}};
  std::vector<PageEntry> rows;
  // The page shows the day alone, so the time is cut off: 2024-05-01T12:30:00Z becomes 2024-05-01.
  for (const Entry& e : *entries)
    rows.push_back({e.place, e.name, e.score, e.level, CarName(e.car),
                    Iso8601(e.date).substr(0, 10), ReplayPath(e.id)});
  return {200, BoardPage(rows), "text/html; charset=utf-8", {}};
}

}  // namespace brumvik::board
