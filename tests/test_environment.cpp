// Linked into every test binary: before any test runs, SDL gets its dummy video and sound
// drivers and the data folder points into the build tree, so no test needs a display or a
// sound card and none touches the player's high-score table, however the binary is started.
#include "build_paths.h"
#include "tests/environment.h"

namespace {
const bool kEnvironmentSet = [] {
  testenv::Set("SDL_VIDEODRIVER", "dummy", false);
  testenv::Set("SDL_AUDIODRIVER", "dummy", false);
  // Where the store keeps its table: XDG_DATA_HOME on Linux, APPDATA on Windows.
  testenv::Set("XDG_DATA_HOME", brumvik::build::kTestDataHome);
#ifdef _WIN32
  testenv::Set("APPDATA", brumvik::build::kTestDataHome);
#endif
  return true;
}();
}  // namespace
