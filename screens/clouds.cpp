
/*
 * Drifts four clouds leftwards, each at its own speed, reusing the same four sprites.
 * GenerateClouds binds the sprites and scatters them; until then ProceedClouds skips the empty
 * slots. Once a cloud has left on the left, ProceedClouds has GenerateNextCloud give it a new
 * look, height and speed beyond the right edge.
 */
#include "core/form.h"
#include "core/my_game.h"

namespace brumvik {

namespace {

// The kinds of cloud: picture, width on a viewer 768 pixels high, height per width.
struct CloudKind {
  MaterialField material;
  double width;
  double height_per_width;
};
constexpr CloudKind kKinds[5] = {{&TForm1::texCloud1, 256, 1},
                                 {&TForm1::texCloud2, 256, 1},
                                 {&TForm1::texCloud3, 512, 0.25},
                                 {&TForm1::texCloud4, 256, 0.5},
                                 {&TForm1::texCloud5, 512, 0.25}};

}  // namespace

void TCloudObjects::GenerateClouds() {
  platform::Sprite* const sprites[4] = {Form1->Cloud1, Form1->Cloud2, Form1->Cloud3, Form1->Cloud4};
  for (int idx = 0; idx < 4; ++idx) Clouds[idx].CloudSprite = sprites[idx];
  for (int idx = 0; idx < 4; ++idx) {
    GenerateNextCloud(idx);
    // Replaces the start beyond the right edge, so the first clouds are already spread across the
    // screen.
    Clouds[idx].CloudSprite->position.x = static_cast<float>(Random(Form1->GLSceneViewer1.Width));
  }
}

void TCloudObjects::GenerateNextCloud(int idx) {
  const int W = Form1->GLSceneViewer1.Width, H = Form1->GLSceneViewer1.Height;
  TCloud& cloud = Clouds[idx];
  platform::Sprite& s = *cloud.CloudSprite;
  // The draws come in a fixed order: kind, height, speed.
  const CloudKind& kind = kKinds[Random(5)];
  s.material = Form1->*kind.material;
  // On a viewer 1080 high, a 512 by 0.25 kind becomes 720 wide and 180 high.
  s.width = static_cast<float>(H / 768.0 * kind.width);
  s.height = static_cast<float>(s.width * kind.height_per_width);
  s.position.x = static_cast<float>(W + s.width / 2.0);
  s.position.y = static_cast<float>(Random(3 * DivTen));
  // The added 60 keeps a draw of 0 from leaving a cloud standing still.
  cloud.Speed = static_cast<float>(Random(300) + 60);
}

void TCloudObjects::ProceedClouds(float DelTime) {
  // While hidden, the clouds keep their places and go on from there.
  if (!Form1->SceneClouds->visible) return;
  for (int idx = 0; idx < 4; ++idx) {
    if (!Clouds[idx].CloudSprite) continue;  // not drawn yet: the title draws them
    platform::Sprite& s = *Clouds[idx].CloudSprite;
    s.position.x =
        static_cast<float>(s.position.x - static_cast<double>(Clouds[idx].Speed) * DelTime);
    if (s.position.x < -s.width / 2) GenerateNextCloud(idx);
  }
}

}  // namespace brumvik
