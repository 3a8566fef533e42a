// Start-up and memory of the game next to a bare SDL2 program, side by side in one run.
//
// Each program is started R times, the two taking turns (game first in even rounds, bare
// first in odd ones), with the present_exit library preloaded: it ends the process right after
// its N-th presented frame (default 240, about 4 s at 60 Hz) and tells this driver, through a
// pipe, when the first and the N-th present returned. From each run:
//   first frame      fork() to the return of the first SDL_RenderPresent (CLOCK_MONOTONIC)
//   peak RSS         ru_maxrss of the whole process from wait4(), taken when it ends after
//                    frame N, so pictures and sounds loaded after the first frame count too
// and, for the reader, the peak RSS at the first frame and the time to frame N.
// Both programs get SDL_AUDIODRIVER=dummy (no sound device to skew the comparison) and
// SDL_VIDEODRIVER=x11. Without DISPLAY the driver starts its own Xvfb (software OpenGL) and
// ends it afterwards.
//
// Usage: startup_bench [--game PATH] [--bare PATH] [--preload PATH] [--rounds R]
//                      [--warmup W] [--frame N] [--timeout SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Options {
  std::string game = BRUMVIK_BENCH_GAME;
  std::string bare = BRUMVIK_BENCH_BARE;
  std::string preload = BRUMVIK_BENCH_PRELOAD;
  int rounds = 10;
  int warmup = 1;
  long frame = 240;
  int timeout_s = 60;
};

// What one run of one program gave.
struct Run {
  double first_frame_s = 0;  // fork to the first present
  double frame_n_s = 0;      // fork to the N-th present
  double first_mib = 0;      // peak RSS at the first present
  double peak_mib = 0;       // peak RSS of the process, ended after the N-th present
  std::string renderer;      // renderer name, vsync, GL renderer
};

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Ends the benchmark: caught in main(), so the Xvfb of this run is ended too.
[[noreturn]] void Die(const std::string& message) { throw std::runtime_error(message); }

void Usage() {
  std::fprintf(stderr,
               "usage: startup_bench [--game PATH] [--bare PATH] [--preload PATH] [--rounds R]\n"
               "                     [--warmup W] [--frame N] [--timeout SECONDS]\n");
}

long ParseCount(const char* text, const char* what, long least) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  if (errno || end == text || *end != '\0' || n < least)
    Die(std::string(what) + " wants a whole number >= " + std::to_string(least) + ", not '" + text +
        "'");
  return n;
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      Usage();
      std::exit(0);
    }
    if (i + 1 >= argc) {
      Usage();
      Die("missing value after " + arg);
    }
    const char* value = argv[++i];
    if (arg == "--game") {
      o.game = value;
    } else if (arg == "--bare") {
      o.bare = value;
    } else if (arg == "--preload") {
      o.preload = value;
    } else if (arg == "--rounds") {
      o.rounds = static_cast<int>(ParseCount(value, "--rounds", 1));
    } else if (arg == "--warmup") {
      o.warmup = static_cast<int>(ParseCount(value, "--warmup", 0));
    } else if (arg == "--frame") {
      o.frame = ParseCount(value, "--frame", 1);
    } else if (arg == "--timeout") {
      o.timeout_s = static_cast<int>(ParseCount(value, "--timeout", 1));
    } else {
      Usage();
      Die("unknown option: " + arg);
    }
  }
  for (const std::string* path : {&o.game, &o.bare}) {
    if (access(path->c_str(), X_OK) != 0) Die("cannot run " + *path + ": " + std::strerror(errno));
  }
  if (access(o.preload.c_str(), R_OK) != 0)
    Die("cannot read " + o.preload + ": " + std::strerror(errno));
  return o;
}

// Waits up to timeout_ms for fd to become readable; false on a time-out.
bool WaitReadable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const int n = poll(&p, 1, timeout_ms);
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;
    }
  }
}

// A virtual X display of our own, ended when this object goes.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Die("pipe: " + std::string(std::strerror(errno)));
    pid_ = fork();
    if (pid_ < 0) Die("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);    // never outlive the driver
      const int display_fd = dup(fds[1]);  // without close-on-exec
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      const std::string fd_text = std::to_string(display_fd);
      execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the number of the display it took once it takes connections.
    std::string number;
    if (WaitReadable(fds[0], 30000)) number = ReadAll(fds[0]);
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) {
      Stop();
      Die("Xvfb did not start (is the xvfb package installed?)");
    }
    display_ = ":" + number;
  }
  ~Xvfb() { Stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }

 private:
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// The environment for both programs: ours, less the variables this driver sets itself.
std::vector<std::string> ChildEnvironment(const std::string& display, const Options& o) {
  static const char* const kOwn[] = {
      "DISPLAY",    "SDL_AUDIODRIVER",         "SDL_VIDEODRIVER",
      "LD_PRELOAD", "BRUMVIK_PRESENT_EXIT_AT", "BRUMVIK_PRESENT_REPORT_FD"};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::find(std::begin(kOwn), std::end(kOwn), name) == std::end(kOwn)) env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("LD_PRELOAD=" + o.preload);
  env.push_back("BRUMVIK_PRESENT_EXIT_AT=" + std::to_string(o.frame));
  return env;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

// Starts the program once and waits for it to end after frame o.frame.
Run RunOnce(const std::string& program, std::vector<std::string> env, const Options& o) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) Die("pipe: " + std::string(std::strerror(errno)));
  fcntl(report[1], F_SETFD, 0);  // the child's end survives exec
  env.push_back("BRUMVIK_PRESENT_REPORT_FD=" + std::to_string(report[1]));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program_arg = program;
  char* argv[] = {program_arg.data(), nullptr};

  const long long start = MonotonicNs();
  const pid_t pid = fork();
  if (pid < 0) Die("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);  // error messages still reach our standard error
    execve(program.c_str(), argv, envp.data());
    std::fprintf(stderr, "startup_bench: cannot start %s: %s\n", program.c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  close(report[1]);

  // A program that never reaches frame N is stopped after the time-out.
  bool timed_out = false;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    if (!WaitReadable(pidfd, o.timeout_s * 1000)) {
      timed_out = true;
      kill(pid, SIGKILL);
    }
    close(pidfd);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const std::string text = ReadAll(report[0]);
  close(report[0]);

  if (timed_out)
    Die(program + " did not present frame " + std::to_string(o.frame) + " within " +
        std::to_string(o.timeout_s) + " s");
  long long first_ns = -1, last_ns = -1;
  long first_kib = 0, last_n = 0, last_kib = 0;
  Run run;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() >= 6 && f[0] == "first") {
      first_ns = std::stoll(f[1]);
      first_kib = std::stol(f[2]);
      run.renderer = f[3] + (f[4] == "1" ? " with vsync" : " without vsync") +
                     (f[5] == "-" ? "" : ", GL " + f[5]);
    } else if (f.size() >= 4 && f[0] == "last") {
      last_n = std::stol(f[1]);
      last_ns = std::stoll(f[2]);
      last_kib = std::stol(f[3]);
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || first_ns < 0 || last_ns < 0 ||
      last_n != o.frame)
    Die(program + " " + Describe(status) + " before presenting frame " + std::to_string(o.frame) +
        (first_ns < 0 ? " (it presented none)" : ""));
  run.first_frame_s = static_cast<double>(first_ns - start) / 1e9;
  run.frame_n_s = static_cast<double>(last_ns - start) / 1e9;
  run.first_mib = static_cast<double>(first_kib) / 1024.0;
  // wait4 sees the whole process to its end; it cannot be below what the process saw itself.
  run.peak_mib = static_cast<double>(std::max<long>(usage.ru_maxrss, last_kib)) / 1024.0;
  return run;
}

struct Spread {
  double min = 0, median = 0, max = 0;
};

Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

double Median(const std::vector<double>& v) { return SpreadOf(v).median; }

// One line of the table: a figure of both programs and the ratios of the game to the bare one.
void PrintRow(const char* figure, const char* format, const std::vector<Run>& game,
              const std::vector<Run>& bare, double Run::*field) {
  std::vector<double> g, b, paired;
  for (size_t i = 0; i < game.size(); ++i) {
    g.push_back(game[i].*field);
    b.push_back(bare[i].*field);
    paired.push_back(game[i].*field / bare[i].*field);
  }
  const Spread sg = SpreadOf(g), sb = SpreadOf(b);
  char gs[96], bs[96];
  const std::string triple = std::string(format) + " / " + format + " / " + format;
  std::snprintf(gs, sizeof gs, triple.c_str(), sg.min, sg.median, sg.max);
  std::snprintf(bs, sizeof bs, triple.c_str(), sb.min, sb.median, sb.max);
  std::printf("| %s | %s | %s | %.2f | %.2f |\n", figure, gs, bs, sg.median / sb.median,
              Median(paired));
}

}  // namespace

int Bench(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  std::optional<Xvfb> xvfb;
  std::string display;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else {
    xvfb.emplace();
    display = xvfb->display();
  }
  const std::vector<std::string> env = ChildEnvironment(display, o);

  std::vector<Run> game, bare;
  const int total = o.warmup + o.rounds;
  for (int round = 0; round < total; ++round) {
    const bool counted = round >= o.warmup;
    Run g, b;
    if (round % 2 == 0) {
      g = RunOnce(o.game, env, o);
      b = RunOnce(o.bare, env, o);
    } else {
      b = RunOnce(o.bare, env, o);
      g = RunOnce(o.game, env, o);
    }
    std::fprintf(stderr,
                 "%s %d/%d: first frame %.3f s game, %.3f s bare; peak RSS %.1f MiB game, "
                 "%.1f MiB bare\n",
                 counted ? "round" : "warm-up", counted ? round - o.warmup + 1 : round + 1,
                 counted ? o.rounds : o.warmup, g.first_frame_s, b.first_frame_s, g.peak_mib,
                 b.peak_mib);
    if (counted) {
      game.push_back(g);
      bare.push_back(b);
    }
  }

  std::printf("\nGame: %s\nBare: %s\n", o.game.c_str(), o.bare.c_str());
  std::printf("Display %s%s; renderer: game %s; bare %s.\n", display.c_str(),
              xvfb ? " (Xvfb 1920x1080x24, started by this benchmark)" : " (from DISPLAY)",
              game.back().renderer.c_str(), bare.back().renderer.c_str());
  std::printf(
      "SDL_AUDIODRIVER=dummy for both programs (no sound device). %d rounds after %d "
      "warm-up, the programs taking turns; bench build type: %s.\n\n",
      o.rounds, o.warmup, BRUMVIK_BENCH_BUILD_TYPE);
  std::printf(
      "| figure | game min / median / max | bare min / median / max | game / bare, "
      "medians | game / bare, paired median |\n");
  std::printf("|---|---|---|---|---|\n");
  const std::string n = std::to_string(o.frame);
  PrintRow("start to first presented frame, s", "%.3f", game, bare, &Run::first_frame_s);
  PrintRow(("peak RSS at frame " + n + ", MiB").c_str(), "%.1f", game, bare, &Run::peak_mib);
  PrintRow("peak RSS at first frame, MiB", "%.1f", game, bare, &Run::first_mib);
  PrintRow(("start to frame " + n + ", s").c_str(), "%.3f", game, bare, &Run::frame_n_s);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return Bench(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    return 1;
  }
}
