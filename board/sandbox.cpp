#include "board/sandbox.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "board/verify.h"

namespace brumvik::board {

namespace {

namespace fs = std::filesystem;

constexpr size_t kMostOutput = 64 * 1024;

#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

int LandlockVersion() {
  const long version =
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return version < 0 ? 0 : static_cast<int>(version);
}

// Every right that changes the file system, as far as the kernel's Landlock knows them.
uint64_t WriteRights(int version) {
  uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                    LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                    LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                    LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (version >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (version >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return rights;
}

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;  // no filter on other machines
#endif

// socket() fails with EPERM; a call of another architecture's numbering ends the process.
sock_filter kNoSockets[] = {
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
    // Every call of the x32 numbering fails.
    BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000, 1, 0),
#else
    BPF_JUMP(BPF_JMP | BPF_JA, 0, 0, 0),
#endif
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 1),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
};

// Only async-signal-safe calls from here on: the child of a threaded parent.
void Say(const char* text) {
  ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  if (setrlimit(resource, &limit) != 0) Say("sandbox: a limit could not be set\n");
}

[[noreturn]] void RunChild(const char* folder, int output, const char* program, char** argv,
                           char** envp, const SandboxLimits& limits, int landlock) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // the server blocks its stop signals
  // A verifier ends with the server that started it, however the server ended.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) _exit(3);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  // Nothing else of the server's goes with the verifier: not its listening socket, its clients'
  // connections or its database's (a connection already logged in), which the library and the
  // database's client open without close-on-exec.
  if (close_range(STDERR_FILENO + 1, ~0U, 0) != 0) {
    for (int fd = STDERR_FILENO + 1; fd < 65536; ++fd) close(fd);
  }
  if (chdir(folder) != 0) {
    Say("sandbox: cannot enter the scratch folder\n");
    _exit(3);
  }
  // SIGXCPU at the limit; SIGKILL a second later should the verifier not end on it.
  const rlimit cpu{static_cast<rlim_t>(limits.cpu_seconds),
                   static_cast<rlim_t>(limits.cpu_seconds) + 1};
  if (setrlimit(RLIMIT_CPU, &cpu) != 0) Say("sandbox: a limit could not be set\n");
  Limit(RLIMIT_FSIZE, limits.file_bytes);
  Limit(RLIMIT_NOFILE, 256);
  Limit(RLIMIT_CORE, 0);
#if !defined(__SANITIZE_ADDRESS__)
  Limit(RLIMIT_AS, limits.address_space);
#endif
  // As root (or with CAP_SYS_ADMIN) a network namespace holding nothing; without it the filter
  // below is the fence.
  (void)unshare(CLONE_NEWNET);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    Say("sandbox: no_new_privs refused\n");
    _exit(3);
  }
  if (landlock > 0) {
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = WriteRights(landlock);
    const int rules =
        static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = WriteRights(landlock);
    beneath.parent_fd = open(".", O_PATH | O_CLOEXEC);
    if (rules < 0 || beneath.parent_fd < 0 ||
        syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) != 0 ||
        syscall(SYS_landlock_restrict_self, rules, 0) != 0) {
      Say("sandbox: the file system fence failed\n");
      _exit(3);
    }
    close(beneath.parent_fd);
    close(rules);
  }
  if (kAuditArch != 0) {
    sock_fprog filter{static_cast<unsigned short>(std::size(kNoSockets)), kNoSockets};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
      Say("sandbox: the network fence failed\n");
      _exit(3);
    }
  }
  execve(program, argv, envp);
  Say("sandbox: cannot start the verifier\n");
  _exit(3);
}

// Reads what the pipe holds into the output (its last kMostOutput bytes), waiting at most
// wait_ms for it: the bytes read, or -1 once the pipe is closed.
ssize_t ReadOutput(int pipe, std::string& output, int wait_ms) {
  pollfd p{pipe, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0) return 0;
  char buffer[4096];
  const ssize_t n = read(pipe, buffer, sizeof buffer);
  if (n > 0) {
    output.append(buffer, static_cast<size_t>(n));
    if (output.size() > kMostOutput) output.erase(0, output.size() - kMostOutput);
    return n;
  }
  return n < 0 && errno == EINTR ? 0 : -1;
}

// The last line of the output that is a verdict.
std::string VerdictIn(const std::string& output) {
  size_t end = output.size();
  while (end > 0) {
    size_t start = output.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    const std::string line = output.substr(start, end - start);
    if (line.starts_with("accepted ") || line.starts_with("refused ")) return line;
    if (start == 0) break;
    end = start - 1;
  }
  return {};
}

std::string LastLine(const std::string& output) {
  std::string text = output;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

Outcome Refusal(std::string reason) {
  Outcome outcome;
  outcome.kind = Outcome::kVerdict;
  outcome.verdict.reason = std::move(reason);
  return outcome;
}

Outcome Again(std::string note) {
  Outcome outcome;
  outcome.note = std::move(note);
  return outcome;
}

}  // namespace

std::string SandboxSummary() {
  const int landlock = LandlockVersion();
  std::string summary = landlock > 0 ? "writes fenced to the scratch folder (Landlock " +
                                           std::to_string(landlock) + ")"
                                     : "writes NOT fenced (no Landlock in this kernel)";
  summary += kAuditArch ? ", no sockets (seccomp)" : ", sockets NOT fenced on this machine";
  // Whether a network namespace of its own can be made here: tried in a child that then ends.
  const pid_t probe = fork();
  if (probe == 0) _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
  int status = 1;
  if (probe > 0) waitpid(probe, &status, 0);
  summary += probe > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0
                 ? ", an empty network namespace"
                 : ", no network namespace (not allowed here)";
#if defined(__SANITIZE_ADDRESS__)
  summary += ", address space not bounded (sanitizer build)";
#endif
  return summary;
}

Outcome RunVerifier(const std::string& verifier, const std::string& scratch_root,
                    const std::string& replay, const SandboxLimits& limits,
                    const std::atomic<bool>& stop) {
  std::error_code error;
  fs::create_directories(scratch_root, error);
  std::string pattern = (fs::path(scratch_root) / "job-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return Again("no scratch folder: " + std::string(strerror(errno)));
  const std::string folder = pattern;
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{folder};
  {
    std::ofstream out(folder + "/replay.gz", std::ios::binary);
    out.write(replay.data(), static_cast<std::streamsize>(replay.size()));
    if (!out.flush()) return Again("cannot write the scratch folder");
  }

  // Everything the child needs is made before it is forked.
  std::vector<std::string> args = {verifier,        "replay.gz",
                                   "--most-bytes",  std::to_string(limits.most_text_bytes),
                                   "--most-frames", std::to_string(limits.most_frames)};
  std::vector<std::string> env = {"HOME=" + folder, "TMPDIR=" + folder, "XDG_DATA_HOME=" + folder,
                                  "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "LD_LIBRARY_PATH"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int landlock = LandlockVersion();

  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return Again("no pipe: " + std::string(strerror(errno)));
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return Again("cannot start a process: " + std::string(strerror(errno)));
  }
  if (child == 0) {
    RunChild(folder.c_str(), pipe_ends[1], verifier.c_str(), argv.data(), envp.data(), limits,
             landlock);
  }
  close(pipe_ends[1]);

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(limits.wall_seconds);
  std::string output;
  bool open = true, timed_out = false, stopped = false;
  int status = 0;
  rusage usage{};
  for (bool reaped = false; !reaped;) {
    if (!timed_out && !stopped) {
      if (stop.load()) {
        stopped = true;
        kill(child, SIGKILL);
      } else if (std::chrono::steady_clock::now() >= deadline) {
        timed_out = true;
        kill(child, SIGKILL);
      }
    }
    if (open) {
      open = ReadOutput(pipe_ends[0], output, 50) >= 0;
    } else {
      usleep(20 * 1000);
    }
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    reaped = done == child || (done < 0 && errno != EINTR);
  }
  // What the verifier wrote before it ended may still be in the pipe (its verdict, after much
  // output): read to the end, or to what is there now should a process it left hold the pipe.
  while (open && ReadOutput(pipe_ends[0], output, 0) > 0) {
  }
  close(pipe_ends[0]);

  if (stopped) return Again("stopped with the server");
  if (timed_out)
    return Refusal("verifying it took longer than " + std::to_string(limits.wall_seconds) +
                   " seconds");
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (signal == SIGXCPU || (signal == SIGKILL && cpu >= limits.cpu_seconds))
      return Refusal("verifying it took more than " + std::to_string(limits.cpu_seconds) +
                     " seconds of processor time");
    // Killed from outside (the machine's out-of-memory killer, an operator): not the replay's
    // doing, so it is tried again.
    if (signal == SIGKILL) return Again("the verifier was killed (signal 9)");
    return Refusal("the verifier failed on it (signal " + std::to_string(signal) +
                   "; out of memory?)");
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0 || code == 1) {
    platform::Result<Verdict> verdict = ParseVerdictLine(VerdictIn(output));
    if (verdict && verdict->accepted == (code == 0)) {
      Outcome outcome;
      outcome.kind = Outcome::kVerdict;
      outcome.verdict = std::move(*verdict);
      return outcome;
    }
  }
  return Again("the verifier ended with status " + std::to_string(code) + ": " +
               LastLine(output).substr(0, 300));
}

}  // namespace brumvik::board
