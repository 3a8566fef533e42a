// The main window object: owns the scene tree and reaches the pictures, the font and the
// sounds; every named node and every picture the game chooses is one of its fields. Its operations
// are the sound requests; the handlers that drive it are the application's (app/application.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/form_nodes.h"
#include "platform/scene.h"
#include "platform/status.h"

namespace platform {
class Assets;
class Font;
class Host;
class MaterialLibrary;
class WaveList;
class WavePlayer;
struct Material;
}  // namespace platform

namespace brumvik {

// The viewer: the size every layout formula uses, fixed at start-up.
struct TViewer {
  int Width = 0;
  int Height = 0;
  bool Invalidated = false;
  void Invalidate() { Invalidated = true; }
};

class TForm1 {
 public:
  // Builds the scene tree from the assets, binds every named node and every picture the game
  // chooses to its field and finds the clips of every sound request. Fails with a message
  // naming the node when a name is missing, doubled or of the wrong kind, and naming the
  // picture or the clip when the description lacks it. sound may be null: the game then runs
  // silent. Sets Form1.
  static platform::Result<std::unique_ptr<TForm1>> Create(platform::Host& window,
                                                          const platform::Assets& assets,
                                                          platform::WavePlayer* sound);
  ~TForm1();  // clears Form1 when it is this form, and the race's pools when they hold its sprites

  // The creation handler: seeds the random generator from the clock.
  void FormCreate();
  // Sound effects and music by request name (sound.cpp); a name the game does not know plays
  // nothing.
  void SoundPlay(std::string_view name);
  void MusicPlay(std::string_view name);
  void MusicStop(std::string_view name);
  // The music and the effects at PlayerSettings' volumes, from the next sound mixed.
  void ApplyVolumes();
  // What PlayerSettings change in a running game: the volumes and the language's pictures.
  void ApplySettings();
  // Every sprite, and every material field the game puts on sprites, shows the picture of
  // PlayerSettings' language: the English one where a picture has words on it.
  void ApplyLanguage();

  bool Active() const;
  void Close();
  // The window's outer height (FH): the drawable area plus the frame's borders where the
  // window manager reports them.
  int Height() const;

  // The numbered families, found by name under their groups once, when the window is made:
  // Rock1..3 under PlayRockDummy and Domiki1..6 under PlayBackDummy go to the race's pools
  // (Game.PlayObject), with BonusDummy for its bonuses, and come back when the form goes;
  // Life1..3 under PlayHUDDummy stay here. nullptr for a number outside the family.
  platform::Sprite* LifeIcon(int n) const { return 1 <= n && n <= 3 ? lives_[n - 1] : nullptr; }

  platform::Host& Window;
  std::unique_ptr<platform::Group> GLScene1;  // the scene root
  TViewer GLSceneViewer1;
  const platform::MaterialLibrary& GLMaterialLibrary1;
  const platform::Font& WinFont;
  const platform::WaveList& Waves;
  platform::WavePlayer* DXSound1;  // null: no sound output

#define FORM1_FIELD(name) platform::Group* name = nullptr;
  FORM1_GROUPS(FORM1_FIELD)
#undef FORM1_FIELD
#define FORM1_FIELD(name) platform::Sprite* name = nullptr;
  FORM1_SPRITES(FORM1_FIELD)
#undef FORM1_FIELD
#define FORM1_FIELD(name) platform::Text* name = nullptr;
  FORM1_TEXTS(FORM1_FIELD)
#undef FORM1_FIELD
#define FORM1_FIELD(name) const platform::Material* name = nullptr;
  FORM1_MATERIALS(FORM1_FIELD)
#undef FORM1_FIELD

 private:
  TForm1(platform::Host& window, const platform::Assets& assets, platform::WavePlayer* sound);
  platform::Status Bind();
  platform::Status BindWaves();  // sound.cpp

  platform::Sprite* lives_[3] = {};
  // The clips of the sound requests, in the order of sound.cpp's tables: each effect's
  // variants and each music track's clip.
  std::vector<std::vector<int>> effect_waves_;
  std::vector<int> music_waves_;
};

// A picture field of the form, for tables that choose among pictures.
using MaterialField = const platform::Material* TForm1::*;

// The main window; set by TForm1::Create, cleared when it is destroyed.
extern TForm1* Form1;

}  // namespace brumvik
