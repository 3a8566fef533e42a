// brumvik-verify: the verifier a board's worker runs for each job, in a process of its own
// (board/sandbox.h sets its limits). It plays one replay in the headless game and prints its
// verdict as its last line (board/verify.h).
//
// Usage: brumvik-verify REPLAY [--most-bytes N] [--most-frames N]
// Status 0: accepted; 1: refused; 2: the verifier could not run (no game files, bad usage).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/headless_game.h"
#include "board/verify.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"
#include "platform/data_dir.h"

using namespace brumvik;

int main(int argc, char** argv) {
  std::string path;
  board::VerifyLimits limits;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--most-bytes" && i + 1 < argc) {
      limits.most_text_bytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--most-frames" && i + 1 < argc) {
      limits.most_frames = std::strtoll(argv[++i], nullptr, 10);
    } else if (path.empty() && !arg.starts_with("-")) {
      path = arg;
    } else {
      path.clear();
      break;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: brumvik-verify REPLAY [--most-bytes N] [--most-frames N]\n");
    return 2;
  }
  // The game's files beside the program, as the game finds them, with its font and clips: the
  // game plays exactly as it does in the window.
  const platform::Result<std::string> data_dir = platform::GameDataDir();
  if (!data_dir) {
    std::fprintf(stderr, "brumvik-verify: %s\n", data_dir.message().c_str());
    return 2;
  }
  auto loaded = platform::LoadAssets(*data_dir, "scene.txt", platform::Decode::kLater);
  if (!loaded) {
    std::fprintf(stderr, "brumvik-verify: %s\n", loaded.message().c_str());
    return 2;
  }
  const std::unique_ptr<platform::Assets> assets = std::move(*loaded);
  if (const platform::Status font = assets->LoadFont(); !font) {
    std::fprintf(stderr, "brumvik-verify: %s\n", font.message().c_str());
    return 2;
  }
  const auto clips = std::make_shared<platform::ClipBank>(assets->waves);
  clips->WaitUntilDone();
  const board::Verdict verdict =
      board::VerifyReplay(path, BRUMVIK_VERSION, limits, [&](const ScriptStart& start) {
        return std::make_unique<HeadlessGame>(*assets, clips, start.width, start.height,
                                              start.seed);
      });
  std::printf("%s\n", board::VerdictLine(verdict).c_str());
  return verdict.accepted ? 0 : 1;
}
