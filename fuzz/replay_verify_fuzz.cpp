// A submitted replay as the verifier plays it: whatever text a client's file unpacks to, read
// with the verifier's limits in force and played in the headless game with the game's own files.
// The bound on frames is far lower than the verifier's four hours (the bound's check is the same
// code whatever its value): under the sanitizers a frame of the game costs 5 ms, and a run is to
// try many files rather than play one game. So a whole game (the seed game-3.replay) is refused
// here for its length; title.replay reaches the car selection, and its mutations play the menus.
// Besides the sanitizers' findings, a run fails when a verdict breaks what the server relies on:
// an accepted game with no name, or a refusal with no reason.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/headless_game.h"
#include "board/verify.h"
#include "fuzz/scratch_folder.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "replay_verify_fuzz: %s\n", what.c_str());
  std::abort();
}

// The game's files from the source tree (the fuzz build makes no install of them).
struct Game {
  std::unique_ptr<platform::Assets> assets;
  std::shared_ptr<platform::ClipBank> clips;
};
const Game& Files() {
  static const Game* const game = [] {
    auto loaded = platform::LoadAssets(BRUMVIK_ASSETS, "scene.txt", platform::Decode::kLater);
    if (!loaded) Fail(loaded.message());
    if (const platform::Status font = (*loaded)->LoadFont(); !font) Fail(font.message());
    auto* made = new Game{std::move(*loaded), nullptr};
    made->clips = std::make_shared<platform::ClipBank>(made->assets->waves);
    made->clips->WaitUntilDone();
    return made;
  }();
  return *game;
}

const std::string& Path() {
  static const std::string path = fuzz::ScratchFolder() + "/submitted.replay";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Game& files = Files();
  std::ofstream(Path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  brumvik::board::VerifyLimits limits;
  limits.most_frames = 200;
  const brumvik::board::Verdict verdict = brumvik::board::VerifyReplay(
      Path(), BRUMVIK_VERSION, limits, [&](const brumvik::ScriptStart& start) {
        return std::make_unique<brumvik::HeadlessGame>(*files.assets, files.clips, start.width,
                                                       start.height, start.seed);
      });
  if (verdict.accepted && verdict.game.size() != 64) Fail("an accepted game with no name");
  if (!verdict.accepted && verdict.reason.empty()) Fail("a refusal with no reason");
  return 0;
}
