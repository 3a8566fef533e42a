// Switching screens.
#include "game/form.h"
#include "game/my_game.h"

void TMyGame::SetScene(platform::Group* Sc) {
  for (platform::Group* root :
       {Form1->SceneTalmoren, Form1->SceneClouds, Form1->SceneTitle, Form1->SceneSelect,
        Form1->ScenePlay, Form1->SceneRecords, Form1->SceneEnterName, Form1->SceneAsk}) {
    root->visible = false;
  }
  Sc->visible = true;

  const std::string& name = Sc->name();
  if (name == "SceneAsk") {
    GameMode = _gmAsk;
    WithRocks = true;
  } else if (name == "SceneTalmoren") {
    GameMode = _gmTalmoren;
    GameModeTimer = 2.0f;
    GameModeState = 0;
  } else if (name == "SceneTitle") {
    GameMode = _gmTitle;
    GameModeTimer = 0;
    Form1->SceneClouds->visible = true;
    TitleObject.KeyPressed = false;
    TitleObject.KeyTimer = 0;
    Form1->MusicPlay("menu");
  } else if (name == "SceneSelect") {
    GameMode = _gmSelect;
    GameModeTimer = 0;
    SelectObject.KeyPressed = true;
    SelectObject.KeyTimer = 0.5f;
    Form1->MusicPlay("select");
  } else if (name == "ScenePlay") {
    GameMode = _gmPlay;
    GameModeTimer = 0;
    PlayMode = _pmAppear;
    Form1->SceneClouds->visible = true;
    Form1->MusicPlay("game");
  } else if (name == "SceneRecords") {
    GameMode = _gmRecords;
    GameModeTimer = 0;
    Form1->MusicPlay("records");
  } else if (name == "SceneEnterName") {
    GameMode = _gmEnterName;
    GameModeTimer = 0;
    Form1->MusicPlay("enternameMusic");
  }
}
