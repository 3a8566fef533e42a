// What the screens' entries lay their pictures out from: the viewport size and the layout unit,
// and the few steps every entry takes the same way.
#pragma once

#include <cmath>

#include "core/form.h"
#include "core/my_game.h"
#include "platform/scene.h"

namespace brumvik {

// The viewport in whole pixels and the layout unit, its width div 10 (DivTen) as a double.
struct TLayout {
  int W;
  int H;
  double D;
};

// The layout as the viewer stands now: const auto [W, H, D] = LayoutNow();
inline TLayout LayoutNow() {
  return {Form1->GLSceneViewer1.Width, Form1->GLSceneViewer1.Height, static_cast<double>(DivTen)};
}

// A layout value, worked out in double, as the scene holds it.
inline float real(double v) { return static_cast<float>(v); }

// A picture `width` wide and `aspect` times as wide as high, each rounded as the scene holds it.
inline void SizeByWidth(platform::Sprite& s, double width, double aspect) {
  s.width = real(width);
  s.height = real(s.width / aspect);
}

// True when the picture is shown and the point lies on its rectangle (unturned).
inline bool Covers(const platform::Sprite& s, platform::Vec2 at) {
  return s.IsShown() && std::fabs(at.x - s.position.x) <= s.width / 2 &&
         std::fabs(at.y - s.position.y) <= s.height / 2;
}

// The same size as another picture.
inline void SizeLike(platform::Sprite& s, const platform::Sprite& like) {
  s.width = like.width;
  s.height = like.height;
}

}  // namespace brumvik
