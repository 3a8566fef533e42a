// The game's own assets for headless games, found where the build put them: what tests and the
// scripted-run tool play with. The game itself finds its files beside it, and does not link this.
#include "app/headless_game.h"
#include "platform/assets.h"
#include "platform/audio/clip_bank.h"

namespace brumvik {

const platform::Assets& HeadlessGame::SharedAssets() {
  static const std::unique_ptr<platform::Assets> assets = [] {
    auto loaded = platform::LoadAssets(BRUMVIK_ASSETS_DIR, "scene.txt");
    if (!loaded) Die(loaded.message());
    std::unique_ptr<platform::Assets> assets = std::move(*loaded);
    assets->WaitUntilLoaded();
    if (!assets->LoadStatus()) Die(assets->LoadStatus().message());
    return assets;
  }();
  return *assets;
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
                   std::move(store_path)) {}

}  // namespace brumvik
