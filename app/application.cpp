// The game on a host's loop: the host's events and ticks reach the main window's handlers here,
// the frame loop and start-up run, and the key events run the screens' blocks from the table of
// screens in a fixed order, each block guarded by the screen shown at the moment it is reached.
#include "app/application.h"

#include <cmath>
#include <span>

#include "app/screen_table.h"
#include "core/constants.h"
#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "core/submissions.h"
#include "platform/audio/wave_player.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "screens/splash.h"

namespace brumvik {

namespace {

// The row of the screen shown; nullptr before the first screen.
const TScreen* Shown() {
  for (const TScreen& s : kScreens)
    if (s.Mode == Game.GameMode) return &s;
  return nullptr;
}

template <class Block, class Key>
void Route(Block TScreen::*block, Key key, std::span<const TMyGameMode> order) {
  for (const TMyGameMode mode : order) {
    if (Game.GameMode != mode) continue;
    for (const TScreen& screen : kScreens)
      if (screen.Mode == mode && screen.*block) (screen.*block)(key);
  }
}

}  // namespace

void GLCadencer1Progress(double deltaTime, double /*newTime*/) {
  TForm1& f = *Form1;
  // A frame never moves the game by more than 50 ms: below 20 frames per second the game
  // slows down instead of taking big steps.
  DTime = static_cast<float>(deltaTime);
  if (!std::isfinite(DTime) || DTime < 0) DTime = 0;  // a broken clock must not stall the game
  if (DTime > 0.05f) DTime = 0.05f;

  // The first five frames only count; start-up runs in the sixth.
  if (JustStarted) {
    if (StartTimer < 5) {
      ++StartTimer;
    } else {
      JustStarted = false;
      if (MAXIMIZEIT) f.Window.Maximize();
      f.GLSceneViewer1.Width = f.Window.ClientWidth();
      f.GLSceneViewer1.Height = f.Window.ClientHeight();
      DivTen = f.GLSceneViewer1.Width / 10;
      JUMPMUL = static_cast<float>(JUMPMULCONST / 966.0 * f.GLSceneViewer1.Height);
      JUMPSPEED = JUMPSPEEDCONST;
      SetBackGround();
      InitGame();
    }
  }

  // In the background the game stands still.
  if (!f.Active()) return;

  // The current screen's step.
  if (const TScreen* screen = Shown(); screen && screen->Frame) screen->Frame(DTime);

  f.GLSceneViewer1.Invalidate();
}

void InitGame() {
  TForm1& f = *Form1;
  TRecordsObject& records = Game.RecordsObject;
  for (int i = 0; i < 9; ++i) {
    // A new table's names; a table kept from before keeps its own.
    records.RecordsTable[i].Name =
        (PlayerSettings.language == Language::kEnglish ? "Player " : "Игрок ") +
        std::to_string(i + 1);
    records.RecordsTable[i].Score = (9 - i) * 100;
  }
  Game.EnterNameObject.Name.clear();
  records.LastRecordIndex = -1;
  records.LoadRecordsTable();
  Form1->ApplySettings();
  // Every run starts with an empty name, whatever was stored.
  Game.EnterNameObject.Name.clear();
  Game.GameModeState = 0;

  if (SRAZUENTERNAME) {
    Game.Score = 500;
    Game.EnterNameObject.Name.clear();
    Game.SetScene(f.SceneEnterName);
  } else if (ZASTAVKA) {
    Game.SetScene(f.SceneTalmoren);
  } else {
    Game.SetScene(f.SceneTitle);
  }
}

void FormKeyDown(int Key) { Route(&TScreen::KeyDown, Key, kKeyDownOrder); }

void FormKeyPress(char16_t Key) {
  // Any screen: "1" fills the lives.
  if (Key == u'1') {
    Game.Lifes = 3;
    for (int n = 1; n <= 3; ++n) Form1->LifeIcon(n)->visible = true;
    Form1->SoundPlay("nameentered");
  }
  Route(&TScreen::KeyPress, Key, kKeyPressOrder);
}

void FormKeyUp(int Key) { Route(&TScreen::KeyUp, Key, kKeyUpOrder); }

void FormPointer(const platform::PointerEvent& event) {
  using platform::PointerEvent;
  if (JustStarted || !Form1->Active()) return;
  const TScreen* screen = Shown();
  if (!screen) return;
  const bool finger = event.kind == PointerEvent::kFingerDown ||
                      event.kind == PointerEvent::kFingerMove ||
                      event.kind == PointerEvent::kFingerUp;
  if (finger) Game.TouchSeen = true;
  if (finger && screen->Finger) screen->Finger(event);
  if (!screen->Target) return;
  const bool press =
      event.kind == PointerEvent::kButtonDown || event.kind == PointerEvent::kFingerDown;
  if (!press && event.kind != PointerEvent::kMove) return;
  const int target = screen->Target({static_cast<float>(event.x), static_cast<float>(event.y)});
  if (target < 0) return;
  if (screen->Choose) screen->Choose(target);
  if (!press) return;
  FormKeyDown(platform::vk::kReturn);
  FormKeyPress(u'\r');
  FormKeyUp(platform::vk::kReturn);
}

Application::Application(TForm1& form) : form_(form) { InstallScreens(kScreens); }

void Application::KeyDown(int virtual_key) { FormKeyDown(virtual_key); }
void Application::KeyPress(char16_t character) { FormKeyPress(character); }
void Application::KeyUp(int virtual_key) { FormKeyUp(virtual_key); }
void Application::Pointer(const platform::PointerEvent& event) { FormPointer(event); }

void Application::Frame(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) clock_ += seconds;
  // The world table's answers, taken before the game's step; they change only what the
  // records screen says.
  if (WorldTable) WorldTable->Tick(PlayerSettings);
  GLCadencer1Progress(seconds, clock_);
  platform::WavePlayer* sound = form_.DXSound1;
  if (!sound) return;
  sound->Pump();
  // A clip that could not be loaded stays silent; say so once, the game plays on.
  if (!sound_errors_told_ && sound->Clips().Done()) {
    sound_errors_told_ = true;
    for (const std::string& error : sound->Clips().Errors()) platform::Report(error);
  }
}

const platform::Node& Application::Scene() const { return *form_.GLScene1; }
int Application::ViewWidth() const { return form_.GLSceneViewer1.Width; }
int Application::ViewHeight() const { return form_.GLSceneViewer1.Height; }

bool Application::TakeRepaint() {
  const bool asked = form_.GLSceneViewer1.Invalidated;
  form_.GLSceneViewer1.Invalidated = false;
  return asked;
}

}  // namespace brumvik
