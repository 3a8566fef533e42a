// The world table under load: a real brumvik-board on 127.0.0.1 with a database in a fresh
// folder, and many clients at once submitting distinct real replays (games lost on the rocks,
// each with a seed of its own, played by brumvik-run from tests/board/game.txt.in). It waits
// until every submission is verified, then has the clients read the board for a while, and prints
//
//   lost: submissions not accepted (it checks there are none: exit status 1 otherwise)
//   the 95th percentile of the time from a submission to its acceptance
//   submissions a second, from the first sent to the last accepted
//   board reads a second
//   verification speed: the games' seconds of play per second of the verifiers' processor time
//
// The server keeps its board in SQLite in that folder, or, with --db, in the PostgreSQL database
// given, which must be empty (make one with createdb).
//
// Usage: board_load BRUMVIK_BOARD BRUMVIK_RUN GAME_SCRIPT [--clients N] [--replays N]
//                   [--workers N] [--read-seconds S] [--db postgresql://...]
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gzip_text.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "board_load: %s\n", why.c_str());
  std::exit(2);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs `count` jobs on `threads` threads.
void OnThreads(int threads, int count, const std::function<void(int)>& job) {
  std::atomic<int> next{0};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t)
    running.emplace_back([&] {
      for (int i; (i = next++) < count;) job(i);
    });
  for (std::thread& t : running) t.join();
}

// A replay played by brumvik-run: the script with its seed, the session kept as the game keeps
// its last game.
struct Replay {
  std::string bytes;
  double game_seconds = 0;  // of play, from its frames
};
Replay Play(const std::string& run, const std::string& script, int seed, const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "game.txt")
      << std::regex_replace(script, std::regex("@seed@"), std::to_string(seed));
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + run + "' '" +
                              (folder / "game.txt").string() + "' --store '" +
                              (folder / "registry.toml").string() + "' --out '" +
                              (folder / "out").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) Die("brumvik-run failed on " + command);
  Replay replay{ReadFile(folder / "replays" / "last.replay.gz"), 0};
  const platform::TextFile text = platform::ReadTextFile((folder / "replays/last.replay.gz"));
  if (!text.status || replay.bytes.empty()) Die("no replay from seed " + std::to_string(seed));
  std::istringstream lines(text.text);
  for (std::string word; lines >> word;) {
    if (word == "frame") {
      double s = 0;
      lines >> s;
      replay.game_seconds += s;
    } else if (word == "frames") {
      double n = 0, s = 0;
      lines >> n >> s;
      replay.game_seconds += n * s;
    }
  }
  return replay;
}

// The verifiers' processor time so far: the server's children it has waited for.
double ChildrenCpuSeconds(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string word; fields >> word;) f.push_back(word);
  // After the name: field 3 is the first; cutime and cstime are fields 16 and 17.
  if (f.size() < 15) Die("cannot read /proc/" + std::to_string(pid) + "/stat");
  return (std::stod(f[13]) + std::stod(f[14])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4)
    Die("usage: board_load BRUMVIK_BOARD BRUMVIK_RUN GAME_SCRIPT [--clients N] [--replays N] "
        "[--workers N] [--read-seconds S] [--db postgresql://...]");
  const std::string board = argv[1], run = argv[2], script = ReadFile(argv[3]);
  int clients = 20, replays = 200, workers = 2;
  double read_seconds = 3;
  std::string database;  // empty: SQLite in the folder
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const double value = std::atof(argv[i + 1]);
    if (option == "--db")
      database = argv[i + 1];
    else if (option == "--clients")
      clients = static_cast<int>(value);
    else if (option == "--replays")
      replays = static_cast<int>(value);
    else if (option == "--workers")
      workers = static_cast<int>(value);
    else if (option == "--read-seconds")
      read_seconds = value;
    else
      Die("unknown option " + option);
  }
  if (clients < 1 || replays < 1 || workers < 1) Die("clients, replays and workers are 1 or more");

  char pattern[] = "/tmp/brumvik-board-load-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Die("cannot make a folder in /tmp");
  const fs::path folder = pattern;

  std::printf("making %d replays with brumvik-run\n", replays);
  std::fflush(stdout);
  std::vector<Replay> games(static_cast<size_t>(replays));
  OnThreads(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), replays,
            [&](int i) {
              games[static_cast<size_t>(i)] =
                  Play(run, script, 1000 + i, folder / ("game-" + std::to_string(i)));
            });

  // The server, with the rate limit out of the way: every client here is 127.0.0.1.
  const fs::path log = folder / "board.log";
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::string db = database.empty() ? (folder / "board.sqlite").string() : database,
                      scratch = (folder / "scratch").string(), count = std::to_string(workers);
    freopen(log.c_str(), "w", stdout);
    dup2(STDOUT_FILENO, STDERR_FILENO);
    execl(board.c_str(), board.c_str(), "--db", db.c_str(), "--listen", "127.0.0.1:0", "--scratch",
          scratch.c_str(), "--workers", count.c_str(), "--per-minute", "1000000", "--burst",
          "1000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  int port = 0;
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)");
  for (const auto deadline = Clock::now() + std::chrono::seconds(30); port == 0;) {
    std::smatch match;
    const std::string text = ReadFile(log);
    if (std::regex_search(text, match, listening))
      port = std::stoi(match[1]);
    else if (Clock::now() > deadline)
      Die("the server did not start:\n" + text);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const double cpu_before = ChildrenCpuSeconds(pid);

  // Every client submits its share at once; a poller asks after each until it is verified.
  std::vector<std::string> ids(static_cast<size_t>(replays));
  std::vector<Clock::time_point> sent(static_cast<size_t>(replays));
  std::vector<double> waited(static_cast<size_t>(replays), -1);
  std::atomic<int> not_taken{0}, resent{0};
  const Clock::time_point start = Clock::now();
  OnThreads(clients, replays, [&](int i) {
    thread_local httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const auto n = static_cast<size_t>(i);
    sent[n] = Clock::now();
    // A request that got no answer is sent again, as the game's client does: the same file is
    // the same submission, so nothing is counted twice.
    httplib::Result answer{nullptr, httplib::Error::Unknown};
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) ++resent;
      answer = client.Post("/api/v1/submissions?name=Load", games[n].bytes, "application/gzip");
      if (answer) break;
      std::fprintf(stderr, "submission %d: no answer (%s)\n", i,
                   httplib::to_string(answer.error()).c_str());
    }
    if (!answer || answer->status != 202) {
      ++not_taken;
      std::fprintf(stderr, "submission %d: %s\n", i,
                   answer ? answer->body.c_str() : httplib::to_string(answer.error()).c_str());
      return;
    }
    ids[n] = json::parse(answer->body).value("id", "");
  });
  const double sending = Seconds(Clock::now() - start);

  int accepted = 0, refused = 0;
  httplib::Client poller("127.0.0.1", port);
  for (const auto deadline = Clock::now() + std::chrono::seconds(30 + replays * 10);;) {
    int pending = 0;
    for (size_t n = 0; n < ids.size(); ++n) {
      if (ids[n].empty() || waited[n] >= 0) continue;
      const auto answer = poller.Get("/api/v1/submissions/" + ids[n]);
      const std::string state = answer ? json::parse(answer->body).value("state", "") : "";
      if (state == "accepted" || state == "refused") {
        waited[n] = Seconds(Clock::now() - sent[n]);
        ++(state == "accepted" ? accepted : refused);
      } else {
        ++pending;
      }
    }
    if (pending == 0 || Clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double all_verified = Seconds(Clock::now() - start);
  const double cpu = ChildrenCpuSeconds(pid) - cpu_before;

  // Board reads: every client reads the board, over and over, for a while.
  std::atomic<long> reads{0}, bad_reads{0};
  size_t entries = 0;
  {
    const auto until = Clock::now() + std::chrono::duration<double>(read_seconds);
    OnThreads(clients, clients, [&](int) {
      httplib::Client client("127.0.0.1", port);
      while (Clock::now() < until) {
        const auto answer = client.Get("/api/v1/board?period=all");
        if (answer && answer->status == 200)
          ++reads;
        else
          ++bad_reads;
      }
    });
    const auto answer = poller.Get("/api/v1/board?period=all");
    if (answer) entries = json::parse(answer->body)["entries"].size();
  }

  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const bool stopped = WIFEXITED(status) && WEXITSTATUS(status) == 0;

  std::vector<double> times;
  double game_seconds = 0;
  for (size_t n = 0; n < waited.size(); ++n) {
    if (waited[n] >= 0) times.push_back(waited[n]);
    game_seconds += games[n].game_seconds;
  }
  std::sort(times.begin(), times.end());
  const double p95 = times.empty() ? 0 : times[(times.size() * 95 + 99) / 100 - 1];
  const int lost = replays - accepted;
  std::printf("clients %d, replays %d, workers %d, %s\n", clients, replays, workers,
              database.empty() ? "SQLite" : "PostgreSQL");
  std::printf("accepted %d, refused %d, not taken %d, lost %d\n", accepted, refused,
              not_taken.load(), lost);
  std::printf("sent again after no answer: %d\n", resent.load());
  std::printf("submit to accepted: 95th percentile %.2f s, longest %.2f s\n", p95,
              times.empty() ? 0 : times.back());
  std::printf("submissions a second: %.1f sent, %.2f verified\n", replays / sending,
              accepted / all_verified);
  std::printf("board reads a second: %.0f (%d clients, %ld failed), %zu entries\n",
              static_cast<double>(reads) / read_seconds, clients, bad_reads.load(), entries);
  std::printf("verification: %.1f s of play in %.1f s of processor time: %.1fx real time a core\n",
              game_seconds, cpu, cpu > 0 ? game_seconds / cpu : 0);
  const size_t want_entries = static_cast<size_t>(std::min(replays, 100));
  bool ok = lost == 0 && stopped && bad_reads == 0 && entries == want_entries;
  if (!stopped)
    std::printf("the server did not stop by itself with status 0:\n%s\n", ReadFile(log).c_str());
  if (entries != want_entries)
    std::printf("the board shows %zu entries, not %zu\n", entries, want_entries);
  if (ok)
    fs::remove_all(folder);
  else
    std::printf("kept: %s\n", folder.c_str());
  return ok ? 0 : 1;
}
