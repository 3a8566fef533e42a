// The game's own assets for headless games, found where the build put them: what tests and the
// scripted-run tool play with. The game itself finds its files beside it, and does not link this.
#include <mutex>

#include "app/headless_game.h"
#include "build_paths.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"

namespace brumvik {

platform::Assets& HeadlessGame::Shared() {
  static const std::unique_ptr<platform::Assets> assets = [] {
    auto loaded = platform::LoadAssets(build::kAssetsDir, "scene.txt", platform::Decode::kLater);
    if (!loaded) Die(loaded.message());
    std::unique_ptr<platform::Assets> assets = std::move(*loaded);
    if (const platform::Status font = assets->LoadFont(); !font) Die(font.message());
    return assets;
  }();
  return *assets;
}

const platform::Assets& HeadlessGame::SharedAssets() { return Shared(); }

void HeadlessGame::DecodeSharedPictures() {
  static std::once_flag decoded;
  std::call_once(decoded, [] {
    platform::Assets& assets = Shared();
    assets.StartDecoding();
    assets.WaitUntilLoaded();
    if (!assets.LoadStatus()) Die(assets.LoadStatus().message());
  });
}

std::shared_ptr<const platform::ClipBank> HeadlessGame::SharedClips() {
  static const std::shared_ptr<const platform::ClipBank> clips = [] {
    auto bank = std::make_shared<platform::ClipBank>(SharedAssets().waves);
    bank->WaitUntilDone();
    if (!bank->Errors().empty()) Die(bank->Errors().front());
    return bank;
  }();
  return clips;
}

HeadlessGame::HeadlessGame(int screen_width, int screen_height, uint64_t seed,
                           std::string store_path)
    : HeadlessGame(SharedAssets(), SharedClips(), screen_width, screen_height, seed,
                   std::move(store_path)) {
  before_drawing_ = &DecodeSharedPictures;
}

}  // namespace brumvik
