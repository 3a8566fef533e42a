// The main window object: owns the scene tree and reaches the pictures, the font and the
// sounds; every named node is one of its fields. Its operations are the frame handler, the key
// handlers and the sound requests.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/form_nodes.h"
#include "platform/assets.h"
#include "platform/host.h"
#include "platform/scene.h"

namespace platform {
class WavePlayer;
}

// The viewer: the size every layout formula uses, fixed at start-up.
struct TViewer {
  int Width = 0;
  int Height = 0;
  bool Invalidated = false;
  void Invalidate() { Invalidated = true; }
};

class TForm1 {
 public:
  // Builds the scene tree from the assets and binds every named node to its field. Returns
  // null with a message naming the node when a name is missing, doubled or of the wrong kind.
  // sound may be null: the game then runs silent.
  static std::unique_ptr<TForm1> Create(platform::Host& window, const platform::Assets& assets,
                                        platform::WavePlayer* sound, std::string* error);

  // Operations, in the order the class declares them.
  void GLCadencer1Progress(double deltaTime, double newTime);
  void FormCreate();
  void SetBackGround();
  void InitGame();
  void ProceedTalmoren();
  void FormKeyDown(int Key);
  void FormKeyUp(int Key);
  void SoundPlay(std::string_view name);
  void MusicPlay(std::string_view name);
  void MusicStop(std::string_view name);
  void FormKeyPress(char16_t Key);
  void SetCar(int CarNum);
  void AddLife();

  bool Active() const { return Window.IsActive(); }
  void Close() { Window.Close(); }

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

 private:
  TForm1(platform::Host& window, const platform::Assets& assets, platform::WavePlayer* sound);
  bool Bind(std::string* error);
  void PollRaceControls();
};

// The main window; set by TForm1::Create.
extern TForm1* Form1;

// True while the key or mouse button is held right now.
bool IsKeyDown(int code);
