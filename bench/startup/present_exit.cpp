// Loaded with LD_PRELOAD into the game or the bare SDL2 program by the start-up benchmark:
// wraps SDL_RenderPresent, counts the presented frames and, once the N-th present has returned,
// ends the process at once with _exit(0), so that the parent's wait4() sees the peak resident
// memory of the whole process up to that frame. Until a frame shows something, it reads the
// middle row of each frame before presenting it: the first with a pixel that is not black is
// the first picture a person sees.
//
// Environment, read here only (the programs under test never see a difference):
//   BRUMVIK_PRESENT_EXIT_AT    N, the present after which the process ends (default 1)
//   BRUMVIK_PRESENT_REPORT_FD  optional: a pipe's write end; one line is written to it after the
//                              first present and one after the N-th, tab-separated:
//                                first <CLOCK_MONOTONIC ns> <peak RSS KiB> <renderer> <vsync 0|1>
//                                      <GL renderer or ->
//                                picture <n> <CLOCK_MONOTONIC ns>
//                                last <N> <CLOCK_MONOTONIC ns> <peak RSS KiB>
//                              so the parent knows the run really reached frame N, and when.
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using PresentFn = void (*)(SDL_Renderer*);
using GetRendererInfoFn = int (*)(SDL_Renderer*, SDL_RendererInfo*);
using GetProcAddressFn = void* (*)(const char*);
using GetCurrentContextFn = void* (*)();
using GlGetStringFn = const unsigned char* (*)(unsigned);
using OutputSizeFn = int (*)(SDL_Renderer*, int*, int*);
using ReadPixelsFn = int (*)(SDL_Renderer*, const SDL_Rect*, Uint32, void*, int);

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

std::atomic<long> presented{0};

long ExitAt() {
  const char* text = std::getenv("BRUMVIK_PRESENT_EXIT_AT");
  if (!text || !*text) return 1;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1) {
    std::fprintf(stderr, "present_exit: BRUMVIK_PRESENT_EXIT_AT=%s is not a count >= 1\n", text);
    _exit(125);
  }
  return n;
}

int ReportFd() {
  const char* text = std::getenv("BRUMVIK_PRESENT_REPORT_FD");
  if (!text || !*text) return -1;
  return std::atoi(text);
}

long long MonotonicNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void WriteAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

// Which renderer the program got and, for the OpenGL ones, which GL driver: tells the reader
// that the game and the bare program were drawn the same way. Read after the timestamp.
void DescribeRenderer(SDL_Renderer* renderer, char* out, size_t size) {
  const char* name = "?";
  int vsync = 0;
  SDL_RendererInfo info{};
  const auto get_info =
      reinterpret_cast<GetRendererInfoFn>(dlsym(RTLD_DEFAULT, "SDL_GetRendererInfo"));
  if (get_info && get_info(renderer, &info) == 0) {
    name = info.name;
    vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
  }
  const char* gl = "-";
  const auto current =
      reinterpret_cast<GetCurrentContextFn>(dlsym(RTLD_DEFAULT, "SDL_GL_GetCurrentContext"));
  const auto proc =
      reinterpret_cast<GetProcAddressFn>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
  if (std::strncmp(name, "opengl", 6) == 0 && current && proc && current()) {
    if (const auto get_string = reinterpret_cast<GlGetStringFn>(proc("glGetString"))) {
      if (const unsigned char* s = get_string(kGlRenderer)) gl = reinterpret_cast<const char*>(s);
    }
  }
  std::snprintf(out, size, "%s\t%d\t%s", name, vsync, gl);
}

// Whether the frame about to be presented has a pixel that is not black in its middle row.
bool MiddleRowLit(SDL_Renderer* renderer) {
  static const auto output_size =
      reinterpret_cast<OutputSizeFn>(dlsym(RTLD_DEFAULT, "SDL_GetRendererOutputSize"));
  static const auto read_pixels =
      reinterpret_cast<ReadPixelsFn>(dlsym(RTLD_DEFAULT, "SDL_RenderReadPixels"));
  static std::vector<Uint32> row;
  int width = 0, height = 0;
  if (!output_size || !read_pixels || output_size(renderer, &width, &height) != 0 || width <= 0)
    return false;
  // A row outside the viewport is not written at all: it stays black.
  row.assign(static_cast<size_t>(width), 0);
  const SDL_Rect middle{0, height / 2, width, 1};
  if (read_pixels(renderer, &middle, SDL_PIXELFORMAT_ARGB8888, row.data(), width * 4) != 0)
    return false;
  return std::any_of(row.begin(), row.end(), [](Uint32 p) { return (p & 0xFFFFFF) != 0; });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto real = reinterpret_cast<PresentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static const long exit_at = ExitAt();
  static const int report_fd = ReportFd();
  if (!real) {
    std::fprintf(stderr, "present_exit: SDL_RenderPresent not found after the preload\n");
    _exit(126);
  }
  static bool pictured = false;
  const bool picture = !pictured && MiddleRowLit(renderer);
  real(renderer);
  const long long now = MonotonicNs();
  const long n = ++presented;
  char line[512];
  if (picture) {
    pictured = true;
    if (report_fd >= 0) {
      const int size = std::snprintf(line, sizeof line, "picture\t%ld\t%lld\n", n, now);
      if (size > 0) WriteAll(report_fd, line, std::strlen(line));
    }
  }
  if (n == 1 && report_fd >= 0) {
    const long kib = PeakRssKib();
    char renderer_text[320];
    DescribeRenderer(renderer, renderer_text, sizeof renderer_text);
    const int size =
        std::snprintf(line, sizeof line, "first\t%lld\t%ld\t%s\n", now, kib, renderer_text);
    if (size > 0) WriteAll(report_fd, line, std::strlen(line));
  }
  if (n == exit_at) {
    if (report_fd >= 0) {
      const int size =
          std::snprintf(line, sizeof line, "last\t%ld\t%lld\t%ld\n", n, now, PeakRssKib());
      if (size > 0) WriteAll(report_fd, line, std::strlen(line));
    }
    _exit(0);
  }
}
