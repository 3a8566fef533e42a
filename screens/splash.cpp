// The studio splash and the sky background.
#include <string>

#include "game/form.h"
#include "platform/material_library.h"

// Tiles the sky edge to edge from the top-left corner, with a spare column and row.
void TForm1::SetBackGround() {
  const int W = GLSceneViewer1.Width, H = GLSceneViewer1.Height;
  const platform::Material* sky = GLMaterialLibrary1.Find("bk");
  int n = 0;
  for (int i = 0; i <= W / 256 + 1; ++i) {
    for (int j = 0; j <= H / 256 + 1; ++j) {
      auto* tile = BKGround->Add(std::make_unique<platform::Sprite>("back" + std::to_string(n)));
      tile->material = sky;
      tile->position = {i * 256.0f + 128, j * 256.0f + 128};
      tile->width = 256;
      tile->height = 256;
      ++n;
    }
  }
}

// The splash's motion arrives with the splash screen.
void TForm1::ProceedTalmoren() {}
