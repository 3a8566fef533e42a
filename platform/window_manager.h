// What the desktop around the window will do for it. Apart from the window itself because the
// answer comes from the windowing system's own headers (X11's), whose macros clash with ours.
#pragma once

struct SDL_Window;

namespace platform {

// Whether something will answer a request to maximise the window. On X11 that is a window
// manager that announces itself (_NET_SUPPORTING_WM_CHECK on the root window) and lists
// _NET_WM_STATE_MAXIMIZED_VERT among what it supports; on bare X nothing does, and a tiling
// manager places windows its own way. Windows and Wayland compositors always answer; SDL's
// dummy and offscreen drivers never do.
bool MaximizeIsAnswered(SDL_Window* window);

// The same for a request to go fullscreen (_NET_WM_STATE_FULLSCREEN on X11). Where nothing
// answers, SDL still takes the window for fullscreen and lays the picture out for the whole
// screen while the window keeps its size, which would crop the frame.
bool FullscreenIsAnswered(SDL_Window* window);

// Whether the window must be given a maximised window's size before it is maximised. Under Wine
// the X window manager sizes a maximised window; on a desktop with none, Wine calls the window
// maximised at the screen's size while it keeps its old size on the screen, and the frame laid
// out for the one would be cropped by the other. Sized first, the window is right either way.
// Nowhere else.
bool MaximizeNeedsSizing();

}  // namespace platform
