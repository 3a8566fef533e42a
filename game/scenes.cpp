// Switching screens, and the table of screens.
#include "game/form.h"
#include "game/key_lock.h"
#include "game/my_game.h"
#include "game/screen_table.h"
#include "screens/ask.h"
#include "screens/enter_name.h"
#include "screens/records.h"
#include "screens/select.h"
#include "screens/splash.h"
#include "screens/title.h"

// clang-format off
const TScreen kScreens[7] = {
    {&TForm1::SceneAsk, _gmAsk, nullptr,
     EnterAsk,
     nullptr,
     AskKeyDown, AskKeyPress, nullptr},
    {&TForm1::SceneTalmoren, _gmTalmoren, nullptr,
     EnterTalmoren,
     [](float) { Form1->ProceedTalmoren(); },  // reads DTime itself
     nullptr, nullptr, nullptr},
    {&TForm1::SceneTitle, _gmTitle, "menu",
     EnterTitle,
     [](float DelTime) {
       Game.TitleObject.Proceed(DelTime);
       Game.CloudObjects.ProceedClouds(DelTime);
     },
     TitleKeyDown, TitleKeyPress, TitleKeyUp},
    {&TForm1::SceneSelect, _gmSelect, "select",
     EnterSelect,
     [](float DelTime) { Game.SelectObject.Proceed(DelTime); },
     SelectKeyDown, SelectKeyPress, nullptr},
    {&TForm1::ScenePlay, _gmPlay, "game",
     EnterPlay,
     [](float DelTime) {
       // Both calls run in every PlayMode, _pmPause included; anything that should stand still
       // then has to be held back inside them.
       Game.CloudObjects.ProceedClouds(DelTime);
       Game.PlayObject.ProceedAllMoving(DelTime);
     },
     PlayKeyDown, PlayKeyPress, nullptr},
    {&TForm1::SceneRecords, _gmRecords, "records",
     EnterRecords,
     nullptr,
     nullptr, RecordsKeyPress, nullptr},
    {&TForm1::SceneEnterName, _gmEnterName, "enternameMusic",
     EnterEnterName,
     [](float DelTime) { Game.EnterNameObject.Proceed(DelTime); },
     EnterNameKeyDown, EnterNameKeyPress, EnterNameKeyUp},
};
// clang-format on

const TScreen* ScreenOf(TMyGameMode mode) {
  // _gmNone has no row, so the search falls through to null and the frame loop runs no step.
  for (const TScreen& s : kScreens)
    if (s.Mode == mode) return &s;
  return nullptr;
}

// The lock comes after SetScene because EnterTitle runs inside it and could otherwise overwrite
// the title's key state.
void ReturnToTitle() {
  Game.SetScene(Form1->SceneTitle);
  LockKeys(Game.TitleObject.KeyPressed, Game.TitleObject.KeyTimer, 0.2f);
}

void TMyGame::SetScene(platform::Group* Sc) {
  // The clouds are no row's root, so the loop below would leave them showing; a screen that uses
  // them has to show them again.
  Form1->SceneClouds->visible = false;
  for (const TScreen& s : kScreens) (Form1->*s.Root)->visible = false;
  Sc->visible = true;

  // Any other group is shown and nothing else changes.
  for (const TScreen& s : kScreens) {
    // With a group outside the table GameMode stays as it was, so the former screen's step and key
    // blocks keep running.
    if (Form1->*s.Root != Sc) continue;
    // Set before Enter so the entry steps already see the new mode, and a nested SetScene there
    // would not have its mode overwritten.
    GameMode = s.Mode;
    s.Enter();
    if (s.Music) Form1->MusicPlay(s.Music);
    return;
  }
}
