// The HTTP side's answers, without the network: board reads come from the cache until it is
// forgotten, and requests that cannot be right are answered without touching the store.
#include "board/server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "board/sqlite_store.h"

namespace brumvik::board {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The SQLite store, counting the board reads that reach it.
class CountingStore : public Store {
 public:
  // Takes over the given store. The overrides pass their arguments and results through unchanged,
  // so a test sees real SQLite behaviour and only the board reads leave a trace.
  explicit CountingStore(std::unique_ptr<Store> store) : store_(std::move(store)) {}
  platform::Result<Added> Submit(const NewSubmission& s, int64_t now) override {
    return store_->Submit(s, now);
  }
  platform::Result<std::optional<Job>> TakeJob(int64_t now, int lease) override {
    return store_->TakeJob(now, lease);
  }
  platform::Status Finish(const Job& job, const Verdict& verdict, int64_t now) override {
    return store_->Finish(job, verdict, now);
  }
  platform::Status Release(const Job& job) override { return store_->Release(job); }
  platform::Status ReleaseAll() override { return store_->ReleaseAll(); }
  platform::Result<std::optional<SubmissionState>> State(const std::string& id) override {
    return store_->State(id);
  }
  platform::Result<std::vector<Entry>> Board(Period period, int64_t now, int count) override {
    // Counted before the read is passed on, so a read that fails counts too.
    ++board_reads;
    return store_->Board(period, now, count);
  }
  platform::Result<std::optional<std::string>> EntryReplay(const std::string& id) override {
    return store_->EntryReplay(id);
  }
  platform::Result<bool> Hide(const std::string& id, const std::string& who, int64_t now) override {
    return store_->Hide(id, who, now);
  }

  // A running total for the test, never set back: an expected value includes the reads made before
  // it.
  int board_reads = 0;

 private:
  std::unique_ptr<Store> store_;
};

// Gives each test a new SQLite file in its own folder. A server is handed `*store_` and a callback
// into the fixture, so it must not outlive the test; each test keeps its server in a local
// variable.
class BoardServerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart. The folder is cleared
    // first because an earlier run may have had the same id and left files behind.
    folder_ = fs::temp_directory_path() / ("brumvik-server-test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto opened = OpenSqliteStore((folder_ / "board.sqlite").string());
    // A fatal failure here keeps the test body from running, so no test dereferences an unset
    // `store_`.
    ASSERT_TRUE(opened) << opened.message();
    store_ = std::make_unique<CountingStore>(std::move(*opened));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<BoardServer> Server(ServerOptions options = {}) {
    // The callback captures the fixture itself, so `wakes_` adds up the wakes of all servers made
    // in one test.
    return std::make_unique<BoardServer>(*store_, options, [this] { ++wakes_; });
  }
  // Throws when the body is not JSON, which fails the test that asked.
  static json Body(const BoardServer::Answer& answer) { return json::parse(answer.body); }

  fs::path folder_;
  std::unique_ptr<CountingStore> store_;
  int wakes_ = 0;
};

TEST_F(BoardServerTest, BoardReadsComeFromTheCacheUntilItIsForgotten) {
  ServerOptions options;
  // An hour is far longer than the test runs, so a second read of the same period can only come
  // from `Forget`, not from an expired cache.
  options.cache_seconds = 3600;
  auto server = Server(options);
  EXPECT_EQ(server->Board("all").status, 200);
  EXPECT_EQ(server->Board("all").status, 200);
  EXPECT_EQ(server->Page().status, 200);  // the page reads the same
  EXPECT_EQ(store_->board_reads, 1);
  // Each period is cached on its own: the week is not answered from "all", which makes the second
  // read.
  EXPECT_EQ(server->Board("week").status, 200);
  EXPECT_EQ(store_->board_reads, 2);
  server->Forget();
  // Only "all" is asked for again after forgetting, so the count goes from 2 to 3.
  EXPECT_EQ(server->Board("all").status, 200);
  EXPECT_EQ(store_->board_reads, 3);
}

TEST_F(BoardServerTest, WithNoCacheLifetimeEveryReadIsFresh) {
  ServerOptions options;
  options.cache_seconds = 0;
  auto server = Server(options);
  server->Board("all");
  server->Board("all");
  EXPECT_EQ(store_->board_reads, 2);
}

TEST_F(BoardServerTest, RequestsThatCannotBeRightAreAnsweredWithAReason) {
  auto server = Server();
  // The requests run here, in order, while the array is filled; the loop below only compares the
  // finished answers.
  const struct {
    const char* what;
    BoardServer::Answer answer;
    int status;
    const char* error;
  } cases[] = {
      {"a period", server->Board("month"), 400, "the period is all or week"},
      {"an id", server->SubmissionState("../../etc"), 404, "no such submission"},
      {"an unknown id", server->SubmissionState("0123456789abcdef"), 404, "no such submission"},
      {"a replay's id", server->Replay("0123456789ABCDEF"), 404, "no such entry"},
      {"a hide with no token set", server->Hide("0123456789abcdef", "Bearer x", "127.0.0.1"), 403,
       "hiding entries is off"},
      {"a body that is not gzip", server->Submit("Anna", "127.0.0.1", std::string(100, 'x')), 400,
       "not a gzip file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.what;
    // A body without an "error" field gives an empty string, in which no expected text is found,
    // so the case fails instead of passing unnoticed.
    EXPECT_NE(Body(c.answer).value("error", "").find(c.error), std::string::npos)
        << c.what << ": " << c.answer.body;
  }
  EXPECT_EQ(wakes_, 0);
}

TEST_F(BoardServerTest, ASubmissionWakesTheWorkersAndTheSameFileIsTheSameSubmission) {
  auto server = Server();
  // 42 bytes: the two that open a gzip file, then 40 that are no compressed data. Submitting still
  // succeeds, so the answer does not depend on unpacking the file.
  const std::string replay = "\x1f\x8b" + std::string(40, 'r');
  const BoardServer::Answer first = server->Submit("Anna", "127.0.0.1", replay);
  EXPECT_EQ(first.status, 202);
  EXPECT_EQ(Body(first)["state"], "pending");
  EXPECT_EQ(wakes_, 1);
  const BoardServer::Answer again = server->Submit("Boris", "10.0.0.1", replay);
  // 200 instead of 202 marks a file that is already known. The different name and address do not
  // make it new, and the workers are not woken again.
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(Body(again)["id"], Body(first)["id"]);
  EXPECT_EQ(wakes_, 1);
}

TEST_F(BoardServerTest, TooManySubmissionsAreToldWhenToComeBack) {
  ServerOptions options;
  // With 2 a minute, a new submission is allowed every 60 / 2 = 30 seconds. A burst of 1 is spent
  // by the first request, hence the "30" in Retry-After below.
  options.burst = 1;
  options.per_minute = 2;
  auto server = Server(options);
  EXPECT_EQ(server->Submit("anna", "10.0.0.1", "").status, 400);  // counted all the same
  // The body is still empty, yet the answer is 429 and not 400: the rate is checked before the
  // content. Changing the name does not help, since the address is what is counted.
  const BoardServer::Answer refused = server->Submit("Anna", "10.0.0.1", "");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.headers.at("Retry-After"), "30");
  EXPECT_EQ(server->Submit("anna", "10.0.0.2", "").status, 400);  // another address
}

// Raw requests served from memory take the network's whole way: the library's parsing, the
// checks before the body, the routes with their query, path and body, the client's address.
TEST_F(BoardServerTest, RawRequestsAreServedAsTheNetworksAre) {
  // Puts the limit between the cases: 42 bytes pass and a Content-Length of 101 is one too many.
  // That request carries no body at all, so its refusal rests on the header alone.
  ServerOptions options;
  options.most_body = 100;
  auto server = Server(options);
  // 2 + 40 = 42 bytes, the Content-Length written in the requests below; change both together.
  const std::string gzip = "\x1f\x8b" + std::string(40, 'g');
  const struct {
    const char* what;
    std::string request;
    const char* status_line;
    const char* body;  // a part of it
  } cases[] = {
      {"a submission",
       "POST /api/v1/submissions?name=Anna HTTP/1.1\r\nContent-Length: 42\r\n\r\n" + gzip,
       "HTTP/1.1 202 Accepted", "\"state\":\"pending\""},
      {"a name from the query",
       "POST /api/v1/submissions?name=anna HTTP/1.1\r\nContent-Length: 42\r\n\r\n" + gzip,
       "HTTP/1.1 400 Bad Request", "capital"},
      {"a body said to be too large",
       "POST /api/v1/submissions?name=Anna HTTP/1.1\r\nContent-Length: 101\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large", "larger than 100 bytes"},
      {"a compressed body",
       "POST /api/v1/submissions?name=Anna HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: "
       "42\r\n\r\n" +
           gzip,
       "HTTP/1.1 415 Unsupported Media Type", "no Content-Encoding"},
      {"a path with nothing", "GET /api/v2/board HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found",
       "nothing at this address"},
      {"a board read", "GET /api/v1/board?period=week HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK",
       "{\"entries\":[]}"},
      {"not HTTP", "\x01\x02 nothing\r\n\r\n", "HTTP/1.1 400 Bad Request", ""},
  };
  for (const auto& c : cases) {
    const std::string response = server->Serve(c.request, "10.0.0.9");
    EXPECT_EQ(response.substr(0, response.find("\r\n")), c.status_line) << c.what;
    // The search starts at the blank line that ends the headers, so a match within the headers
    // does not count. A response without that line fails even where the expected text is empty,
    // because a search starting from npos finds nothing.
    EXPECT_NE(response.find(c.body, response.find("\r\n\r\n")), std::string::npos)
        << c.what << ": " << response;
  }
  // Of the requests above, only the first is a submission that gets accepted.
  EXPECT_EQ(wakes_, 1);
}

}  // namespace
}  // namespace brumvik::board
