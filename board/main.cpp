// brumvik-board: the world table's server. Run with --help for what it takes.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "board/log.h"
#include "board/postgres_store.h"
#include "board/server.h"
#include "board/store.h"
#include "board/workers.h"

using namespace brumvik::board;

namespace {

constexpr const char* kUsage = R"(usage: brumvik-board [OPTION]...
The world table of Brumvik!: takes replays, proves each by playing it, and serves the board.

  --db FILE              the SQLite database (default board.sqlite, or BRUMVIK_BOARD_DB),
                         made when missing
  --db postgresql://USER@HOST:PORT/NAME
                         a PostgreSQL database instead, for many machines (any libpq
                         connection URI; its password in PGPASSWORD or ~/.pgpass)
  --listen HOST:PORT     where to listen (default 127.0.0.1:8080; port 0: any free one, printed)
  --workers N            verifications at once (default 1; 0: a front end, HTTP only)
  --no-http              a worker only: verify, serve nothing (with PostgreSQL, on any machine)
  --lease-seconds S      how long a job taken is kept from other workers (default: the
                         verification's wall time and a minute); a worker that dies leaves it
  --web DIR              serve a web build's folder at / (the board page then at /board)
  --token TOKEN          the operator's token for hiding entries (or BRUMVIK_BOARD_TOKEN)
  --per-minute N         submissions an address may make a minute (default 6)
  --burst N              submissions an address may make at once (default 10)
  --threads N            requests served at once (default 8)
  --most-body BYTES      the largest replay taken, compressed (default 1048576)
  --cache-seconds S      how long a board read is served again (default 2)
  --verify-seconds S     wall time one verification may take (default 90)
  --scratch DIR          where each job's folder is made (default: a folder of its own in /tmp)
  --verifier PROGRAM     the verifier (default: brumvik-verify beside this program)
  --help                 this text

API (JSON): POST /api/v1/submissions?name=NAME with the gzip replay as the body;
GET /api/v1/submissions/ID; GET /api/v1/board?period=all|week; GET /api/v1/replays/ID;
POST /api/v1/entries/ID/hide with "Authorization: Bearer TOKEN".
)";

// What Parse settles from the environment and the command line. An empty scratch folder or
// verifier means none was given, and main fills it in.
struct Options {
  std::string db = "board.sqlite";
  bool http = true;
  std::string host = "127.0.0.1";
  int port = 8080;
  ServerOptions server;
  WorkerOptions workers;
};

// Takes the whole text or nothing: empty text and "12x" both fail. The range test is a negation so
// that "nan", which strtod accepts and which compares false with everything, fails too. On failure
// `out` is left as it was.
bool Number(const char* text, double low, double high, double* out) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= low && value <= high)) return false;
  *out = value;
  return true;
}

// The options, or nothing after saying what is wrong (or printing the help: `help`).
std::optional<Options> Parse(int argc, char** argv, bool* help) {
  Options o;
  // The environment is read before the arguments, so --token and --db win over it.
  if (const char* token = std::getenv("BRUMVIK_BOARD_TOKEN")) o.server.token = token;
  if (const char* db = std::getenv("BRUMVIK_BOARD_DB")) o.db = db;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      *help = true;
      return std::nullopt;
    }
    if (arg == "--no-http") {
      o.http = false;
      continue;
    }
    // Only --help and --no-http stand alone; from here on an option needs the argument after it.
    // An unknown option is caught here when it comes last, and otherwise by the final else below.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "brumvik-board: unknown option or missing value: %s\n", arg.c_str());
      return std::nullopt;
    }
    const char* value = argv[++i];
    double n = 0;
    const auto number = [&](double low, double high) {
      if (Number(value, low, high, &n)) return true;
      std::fprintf(stderr, "brumvik-board: %s takes a number from %g to %g, not %s\n", arg.c_str(),
                   low, high, value);
      return false;
    };
    if (arg == "--db") {
      o.db = value;
    } else if (arg == "--listen") {
      const std::string listen = value;
      // The last colon splits host from port, so a host with colons of its own stays whole:
      // "[::1]:8080" gives "[::1]" and 8080.
      const size_t colon = listen.rfind(':');
      if (colon == std::string::npos || !Number(listen.c_str() + colon + 1, 0, 65535, &n)) {
        std::fprintf(stderr, "brumvik-board: --listen takes HOST:PORT, not %s\n", value);
        return std::nullopt;
      }
      o.host = listen.substr(0, colon);
      o.port = static_cast<int>(n);
    } else if (arg == "--workers") {
      if (!number(0, 64)) return std::nullopt;
      o.workers.count = static_cast<int>(n);
    } else if (arg == "--web") {
      o.server.web_dir = value;
    } else if (arg == "--token") {
      o.server.token = value;
    } else if (arg == "--per-minute") {
      if (!number(0, 1e6)) return std::nullopt;
      o.server.per_minute = n;
    } else if (arg == "--burst") {
      if (!number(1, 1e6)) return std::nullopt;
      o.server.burst = n;
    } else if (arg == "--threads") {
      if (!number(1, 256)) return std::nullopt;
      o.server.threads = static_cast<int>(n);
    } else if (arg == "--most-body") {
      if (!number(1024, 64 << 20)) return std::nullopt;
      o.server.most_body = static_cast<size_t>(n);
    } else if (arg == "--cache-seconds") {
      if (!number(0, 3600)) return std::nullopt;
      o.server.cache_seconds = n;
    } else if (arg == "--verify-seconds") {
      if (!number(1, 3600)) return std::nullopt;
      // Both limits follow the one option, so a longer wall time is not cut short by a CPU limit
      // left at its default.
      o.workers.limits.wall_seconds = static_cast<int>(n);
      o.workers.limits.cpu_seconds = static_cast<int>(n);
    } else if (arg == "--lease-seconds") {
      if (!number(1, 86400)) return std::nullopt;
      o.workers.lease_seconds = static_cast<int>(n);
    } else if (arg == "--scratch") {
      o.workers.scratch_root = value;
    } else if (arg == "--verifier") {
      o.workers.verifier = value;
    } else {
      std::fprintf(stderr, "brumvik-board: unknown option %s (see --help)\n", arg.c_str());
      return std::nullopt;
    }
  }
  if (!o.http && o.workers.count == 0) {
    std::fprintf(stderr, "brumvik-board: --no-http with --workers 0 leaves nothing to do\n");
    return std::nullopt;
  }
  // Zero stands for no lease given. A lease that ran out during a verification would let another
  // worker take the same job, so with 90 seconds of wall time 90 is refused and 91 is taken.
  if (o.workers.lease_seconds != 0 && o.workers.lease_seconds <= o.workers.limits.wall_seconds) {
    std::fprintf(stderr,
                 "brumvik-board: --lease-seconds must be longer than a verification may take "
                 "(--verify-seconds, %d)\n",
                 o.workers.limits.wall_seconds);
    return std::nullopt;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  std::optional<Options> options = Parse(argc, argv, &help);
  // Help also comes back as no options, so it is tested first: it ends with 0, a bad command line
  // with 2.
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!options) return 2;
  namespace fs = std::filesystem;
  if (options->workers.verifier.empty()) {
    std::error_code error;
    // The link names the running program itself, so the verifier is looked for beside it whatever
    // argv[0] or the working directory is.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    options->workers.verifier = (self.parent_path() / "brumvik-verify").string();
  }
  // Remembered before the path is filled in, because only a folder named here is removed at the
  // end; one given with --scratch is left.
  const bool own_scratch = options->workers.scratch_root.empty();
  if (own_scratch)
    options->workers.scratch_root =
        (fs::temp_directory_path() / ("brumvik-board-" + std::to_string(getpid()))).string();
  // Named in full: a verifier starts in its job's folder, and its fence is that folder's path,
  // so a relative one would name somewhere else from there.
  std::error_code error;
  for (std::string* path : {&options->workers.scratch_root, &options->workers.verifier}) {
    const fs::path full = fs::absolute(*path, error);
    if (!error) *path = full.string();
  }

  // The stop signals are taken by one thread of their own; every other thread, and so each
  // verifier until it unblocks them, has them blocked.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // A new thread inherits the mask of the one that starts it, so this must come before any thread
  // is started: one without the mask could let SIGTERM end the process at once.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A write to a connection the other end has closed then fails with an error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  platform::Result<std::unique_ptr<Store>> store = OpenStore(options->db);
  if (!store) {
    std::fprintf(stderr, "brumvik-board: %s\n", store.message().c_str());
    return 1;
  }
  // With SQLite this process is the only worker of its file: a job left running was left by a
  // process that is gone. With PostgreSQL other workers may hold theirs this moment: a job whose
  // worker died is taken again when its lease runs out.
  if (options->workers.count > 0 && !IsPostgresAddress(options->db)) {
    // This must come before workers.Start(), or jobs this process had just taken would be released
    // with the old ones.
    if (const platform::Status released = (*store)->ReleaseAll(); !released) {
      std::fprintf(stderr, "brumvik-board: %s\n", released.message().c_str());
      return 1;
    }
  }
  Workers workers(**store, options->workers);
  std::optional<BoardServer> server;
  if (options->http) {
    // The server can wake the workers, and the workers can make the server forget what it has
    // cached; both hooks are in place before workers.Start() and Run().
    server.emplace(**store, options->server, [&workers] { workers.Wake(); });
    // A front end only learns of another process's verdicts when its cache runs out.
    workers.on_finished = [&server](const std::string&) { server->Forget(); };
    // Binding apart from running lets a port already in use end the program before the workers
    // start. With port 0, the port returned is the one the system chose.
    const platform::Result<int> port = server->Bind(options->host, options->port);
    if (!port) {
      std::fprintf(stderr, "brumvik-board: %s\n", port.message().c_str());
      return 1;
    }
    if (options->server.token.empty()) Log("no operator token: hiding entries is off");
    std::printf("brumvik-board: listening on http://%s:%d\n", options->host.c_str(), *port);
  } else {
    std::printf("brumvik-board: verifying, %d at once, with no HTTP\n", options->workers.count);
  }
  if (options->workers.count > 0) Log("verifier sandbox: " + SandboxSummary());
  // Standard output to a pipe or file is held in a buffer, and a script waiting for the port would
  // not see it while the server runs.
  std::fflush(stdout);

  // `served` is set when Run returns and `asked` when a stop signal came first; together they tell
  // a requested stop from a server that ended by itself.
  std::atomic<bool> served{false}, asked{false};
  std::thread stopper([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    if (served) return;  // the server ended on its own
    asked = true;
    Log("stopping");
    // A signal that comes before the server has started listening is kept until it has.
    while (server && !served) {
      // Repeated until Run has returned, with 20 ms between tries. Without a server the loop is
      // skipped and the thread ends at once.
      server->Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  workers.Start();
  if (server) {
    server->Run();
    served = true;
    // If the stopper has already taken a signal, this one stays pending, blocked in the threads
    // started here, and does not end the process.
    kill(getpid(), SIGTERM);  // wakes the stopper, should the server have ended on its own
  }
  // With no server this is where main waits, until a stop signal ends the stopper.
  stopper.join();
  // The workers stop before the folder their jobs are made in is removed.
  workers.Stop();
  if (own_scratch) fs::remove_all(options->workers.scratch_root);
  if (server && !asked) {
    Log("the server stopped listening on its own");
    return 1;
  }
  Log("stopped");
  return 0;
}
