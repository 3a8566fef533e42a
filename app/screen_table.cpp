// The table of screens.
#include "app/screen_table.h"

#include "race/race.h"
#include "screens/ask.h"
#include "screens/enter_name.h"
#include "screens/records.h"
#include "screens/select.h"
#include "screens/settings_panel.h"
#include "screens/splash.h"
#include "screens/title.h"

namespace brumvik {

// clang-format off
const TScreen kScreens[8] = {
    {&TForm1::SceneAsk, _gmAsk, nullptr,
     EnterAsk,
     nullptr,
     AskKeyDown, AskKeyPress, nullptr,
     AskTarget, AskChoose, nullptr},
    {&TForm1::SceneTalmoren, _gmTalmoren, nullptr,
     EnterTalmoren,
     [](float) { ProceedTalmoren(); },  // reads DTime itself
     nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {&TForm1::SceneTitle, _gmTitle, "menu",
     EnterTitle,
     [](float DelTime) {
       // The title's own objects and the clouds are stepped apart, both by the same frame time.
       Game.TitleObject.Proceed(DelTime);
       // Game.CloudObjects is one object shared by the title, play and settings rows; a screen
       // that wants moving clouds has to step it in its own row.
       Game.CloudObjects.ProceedClouds(DelTime);
     },
     TitleKeyDown, TitleKeyPress, TitleKeyUp,
     TitleTarget, TitleChoose, nullptr},
    {&TForm1::SceneSelect, _gmSelect, "select",
     EnterSelect,
     [](float DelTime) { Game.SelectObject.Proceed(DelTime); },
     SelectKeyDown, SelectKeyPress, nullptr,
     SelectTarget, SelectChoose, nullptr},
    {&TForm1::ScenePlay, _gmPlay, "game",
     EnterPlay,
     [](float DelTime) {
       // Not tied to PlayMode, so the clouds move on even when the race's controls are not polled.
       Game.CloudObjects.ProceedClouds(DelTime);
       // May change GameMode or PlayMode, which is why the tests below read them afresh and must
       // stay after it.
       Game.PlayObject.ProceedAllMoving(DelTime);
       // After the step, so a crash or finish in this frame already stops them.
       if (Game.GameMode == _gmPlay && Game.PlayMode == _pmPlay) PollRaceControls();
       // Asks for GameMode alone, so the touch controls are also brought up to date when PlayMode
       // is not _pmPlay, but not once the step has left the play screen.
       if (Game.GameMode == _gmPlay) ShowTouchControls();
     },
     PlayKeyDown, PlayKeyPress, nullptr,
     PlayTarget, PlayChoose, PlayFinger},
    {&TForm1::SceneRecords, _gmRecords, "records",
     EnterRecords,
     [](float) { ProceedRecords(); },
     nullptr, RecordsKeyPress, nullptr,
     RecordsTarget, nullptr, nullptr},
    {&TForm1::SceneEnterName, _gmEnterName, "enternameMusic",
     EnterEnterName,
     [](float DelTime) { Game.EnterNameObject.Proceed(DelTime); },
     EnterNameKeyDown, EnterNameKeyPress, EnterNameKeyUp,
     EnterNameTarget, EnterNameChoose, nullptr},
    {&TForm1::SceneSettings, _gmSettings, nullptr,  // the title's music plays on
     EnterSettings,
     [](float DelTime) {
       // Only the clouds are stepped here; Game.TitleObject gets no time while the settings are
       // open.
       Game.CloudObjects.ProceedClouds(DelTime);
       // Takes no frame time: DelTime serves the clouds alone.
       ProceedSettings();
     },
     SettingsKeyDown, nullptr, nullptr,
     SettingsTarget, SettingsChoose, nullptr},
};
// clang-format on

const std::vector<std::string> kPictureOrder = {
    "BKGround",  "bk",           "SceneTalmoren",  "SceneTitle",   "SceneClouds", "texCloud1",
    "texCloud2", "texCloud3",    "texCloud4",      "texCloud5",    "SceneSelect", "SceneAsk",
    "ScenePlay", "SceneRecords", "SceneEnterName", "SceneSettings"};

}  // namespace brumvik
