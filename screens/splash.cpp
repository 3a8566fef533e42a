// The studio splash and the sky background.
#include "screens/splash.h"

#include <string>

#include "core/form.h"
#include "core/layout.h"
#include "core/my_game.h"

namespace brumvik {

namespace {

constexpr double kSplashSpeed = 900;  // pixels per second, rising and falling

// The logo sits directly under the portrait.
void PlaceLogo() {
  Form1->Glimstad->position.y = static_cast<float>(
      Form1->Fennok->position.y + Form1->Fennok->height / 2.0 + Form1->Glimstad->height / 2.0);
}

}  // namespace

void EnterTalmoren() {
  const auto [W, H, D] = LayoutNow();
  Game.GameModeTimer = 2.0f;
  Game.GameModeState = 0;
  platform::Sprite& fennok = *Form1->Fennok;
  platform::Sprite& glimstad = *Form1->Glimstad;
  fennok.material = Form1->talmoren;
  fennok.position = {static_cast<float>(W / 2), static_cast<float>(H + 500)};
  SizeByWidth(fennok, D * 3.33, 1.0);
  PlaceLogo();
  glimstad.position.x = real(W / 2.0);
  SizeByWidth(glimstad, D * 2.5, 4.0);
}

// Tiles the sky edge to edge from the top-left corner, with a spare column and row.
void SetBackGround() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width, H = f.GLSceneViewer1.Height;
  const platform::Material* sky = f.bk;
  int n = 0;
  for (int i = 0; i <= W / 256 + 1; ++i) {
    for (int j = 0; j <= H / 256 + 1; ++j) {
      auto* tile = f.BKGround->Add(std::make_unique<platform::Sprite>("back" + std::to_string(n)));
      tile->material = sky;
      tile->position = {i * 256.0f + 128, j * 256.0f + 128};
      tile->width = 256;
      tile->height = 256;
      ++n;
    }
  }
}

// The portrait rises to just above the middle, holds for two seconds with its jingle, falls out
// of sight and the title opens. Each phase tests its end before it moves.
void ProceedTalmoren() {
  TForm1& f = *Form1;
  const int H = f.GLSceneViewer1.Height;
  float& y = f.Fennok->position.y;
  switch (Game.GameModeState) {
    case 0: {
      const float rest = static_cast<float>(H / 2 - f.Glimstad->height / 3.0);
      if (y <= rest) {
        y = rest;
        PlaceLogo();
        f.SoundPlay("fennok");
        Game.GameModeTimer = 2.0f;
        Game.GameModeState = 1;
      } else {
        y = static_cast<float>(y - kSplashSpeed * DTime);
        PlaceLogo();
      }
      break;
    }
    case 1:
      if (Game.GameModeTimer > 0) {
        Game.GameModeTimer -= DTime;
      } else {
        Game.GameModeTimer = 0;
        Game.GameModeState = 2;
      }
      break;
    case 2:
      if (y < H + 500) {
        y = static_cast<float>(y + kSplashSpeed * DTime);
        PlaceLogo();
      } else {
        y = static_cast<float>(H + 500);
        Game.GameModeTimer = 0;
        Game.GameModeState = 0;
        Game.SetScene(f.SceneTitle);
      }
      break;
    default:
      break;
  }
}

}  // namespace brumvik
