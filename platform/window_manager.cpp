/*
 * Asks SDL which windowing system holds the window and, on X11, reads the root window's properties
 * to learn whether a window manager has announced itself and lists the wanted state. Both public
 * queries go through Answers and differ only in the atom looked up. The Wine check stands apart:
 * it needs no window and keeps its first result.
 */
#include "platform/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace platform {

namespace {

enum class Ask { kMaximize, kFullscreen };

bool Answers(SDL_Window* window, [[maybe_unused]] Ask ask) {  // unused where there is no X11
#ifdef __EMSCRIPTEN__
  return true;  // the browser: the page sizes the canvas, and it answers fullscreen requests
#endif
  SDL_SysWMinfo info;
  // SDL reads this version to know the struct's layout, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;
  switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
    case SDL_SYSWM_X11: {
      Display* display = info.info.x11.display;
      // True looks up existing atoms without creating them; a name nobody has interned cannot be
      // in the list.
      const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
      const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
      const Atom state = XInternAtom(
          display,
          ask == Ask::kMaximize ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_FULLSCREEN",
          True);
      if (check == None || supported == None || state == None) return false;
      // Returns data the caller must XFree, or null with a count of 0 when the property is absent
      // or has another type or format.
      const auto read = [display](Atom property, Atom type, unsigned long* count) {
        Atom actual_type;
        int format;
        unsigned long after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type,
                               &actual_type, &format, count, &after, &data) != Success ||
            actual_type != type || format != 32) {
          if (data) XFree(data);
          *count = 0;
          return static_cast<unsigned char*>(nullptr);
        }
        return data;
      };
      unsigned long count = 0;
      unsigned char* wm = read(check, XA_WINDOW, &count);
      const bool announced = wm != nullptr && count > 0;
      if (wm) XFree(wm);
      if (!announced) return false;
      unsigned char* atoms = read(supported, XA_ATOM, &count);
      bool answers = false;
      // Xlib hands over format 32 items as longs, 8 bytes each on 64-bit Linux, so they are read
      // as Atoms.
      for (unsigned long i = 0; atoms && i < count; ++i)
        answers = answers || reinterpret_cast<const Atom*>(atoms)[i] == state;
      if (atoms) XFree(atoms);
      return answers;
    }
#endif
    case SDL_SYSWM_WINDOWS:
    case SDL_SYSWM_WAYLAND:
    case SDL_SYSWM_COCOA:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MaximizeIsAnswered(SDL_Window* window) { return Answers(window, Ask::kMaximize); }

bool FullscreenIsAnswered(SDL_Window* window) { return Answers(window, Ask::kFullscreen); }

bool MaximizeNeedsSizing() {
#ifdef _WIN32
  // Wine's own system library says so; Windows' has no such function.
  static const bool wine = [] {
    // ntdll.dll is loaded in every Windows process, and this call adds no reference to release.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
#else
  return false;
#endif
}

}  // namespace platform
