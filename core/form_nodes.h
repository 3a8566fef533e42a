// The named nodes of the scene that the game addresses directly, by kind, and the pictures the
// game puts on sprites itself. Each becomes a field of TForm1 and is bound by name when the
// window is created. The numbered families Rock1..3, Domiki1..6 and Life1..3 are found by name
// under their groups instead.
#pragma once

namespace brumvik {

// clang-format off
#define FORM1_GROUPS(X)                                                                        \
  X(Camera) X(BKGround)                                                                        \
  X(SceneTalmoren)                                                                             \
  X(SceneClouds) X(CloudCube1) X(CloudCube2) X(CloudCube3) X(CloudCube4)                       \
  X(SceneTitle) X(TitleBack) X(TitleFront) X(MenuDummy) X(MenuBarDummy) X(MenuItemsDummy)      \
  X(SceneSelect) X(SelBackDummy) X(SelFrontDummy) X(ChooseDummy)                               \
  X(ScenePlay) X(PlayGrassDummy) X(PlayBackDummy) X(FinishDummy) X(BonusDummy)                 \
  X(PlayRockDummy) X(PlayCarDummy) X(CarBodyDummy) X(RearWheelDummy) X(ForwWheelDummy)         \
  X(PlayForegroundDummy) X(DistanceDummy) X(DistFonDummy) X(DistCarDummy) X(PlayHUDDummy)      \
  X(CollisionDummy) X(PauseDummy) X(PauseBarDummy) X(PauseMenuDummy)                           \
  X(SceneRecords) X(RecordsBack) X(RecordsForeground)                                          \
  X(SceneEnterName) X(NameSelDummy) X(NameOtherDummy)                                          \
  X(SceneAsk) X(AskBarDummy) X(AskMenuDummy)                                                  \
  X(SceneSettings) X(SetBarDummy) X(SetRowsDummy)

// Each name here does three jobs. X(Fennok) declares the field Fennok as a platform::Sprite
// pointer in TForm1, gives Bind the text "Fennok" to search for, and passes that field's address
// to be filled. A name must therefore match its scene node letter for letter, occur once in the
// whole tree, and differ from the names in the other lists, since they all become members of one
// class. Adding a name without adding its node makes TForm1::Create fail. Every line but the last
// must end in a backslash, and a // comment inside the list would swallow the lines after it.
#define FORM1_SPRITES(X)                                                                       \
  X(Fennok) X(Glimstad)                                                                        \
  X(Cloud1) X(Cloud2) X(Cloud3) X(Cloud4)                                                      \
  X(House2) X(House1) X(Flower) X(GameTitle) X(Start) X(Guide) X(MenuBar) X(SettingsGear)      \
  X(MenuPlay) X(MenuRecords) X(MenuExit)                                                       \
  X(SelSlot1) X(SelSlot2) X(SelGreen) X(SelOrange) X(ChooseTitle)                              \
  X(Grass) X(Road1) X(Road2) X(Finish) X(CarBody) X(RearWheel) X(ForwWheel)                    \
  X(Distance) X(DistCar) X(AnyKey) X(LevelPassed)                                              \
  X(Coll1) X(Coll2) X(Coll3) X(Coll4) X(Coll5) X(Coll6) X(Coll41) X(Coll51) X(Coll61)          \
  X(PauseTitle) X(PauseBar) X(PausePlay) X(PauseExit)                                          \
  X(TouchBrake) X(TouchFaster) X(TouchPause)                                                   \
  X(RecordsTitle)                                                                              \
  X(LetterSel) X(Alphabet) X(NewRecord)                                                        \
  X(ChooseAsk) X(AskBar) X(AskWR) X(AskWOR)                                                   \
  X(SetBar)

// These names expand as the sprites do, but into platform::Text pointers, and a node of another
// kind under a listed name stops the binding with an error. Nothing links a label to its value:
// SetMusic and SetMusicValue are two separate nodes, so a new row built that way needs both names
// here and both nodes in the scene. ApplyLanguage replaces pictures on sprites and in the material
// fields only, so it leaves the wording of these texts as it is. The order decides just the order
// of the fields and which bad name is reported first.
#define FORM1_TEXTS(X)                                                                         \
  X(Version) X(LevelNum) X(HudScore) X(RecordNames) X(RecordNewName) X(RecordScores)          \
  X(EnteredName) X(RecordsWorld)                                                               \
  X(SetTitle) X(SetMusic) X(SetMusicValue) X(SetEffects) X(SetEffectsValue)                    \
  X(SetJump) X(SetJumpValue) X(SetFaster) X(SetFasterValue) X(SetBrake) X(SetBrakeValue)       \
  X(SetPause) X(SetPauseValue) X(SetDefaults) X(SetFullscreen) X(SetFullscreenValue)           \
  X(SetLanguage) X(SetLanguageValue) X(SetWorld) X(SetWorldValue) X(SetBack) X(SetLeft)       \
  X(SetRight) X(SetLine)

// The pictures the game chooses for sprites as it goes (the rest come with their sprite from
// the description); each field is named as its material.
#define FORM1_MATERIALS(X)                                                                     \
  X(bk) X(talmoren)                                                                            \
  X(texCloud1) X(texCloud2) X(texCloud3) X(texCloud4) X(texCloud5)                             \
  X(selBar) X(selNone) X(selCarGreen) X(selCarOrange)                                          \
  X(texGreenBody) X(texGreenRear) X(texGreenForw)                                              \
  X(texOrangeBody) X(texOrangeRear) X(texOrangeForw)                                           \
  X(texHouse1) X(texHouse2) X(texHouse3) X(texHouse4)                                          \
  X(texHouse5) X(texHouse6) X(texHouse7) X(texHouse8)                                          \
  X(texFlower1) X(texFlower2) X(texMan) X(texDerevo)                                           \
  X(texBonus1) X(texBonus2) X(texBonus3) X(plus50)                                             \
  X(texOY) X(texTheEnd) X(texOYTouch) X(texGuide) X(texGuideTouch)
// clang-format on

}  // namespace brumvik
