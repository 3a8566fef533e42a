// The real brumvik-board, started on 127.0.0.1 with a port of its own choosing and a fresh
// database, SQLite or PostgreSQL (each case runs on both), answering real replays made by
// brumvik-run from small scripts. Each answer is
// checked by its HTTP status and JSON; each server is stopped with SIGTERM and must end with
// status 0 (or is killed on purpose). Every wait polls with a deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/gzip_text.h"
#include "tests/board/databases.h"
#include "tests/files.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using boardtest::Database;

const fs::path kTemp =
    fs::temp_directory_path() / ("brumvik-board-test-" + std::to_string(getpid()));

// Polls `done` every 50 ms until it holds or `seconds` have gone by.
bool Eventually(const std::function<bool()>& done, int seconds = 90) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::string Gzip(const std::string& text) {
  platform::GzipText packed;
  packed.Append(text);
  return packed.Snapshot();
}

std::string Gunzip(const std::string& bytes) {
  const fs::path path = kTemp / "gunzip.gz";
  std::ofstream(path, std::ios::binary) << bytes;
  const platform::TextFile file = platform::ReadTextFile(path.string());
  EXPECT_TRUE(file.status) << file.status.message();
  return file.text;
}

// A game lost on the rocks with `seed`, its name entered: the record's replay, as the build
// played it (tests/board/game.txt.in).
std::string PlayedReplay(int seed) {
  const std::string path =
      std::string(BRUMVIK_GAMES) + "/game-" + std::to_string(seed) + ".replay.gz";
  const std::string replay = testfiles::ReadFile(path);
  EXPECT_FALSE(replay.empty()) << "no replay in " << path;
  return replay;
}

// The score the recording game wrote in the replay's last checkpoint.
int CheckpointScore(const std::string& text) {
  std::smatch match;
  std::string last;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("check ", 0) == 0) last = line;
  EXPECT_TRUE(std::regex_search(last, match, std::regex("Game\\.Score=([0-9]+)"))) << last;
  return match.empty() ? -1 : std::stoi(match[1]);
}

// The replay's text with `edit` applied to its lines.
std::string Edited(const std::string& replay,
                   const std::function<void(std::vector<std::string>&)>& edit) {
  std::vector<std::string> lines;
  std::istringstream in(Gunzip(replay));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  edit(lines);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return Gzip(text);
}

// One brumvik-board process. Several of them may share one database (a front end and workers
// of their own, with --workers 0 and --no-http): the first is made with a fresh one, the others
// with its database().
class Board {
 public:
  Board(Database database, std::string name, std::vector<std::string> options = {},
        std::vector<std::string> environment = {})
      : Board(name, {}, std::move(options), std::move(environment)) {
    db_ = boardtest::FreshDatabase(database, folder_);
    Start();
  }
  Board(std::string name, const Board& sharing, std::vector<std::string> options)
      : Board(name, sharing.db_, std::move(options), {}) {
    Start();
  }
  ~Board() {
    if (pid_ > 0) Kill();
  }

  void Start() {
    const std::streamoff from =
        fs::exists(Log()) ? static_cast<std::streamoff>(fs::file_size(Log())) : 0;
    std::vector<std::string> args = {BRUMVIK_BOARD, "--db",    db_,   "--listen", "127.0.0.1:0",
                                     "--scratch",   "scratch", "--burst",
                                     "1000"};
    args.insert(args.end(), options_.begin(), options_.end());
    pid_ = fork();
    if (pid_ == 0) {
      // A test that crashes takes its server with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // In the test's folder, with the scratch folder named from there, as tools/test names its.
      if (chdir(folder_.c_str()) != 0) _exit(126);
      for (const std::string& e : environment_) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      freopen(Log().c_str(), "a", stdout);
      dup2(STDOUT_FILENO, STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // A worker with no HTTP says it is at work; a server, where it listens.
    const bool http = std::find(args.begin(), args.end(), "--no-http") == args.end();
    const std::regex started(http ? "brumvik-board: listening on http://127\\.0\\.0\\.1:([0-9]+)"
                                  : "brumvik-board: verifying, [0-9]+ at once, with no HTTP");
    std::smatch match;
    std::string log;  // what `match` points into
    ASSERT_TRUE(Eventually(
        [&] {
          log = LogText().substr(static_cast<size_t>(from));
          return std::regex_search(log, match, started);
        },
        30))
        << LogText();
    if (!http) return;
    port_ = std::stoi(match[1]);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_read_timeout(30, 0);
  }
  // SIGTERM: the server must stop by itself, with status 0.
  void Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << LogText();
    EXPECT_NE(LogText().find("brumvik-board: stopped"), std::string::npos);
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  struct Answer {
    int status = 0;
    json body;
    std::string raw;
  };
  Answer Post(const std::string& path, const std::string& body,
              const httplib::Headers& headers = {}) {
    return Read(client_->Post(path.c_str(), headers, body, "application/gzip"));
  }
  Answer Get(const std::string& path) { return Read(client_->Get(path.c_str())); }
  Answer Submit(const std::string& name, const std::string& replay) {
    return Post("/api/v1/submissions?name=" + httplib::detail::encode_query_param(name), replay);
  }
  // The submission's state once it is no longer pending.
  json Verdict(const std::string& id) {
    json state;
    EXPECT_TRUE(Eventually([&] {
      state = Get("/api/v1/submissions/" + id).body;
      return state.value("state", "") != "pending";
    })) << id
        << " still pending:\n"
        << LogText();
    return state;
  }
  // The id of an accepted submission of `replay`.
  std::string Accepted(const std::string& name, const std::string& replay) {
    const Answer sent = Submit(name, replay);
    EXPECT_EQ(sent.status, 202) << sent.raw;
    const std::string id = sent.body.value("id", "");
    EXPECT_EQ(Verdict(id).value("state", ""), "accepted");
    return id;
  }
  json Entries(const std::string& period = "all") {
    json entries;
    // Board reads are cached for a moment.
    Eventually([&] {
      return (entries = Get("/api/v1/board?period=" + period).body)["entries"].is_array();
    });
    return entries["entries"];
  }

  fs::path Log() const { return folder_ / "log"; }
  std::string LogText() const { return testfiles::ReadFile(Log().string()); }
  pid_t pid() const { return pid_; }
  int port() const { return port_; }

 private:
  static Answer Read(const httplib::Result& result) {
    Answer answer;
    if (!result) {
      ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
      return answer;
    }
    answer.status = result->status;
    answer.raw = result->body;
    if (result->get_header_value("Content-Type").rfind("application/json", 0) == 0) {
      answer.body = json::parse(result->body, nullptr, false);
      EXPECT_FALSE(answer.body.is_discarded()) << result->body;
    }
    return answer;
  }

  Board(std::string name, std::string db, std::vector<std::string> options,
        std::vector<std::string> environment)
      : folder_(kTemp / name),
        db_(std::move(db)),
        options_(std::move(options)),
        environment_(std::move(environment)) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }

  fs::path folder_;
  std::string db_;  // its --db
  std::vector<std::string> options_, environment_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::unique_ptr<httplib::Client> client_;
};

class BoardProgramTest : public testing::TestWithParam<Database> {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(kTemp);
    fs::create_directories(kTemp);
    game_a_ = new std::string(PlayedReplay(3));
    game_b_ = new std::string(PlayedReplay(5));
  }
  static void TearDownTestSuite() {
    delete game_a_;
    delete game_b_;
    fs::remove_all(kTemp);
  }
  static std::string* game_a_;
  static std::string* game_b_;
};
std::string* BoardProgramTest::game_a_ = nullptr;
std::string* BoardProgramTest::game_b_ = nullptr;

TEST_P(BoardProgramTest, RealGamesAreAcceptedWithTheScoreTheServerComputedAndShown) {
  Board board(GetParam(), "accepted");
  const int score_a = CheckpointScore(Gunzip(*game_a_));
  const int score_b = CheckpointScore(Gunzip(*game_b_));
  ASSERT_NE(score_a, score_b) << "the two seeds should make two scores";

  const Board::Answer sent = board.Submit("Anna", *game_a_);
  ASSERT_EQ(sent.status, 202) << sent.raw;
  EXPECT_EQ(sent.body["state"], "pending");
  const std::string a = sent.body["id"];
  const json verdict = board.Verdict(a);
  EXPECT_EQ(verdict["state"], "accepted") << verdict;
  EXPECT_EQ(verdict["score"], score_a);
  EXPECT_EQ(verdict["level"], 1);
  EXPECT_EQ(verdict["place"], 1);

  const std::string b = board.Accepted("Boris", *game_b_);
  const json entries = board.Entries();
  ASSERT_EQ(entries.size(), 2u) << entries;
  const json& best = score_a > score_b ? entries[0] : entries[1];
  EXPECT_EQ(best["place"], score_a > score_b ? 1 : 2);
  EXPECT_EQ(best["name"], "Anna");
  EXPECT_EQ(best["score"], score_a);
  EXPECT_EQ(best["level"], 1);
  EXPECT_TRUE(best["car"] == "green" || best["car"] == "orange") << best;
  EXPECT_TRUE(std::regex_match(best["date"].get<std::string>(),
                               std::regex("20[0-9]{2}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z")))
      << best;
  EXPECT_EQ(best["version"], "1.0.0");
  EXPECT_EQ(best["replay"], "/api/v1/replays/" + a);
  EXPECT_EQ(board.Entries("week").size(), 2u);

  // The entry's replay is the file sent.
  const Board::Answer file = board.Get("/api/v1/replays/" + a);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.raw, *game_a_);
  // The page lists both, each with its watch link.
  const Board::Answer page = board.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.raw.find("Anna"), std::string::npos);
  EXPECT_NE(page.raw.find("Boris"), std::string::npos);
  EXPECT_NE(page.raw.find("href=\"index.html?replay=/api/v1/replays/" + b + "\""),
            std::string::npos)
      << page.raw;
  board.Stop();
}

TEST_P(BoardProgramTest, TheSameGameSubmittedTwiceIsOneEntry) {
  Board board(GetParam(), "same-game");
  const std::string first = board.Accepted("Anna", *game_a_);
  // The same bytes: the same submission.
  const Board::Answer again = board.Submit("Boris", *game_a_);
  EXPECT_EQ(again.status, 200) << again.raw;
  EXPECT_EQ(again.body["id"], first);
  EXPECT_EQ(again.body["state"], "accepted");
  // The same game in other bytes (cut after its checkpoint, compressed anew): accepted as the
  // entry it already made.
  const std::string cut = Edited(*game_a_, [](std::vector<std::string>& lines) {
    while (!lines.empty() && lines.back().rfind("check ", 0) != 0) lines.pop_back();
  });
  ASSERT_NE(cut, *game_a_);
  const Board::Answer other = board.Submit("Boris", cut);
  ASSERT_EQ(other.status, 202) << other.raw;
  const json verdict = board.Verdict(other.body["id"]);
  EXPECT_EQ(verdict["state"], "accepted");
  EXPECT_EQ(verdict["place"], 1);
  const json entries = board.Entries();
  ASSERT_EQ(entries.size(), 1u) << entries;
  EXPECT_EQ(entries[0]["name"], "Anna");
  board.Stop();
}

TEST_P(BoardProgramTest, ForgedDamagedAndUnfitSubmissionsAreRefusedWithTheirReason) {
  Board board(GetParam(), "refused");
  const std::string& game = *game_a_;
  const auto replace_in_last_check = [](std::string from, std::string to) {
    return [=](std::vector<std::string>& lines) {
      for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (line->rfind("check ", 0) == 0) {
          const size_t at = line->find(from);
          ASSERT_NE(at, std::string::npos) << *line;
          line->replace(at, from.size(), to);
          return;
        }
      }
    };
  };
  const std::string score = "Game.Score=" + std::to_string(CheckpointScore(Gunzip(game)));
  std::string bomb_text;
  while (bomb_text.size() < (20u << 20)) bomb_text += std::string(4000, 'a') + "\n";
  const struct {
    const char* what;
    std::string name, bytes;
    int status;  // 4xx: refused at once; 200: taken, then refused by its verification
    const char* reason;
  } cases[] = {
      {"an edited score", "Anna", Edited(game, replace_in_last_check(score, score + "0")), 200,
       "checkpoint differs"},
      {"an edited checkpoint", "Anna",
       Edited(game, replace_in_last_check("DistancePassed=", "DistancePassed=1")), 200,
       "checkpoint differs"},
      {"an edited input", "Anna",
       Edited(game,
              [](std::vector<std::string>& lines) {
                for (std::string& line : lines)
                  if (line == "hold Right") line = "release Right";
              }),
       200, "checkpoint differs"},
      {"another version", "Anna",
       Edited(game, [](std::vector<std::string>& lines) { lines[0] = "# Brumvik! 0.9.0 replay"; }),
       200, "recorded by version 0.9.0 of the game; this board takes replays of version 1.0.0"},
      {"no finished game", "Anna",
       Edited(game, [](std::vector<std::string>& lines) { lines.resize(40); }), 200,
       "no finished game"},
      {"a truncated file", "Anna", game.substr(0, game.size() - 20), 200, "cut short"},
      {"garbage", "Anna", std::string(400, '\x07'), 400, "not a gzip file"},
      {"gzipped garbage", "Anna", Gzip(std::string(400, '\x07')), 200,
       "the bytes there are not text"},
      {"a gzip bomb", "Anna", Gzip(bomb_text), 200, "larger than 16 MB unpacked"},
      {"a name in small letters", "anna", game, 400, "does not start with a capital"},
      {"a name too long", "Annaannaanna", game, 400, "longer than 10 letters"},
      {"a name with a control character", "Ann\x01", game, 400, "not a letter"},
      {"a name with a private-use character", "Ann\xee\x80\x80", game, 400, "not a letter"},
      {"no name", "", game, 400, "the name is empty"},
  };
  for (const auto& c : cases) {
    const Board::Answer sent = board.Submit(c.name, c.bytes);
    if (c.status != 200) {
      EXPECT_EQ(sent.status, c.status) << c.what << ": " << sent.raw;
      EXPECT_NE(sent.body.value("error", "").find(c.reason), std::string::npos)
          << c.what << ": " << sent.raw;
      continue;
    }
    ASSERT_EQ(sent.status, 202) << c.what << ": " << sent.raw;
    const json verdict = board.Verdict(sent.body["id"]);
    EXPECT_EQ(verdict["state"], "refused") << c.what;
    EXPECT_NE(verdict.value("reason", "").find(c.reason), std::string::npos)
        << c.what << ": " << verdict;
  }
  EXPECT_EQ(board.Entries().size(), 0u);
  board.Stop();
}

TEST_P(BoardProgramTest, ABodyTooLargeIsRefusedBeforeItIsRead) {
  Board board(GetParam(), "large");
  // A request that says it brings 100 MB, of which only its start is sent.
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(board.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request =
      "POST /api/v1/submissions?name=Anna HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/gzip\r\nContent-Length: 104857600\r\n\r\n" +
      std::string(1000, 'x');
  ASSERT_EQ(send(s, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
    response.append(buffer, static_cast<size_t>(n));
    if (response.find("}\n") != std::string::npos) break;
  }
  close(s);
  EXPECT_EQ(response.rfind("HTTP/1.1 413 ", 0), 0u) << response;
  EXPECT_NE(response.find("{\"error\":\"the body is larger than 1048576 bytes\"}"),
            std::string::npos)
      << response;
  // One a little over the limit, sent whole in chunks with no length given.
  httplib::Client client("127.0.0.1", board.port());
  const std::string over((1u << 20) + 1, '\x1f');
  const auto chunked = client.Post(
      "/api/v1/submissions?name=Anna",
      [&](size_t offset, httplib::DataSink& sink) {
        sink.write(over.data() + offset, std::min<size_t>(65536, over.size() - offset));
        if (offset + 65536 >= over.size()) sink.done();
        return true;
      },
      "application/gzip");
  // The server may close the connection before the client has sent it all: no answer then.
  if (chunked) {
    EXPECT_EQ(chunked->status, 413) << chunked->body;
  }
  board.Stop();
}

TEST_P(BoardProgramTest, SubmissionsPerAddressAreLimited) {
  Board board(GetParam(), "rate", {"--burst", "2", "--per-minute", "1"});
  EXPECT_EQ(board.Submit("Anna", std::string(400, '\x07')).status, 400);
  EXPECT_EQ(board.Submit("Anna", std::string(400, '\x07')).status, 400);
  const Board::Answer third = board.Submit("Anna", *game_a_);
  EXPECT_EQ(third.status, 429) << third.raw;
  EXPECT_NE(third.body.value("error", "").find("too many submissions"), std::string::npos);
  board.Stop();
}

TEST_P(BoardProgramTest, AnOperatorHidesAnEntryWithTheTokenAndEveryHideIsLogged) {
  {
    Board closed(GetParam(), "hide-off");
    EXPECT_EQ(closed.Post("/api/v1/entries/0123456789abcdef/hide", "").status, 403);
    closed.Stop();
  }
  Board board(GetParam(), "hide", {}, {"BRUMVIK_BOARD_TOKEN=operator-secret"});
  const std::string id = board.Accepted("Anna", *game_a_);
  const Board::Answer wrong =
      board.Post("/api/v1/entries/" + id + "/hide", "", {{"Authorization", "Bearer guess"}});
  EXPECT_EQ(wrong.status, 401) << wrong.raw;
  const Board::Answer missing = board.Post("/api/v1/entries/0123456789abcdef/hide", "",
                                           {{"Authorization", "Bearer operator-secret"}});
  EXPECT_EQ(missing.status, 404) << missing.raw;
  const Board::Answer hidden = board.Post("/api/v1/entries/" + id + "/hide", "",
                                          {{"Authorization", "Bearer operator-secret"}});
  EXPECT_EQ(hidden.status, 200) << hidden.raw;
  EXPECT_EQ(hidden.body["hidden"], true);
  EXPECT_TRUE(Eventually([&] { return board.Entries().empty(); }, 10));
  EXPECT_EQ(board.Get("/api/v1/replays/" + id).status, 404);
  board.Stop();
  EXPECT_NE(board.LogText().find("entry " + id + " hidden by the operator from 127.0.0.1"),
            std::string::npos);
  EXPECT_NE(board.LogText().find("refused: wrong token"), std::string::npos);
  EXPECT_EQ(board.LogText().find("operator-secret"), std::string::npos);
}

TEST_P(BoardProgramTest, AWebBuildIsServedBesideTheBoardAndTheApi) {
  const fs::path web = kTemp / "web-build";
  fs::create_directories(web);
  std::ofstream(web / "index.html") << "the game's page\n";
  Board board(GetParam(), "web", {"--web", web.string()});
  const Board::Answer page = board.Get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.raw, "the game's page\n");
  const Board::Answer table = board.Get("/board");
  EXPECT_EQ(table.status, 200);
  EXPECT_NE(table.raw.find("Brumvik! world table"), std::string::npos) << table.raw;
  EXPECT_EQ(board.Entries().size(), 0u);
  const Board::Answer nothing = board.Get("/api/v1/nothing");
  EXPECT_EQ(nothing.status, 404);
  EXPECT_EQ(nothing.body.value("error", ""), "there is nothing at this address");
  board.Stop();
}

// The verifier's process id, once one runs under the server.
pid_t VerifierOf(pid_t server) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = testfiles::ReadFile((entry.path() / "stat").string());
    // "PID (COMM) STATE PPID ..."
    const size_t close = stat.rfind(')');
    if (stat.find("(brumvik-verify)") == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == server) return std::stoi(stat);
  }
  return 0;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

int Matches(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST_P(BoardProgramTest, AVerifierKilledMidJobLeavesTheJobToBeVerifiedOnceMore) {
  Board board(GetParam(), "killed-verifier");
  // The game, then long on its last screen: the verification takes a few seconds.
  const std::string slow = Edited(
      *game_a_, [](std::vector<std::string>& lines) { lines.push_back("frames 80000 0.016"); });
  const Board::Answer sent = board.Submit("Anna", slow);
  ASSERT_EQ(sent.status, 202) << sent.raw;
  const std::string id = sent.body["id"];
  pid_t verifier = 0;
  ASSERT_TRUE(Eventually([&] { return (verifier = VerifierOf(board.pid())) != 0; }, 30));
  kill(verifier, SIGKILL);
  const json verdict = board.Verdict(id);
  EXPECT_EQ(verdict["state"], "accepted") << verdict;
  EXPECT_EQ(board.Entries().size(), 1u);
  board.Stop();
  const std::string log = board.LogText();
  EXPECT_NE(
      log.find("job " + id + " (attempt 1): the verifier was killed (signal 9); back in the queue"),
      std::string::npos)
      << log;
  EXPECT_EQ(Count(log, "job " + id + " (attempt 2): accepted"), 1) << log;
  EXPECT_EQ(Count(log, ": accepted"), 1) << log;
}

TEST_P(BoardProgramTest, NothingIsLostOrCountedTwiceWhenTheServerIsKilled) {
  // With PostgreSQL a server that starts again leaves the jobs it held to their leases (other
  // servers may be at work on the same database): a short one, still longer than a verification
  // may take.
  Board board(GetParam(), "killed-server",
              {"--workers", "2", "--verify-seconds", "20", "--lease-seconds", "21"});
  std::vector<std::string> ids;
  for (const std::string* game : {game_a_, game_b_}) {
    const Board::Answer sent = board.Submit("Anna", *game);
    ASSERT_EQ(sent.status, 202) << sent.raw;
    ids.push_back(sent.body["id"]);
  }
  // Killed while a job is being verified, the other one verified or not yet.
  ASSERT_TRUE(Eventually([&] { return VerifierOf(board.pid()) != 0; }, 30)) << board.LogText();
  board.Kill();
  board.Start();
  for (const std::string& id : ids) EXPECT_EQ(board.Verdict(id)["state"], "accepted");
  EXPECT_EQ(board.Entries().size(), 2u);
  board.Stop();
  // Each submission was taken once and accepted once, over both runs.
  const std::string log = board.LogText();
  for (const std::string& id : ids) {
    EXPECT_EQ(Count(log, "job " + id + ": submitted by"), 1) << log;
    EXPECT_EQ(Matches(log, "job " + id + " \\(attempt [0-9]+\\): accepted"), 1) << log;
  }
  EXPECT_EQ(Count(log, ": accepted"), 2) << log;
}

// The shape of many machines on one: a front end that only serves HTTP, and workers in processes
// of their own with no HTTP, on the front end's database. A worker killed in the middle of a job
// leaves it to the next; each submission is accepted once.
TEST_P(BoardProgramTest, AFrontEndAndWorkersOfTheirOwnShareTheQueue) {
  Board front(GetParam(), "front", {"--workers", "0"});
  std::vector<std::string> ids;
  for (const std::string* game : {game_a_, game_b_}) {
    const Board::Answer sent = front.Submit("Anna", *game);
    ASSERT_EQ(sent.status, 202) << sent.raw;
    ids.push_back(sent.body["id"]);
  }
  EXPECT_EQ(front.Get("/api/v1/submissions/" + ids[0]).body["state"], "pending");
  const std::vector<std::string> worker_options = {
      "--no-http", "--workers", "1", "--verify-seconds", "20", "--lease-seconds", "21"};
  Board worker("worker", front, worker_options);
  ASSERT_TRUE(Eventually([&] { return VerifierOf(worker.pid()) != 0; }, 30)) << worker.LogText();
  worker.Kill();
  Board next("next-worker", front, worker_options);
  for (const std::string& id : ids) EXPECT_EQ(front.Verdict(id)["state"], "accepted");
  // The front end's board is read again once its cache runs out.
  EXPECT_TRUE(Eventually([&] { return front.Entries().size() == 2; }, 30));
  next.Stop();
  front.Stop();
  const std::string log = worker.LogText() + next.LogText();
  for (const std::string& id : ids)
    EXPECT_EQ(Matches(log, "job " + id + " \\(attempt [0-9]+\\): accepted"), 1) << log;
  EXPECT_EQ(Count(front.LogText(), ": verifying"), 0) << front.LogText();
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardProgramTest, testing::ValuesIn(boardtest::kDatabases),
                         boardtest::DatabaseName);

}  // namespace
