// Start-up and memory of the game next to a bare SDL2 program that shows one picture, side by
// side in one run.
//
// Each program is started R times, the two taking turns (game first in even rounds, bare
// first in odd ones), with the present_exit library preloaded: it ends the process right after
// its N-th presented frame (default 240, about 4 s at 60 Hz) and tells this driver, through a
// pipe, when the first present, the first present whose middle row is not all black and the
// N-th present returned. From each run:
//   first picture    fork() to the return of the first present with a pixel that is not black
//                    in the frame's middle row: the first thing a person sees
//   first frame      fork() to the return of the first SDL_RenderPresent (CLOCK_MONOTONIC)
//   peak RSS         ru_maxrss of the whole process from wait4(), taken when it ends after
//                    frame N, so pictures and sounds loaded after the first frame count too
// Both programs get SDL_AUDIODRIVER=dummy (no sound device to skew the comparison) and
// SDL_VIDEODRIVER=x11. Without DISPLAY the driver measures on displays of its own, one after
// the other: a fresh Xvfb (software OpenGL) for each window manager named by --wm, started on it
// before the rounds ("none": a display without one), ended afterwards.
//
// Usage: startup_bench [--game PATH] [--bare PATH] [--preload PATH] [--rounds R]
//                      [--warmup W] [--frame N] [--timeout SECONDS] [--wm NAME,...|none]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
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
#include <memory>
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
  int rounds = 9;
  int warmup = 1;
  long frame = 240;
  int timeout_s = 60;
  std::vector<std::string> window_managers = {"openbox", "none"};
};

// What one run of one program gave.
struct Run {
  double picture_s = 0;      // fork to the first present whose middle row is not all black
  double picture_frame = 0;  // which present that was, from 1
  double first_frame_s = 0;  // fork to the first present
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
               "                     [--warmup W] [--frame N] [--timeout SECONDS]\n"
               "                     [--wm NAME,...|none]   (default openbox,none)\n");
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
    } else if (arg == "--wm") {
      o.window_managers.clear();
      std::istringstream names(value);
      for (std::string name; std::getline(names, name, ',');) {
        if (!name.empty()) o.window_managers.push_back(name);
      }
      if (o.window_managers.empty()) Die("--wm wants a window manager's name or none");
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

// A program of our own in the background (a display, a window manager), its output dropped,
// ended when this object goes. keep_fd stays open in it; DISPLAY is set when display is given.
class Background {
 public:
  Background(const std::vector<std::string>& args, int keep_fd, const std::string& display) {
    pid_ = fork();
    if (pid_ < 0) Die("fork: " + std::string(std::strerror(errno)));
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the driver
      if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Background() { Stop(); }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool Running() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;  // ended, and reaped
    return pid_ > 0;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

// A virtual X display of our own, ended when this object goes.
class Xvfb {
 public:
  Xvfb() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) Die("pipe: " + std::string(std::strerror(errno)));
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]),
                                             "-screen", "0", "1920x1080x24", "-nolisten", "tcp"},
                    fds[1], "");
    close(fds[1]);
    // Xvfb writes the number of the display it took once it takes connections.
    std::string number;
    if (WaitReadable(fds[0], 30000)) number = ReadAll(fds[0]);
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) Die("Xvfb did not start (is the xvfb package installed?)");
    display_ = ":" + number;
  }

  const std::string& display() const { return display_; }

 private:
  std::optional<Background> server_;
  std::string display_;
};

// Whether a window manager has said on the root window that it runs (the EWMH check window
// every current one sets).
bool WindowManagerAnswers(Display* x) {
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &left, &data);
  if (data) XFree(data);
  return status == Success && type == XA_WINDOW && count == 1;
}

// Starts the window manager on the display and waits until it has taken the display.
std::unique_ptr<Background> StartWindowManager(const std::string& name,
                                               const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) Die("cannot open display " + display);
  if (WindowManagerAnswers(x)) {
    XCloseDisplay(x);
    Die("display " + display + " already has a window manager");
  }
  auto manager = std::make_unique<Background>(std::vector<std::string>{name}, -1, display);
  bool answered = false;
  for (int tries = 0; tries < 200 && manager->Running() && !answered; ++tries) {
    usleep(50000);
    answered = WindowManagerAnswers(x);
  }
  XCloseDisplay(x);
  if (!answered)
    Die(name + " did not take display " + display +
        " within 10 s (is it installed? tools/setup bench installs openbox)");
  return manager;
}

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
  long long first_ns = -1, picture_ns = -1, last_ns = -1;
  long picture_n = 0, last_n = 0, last_kib = 0;
  Run run;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() >= 6 && f[0] == "first") {
      first_ns = std::stoll(f[1]);
      run.renderer = f[3] + (f[4] == "1" ? " with vsync" : " without vsync") +
                     (f[5] == "-" ? "" : ", GL " + f[5]);
    } else if (f.size() >= 3 && f[0] == "picture") {
      picture_n = std::stol(f[1]);
      picture_ns = std::stoll(f[2]);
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
  if (picture_ns < 0)
    Die(program + " showed nothing but black across the middle of its window in " +
        std::to_string(o.frame) + " frames");
  run.picture_s = static_cast<double>(picture_ns - start) / 1e9;
  run.picture_frame = static_cast<double>(picture_n);
  run.first_frame_s = static_cast<double>(first_ns - start) / 1e9;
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

// The rounds on one display: both programs' runs, a game's and a bare one's to each round.
struct Setting {
  std::string window_manager;  // a name, "none", or "as is" on a display of the user's
  std::string display;
  std::vector<Run> game, bare;
};

Setting Measure(const Options& o, const std::string& display, const std::string& wm) {
  const std::vector<std::string> env = ChildEnvironment(display, o);
  Setting setting{wm, display, {}, {}};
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
                 "window manager %s, %s %d/%d: first picture %.3f s game (frame %.0f), %.3f s "
                 "bare; first frame %.3f s game, %.3f s bare; peak RSS %.1f MiB game, %.1f MiB "
                 "bare\n",
                 wm.c_str(), counted ? "round" : "warm-up",
                 counted ? round - o.warmup + 1 : round + 1, counted ? o.rounds : o.warmup,
                 g.picture_s, g.picture_frame, b.picture_s, g.first_frame_s, b.first_frame_s,
                 g.peak_mib, b.peak_mib);
    if (counted) {
      setting.game.push_back(g);
      setting.bare.push_back(b);
    }
  }
  return setting;
}

// How a row compares the game's median with the bare program's, and the goal for it.
struct Figure {
  std::string name;
  const char* format;  // of one value
  double Run::*field;
  enum { kRatio, kDifference, kNone } compare;
  double goal;  // the most the ratio or the difference may be; 0 for none
  const char* unit;
};

// One line of the table: a figure of both programs on one display, and how they compare.
void PrintRow(const Figure& f, const Setting& s) {
  std::vector<double> g, b;
  for (size_t i = 0; i < s.game.size(); ++i) {
    g.push_back(s.game[i].*f.field);
    b.push_back(s.bare[i].*f.field);
  }
  const Spread sg = SpreadOf(g), sb = SpreadOf(b);
  const std::string spread = std::string(f.format) + " (" + f.format + " to " + f.format + ")";
  char gs[96], bs[96], compared[64] = "", goal[64] = "";
  std::snprintf(gs, sizeof gs, spread.c_str(), sg.median, sg.min, sg.max);
  std::snprintf(bs, sizeof bs, spread.c_str(), sb.median, sb.min, sb.max);
  double by = 0;
  if (f.compare == Figure::kRatio) {
    by = sg.median / sb.median;
    std::snprintf(compared, sizeof compared, "%.2fx", by);
    if (f.goal > 0) std::snprintf(goal, sizeof goal, "at most %.1fx", f.goal);
  } else if (f.compare == Figure::kDifference) {
    by = sg.median - sb.median;
    std::snprintf(compared, sizeof compared, "%+.1f %s", by, f.unit);
    if (f.goal > 0) std::snprintf(goal, sizeof goal, "at most +%.0f %s", f.goal, f.unit);
  }
  std::printf("| %s | %s | %s | %s | %s | %s%s |\n", f.name.c_str(), s.window_manager.c_str(), gs,
              bs, *compared ? compared : "-", *goal ? goal : "-",
              f.goal > 0 ? (by <= f.goal ? ": met" : ": NOT met") : "");
}

}  // namespace

int Bench(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  std::vector<Setting> settings;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    settings.push_back(Measure(o, d, "as is"));
  } else {
    for (const std::string& wm : o.window_managers) {
      const Xvfb xvfb;
      std::unique_ptr<Background> manager;
      if (wm != "none") manager = StartWindowManager(wm, xvfb.display());
      settings.push_back(Measure(o, xvfb.display(), wm));
    }
  }

  const Run& g = settings.back().game.back();
  const Run& b = settings.back().bare.back();
  std::printf("\nGame: %s\nBare: %s (one picture over the whole window)\n", o.game.c_str(),
              o.bare.c_str());
  std::printf("Display: %s; renderer: game %s; bare %s.\n",
              std::getenv("DISPLAY") && *std::getenv("DISPLAY")
                  ? "from DISPLAY"
                  : "a fresh Xvfb 1920x1080x24 for each window manager, started by this benchmark",
              g.renderer.c_str(), b.renderer.c_str());
  std::printf(
      "SDL_AUDIODRIVER=dummy for both programs (no sound device). %d rounds after %d "
      "warm-up, the programs taking turns; bench build type: %s. Medians (min to max).\n\n",
      o.rounds, o.warmup, BRUMVIK_BENCH_BUILD_TYPE);
  std::printf("| figure | window manager | game | bare | game / bare | goal |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const std::string n = std::to_string(o.frame);
  const Figure figures[] = {
      {"start to first picture (middle row not black), s", "%.3f", &Run::picture_s, Figure::kRatio,
       1.5, ""},
      {"frame of the first picture", "%.0f", &Run::picture_frame, Figure::kNone, 0, ""},
      {"start to first presented frame, s", "%.3f", &Run::first_frame_s, Figure::kRatio, 0, ""},
      {"peak RSS at frame " + n + ", MiB", "%.1f", &Run::peak_mib, Figure::kDifference, 64, "MiB"},
  };
  for (const Figure& f : figures) {
    for (const Setting& s : settings) PrintRow(f, s);
  }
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
