// Linked into every test binary: before any test runs, SDL gets its dummy video and sound
// drivers and the data folder points into the build tree, so no test needs a display or a
// sound card and none touches the player's high-score table, however the binary is started.
#include <cstdlib>

namespace {
const bool kEnvironmentSet = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("XDG_DATA_HOME", BRUMVIK_TEST_DATA_HOME, 1);
  return true;
}();
}  // namespace
