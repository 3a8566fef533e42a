// The table of the nine best scores and the records screen with its three columns.
#include "screens/records.h"

#include <cstdio>
#include <string>

#include "game/form.h"
#include "game/key_lock.h"
#include "game/my_game.h"
#include "platform/store.h"

namespace {
constexpr const char* kLineEnd = "\n\r";  // line feed, then carriage return
}  // namespace

std::string RecordsStorePath;

namespace {

const platform::StoreKey kKey = {"HKEY_CURRENT_USER", "Software", "Brumvik"};

void Tell(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "Brumvik!: %s\n", message.c_str());
}

std::string StorePath() {
  return RecordsStorePath.empty() ? platform::Store::DefaultPath() : RecordsStorePath;
}

}  // namespace

// Stored values replace the defaults; missing ones are stored from the defaults, all in one
// save. An unreadable value keeps its default here and stays in the file until the next save.
void TRecordsObject::LoadRecordsTable() {
  platform::Store store(StorePath());
  Tell(store.warning());
  bool missing = false;
  const auto score = [&](const std::string& name, int* value) {
    if (store.ValueExists(kKey, name)) {
      int32_t stored;
      if (store.ReadInt(kKey, name, &stored)) *value = stored;
    } else {
      store.WriteInt(kKey, name, *value);
      missing = true;
    }
  };
  const auto text = [&](const std::string& name, std::string* value) {
    if (store.ValueExists(kKey, name)) {
      store.ReadString(kKey, name, value);
    } else {
      store.WriteString(kKey, name, *value);
      missing = true;
    }
  };
  store.CreateKey(kKey);
  for (int i = 0; i < 9; ++i) {
    score("Score" + std::to_string(i), &RecordsTable[i].Score);
    text("Name" + std::to_string(i), &RecordsTable[i].Name);
  }
  text("NameEntered", &Game.EnterNameObject.Name);
  std::string error;
  if (missing && !store.Save(&error)) Tell(error + "; the game plays on without saving");
}

void TRecordsObject::SaveRecordsTable() {
  platform::Store store(StorePath());
  Tell(store.warning());
  for (int i = 0; i < 9; ++i) {
    store.WriteInt(kKey, "Score" + std::to_string(i), RecordsTable[i].Score);
    store.WriteString(kKey, "Name" + std::to_string(i), RecordsTable[i].Name);
  }
  store.WriteString(kKey, "NameEntered", Game.EnterNameObject.Name);
  std::string error;
  if (!store.Save(&error)) Tell(error + "; the game plays on without saving");
}

bool TRecordsObject::isNewRecord(int Score) const { return Score > RecordsTable[8].Score; }

void TRecordsObject::InsertNewRecord(int Score, const std::string& Name) {
  if (RecordsTable[8].Score >= Score) return;
  int i = 8;
  while (i >= 0 && RecordsTable[i].Score <= Score) {
    if (i < 8) RecordsTable[i + 1] = RecordsTable[i];
    --i;
  }
  ++i;
  RecordsTable[i] = {Name, Score};
  LastRecordIndex = i;
  SetText();
  SaveRecordsTable();
}

void TRecordsObject::SetText() {
  std::string& names = Form1->RecordNames->text;
  std::string& highlighted = Form1->RecordNewName->text;
  std::string& scores = Form1->RecordScores->text;
  names.clear();
  highlighted.clear();
  scores.clear();
  for (int i = 0; i < 9; ++i) {
    std::string& own = i == LastRecordIndex ? highlighted : names;
    std::string& blank = i == LastRecordIndex ? names : highlighted;
    own += RecordsTable[i].Name;
    own += kLineEnd;
    blank += kLineEnd;
    scores += std::to_string(RecordsTable[i].Score);
    scores += kLineEnd;
  }
}

void EnterRecords() {
  TForm1& f = *Form1;
  const int W = f.GLSceneViewer1.Width;
  const auto real = [](double v) { return static_cast<float>(v); };
  Game.GameModeTimer = 0;
  Game.RecordsObject.SetText();
  platform::Sprite& title = *f.RecordsTitle;
  title.width = real(DivTen * 5.0);
  title.height = real(title.width / 4.0);
  title.position = {real(W / 2), real(title.height / 2.0 + 20)};
  f.RecordNames->position.x = real(W / 2.0 - 300);
  f.RecordScores->position.x = real(W / 2.0 + 300);
  f.RecordNames->position.y = real(title.position.y + title.height - 20.0);
  f.RecordNewName->position = f.RecordNames->position;
  f.RecordScores->position.y = f.RecordNames->position.y;
}

void RecordsKeyPress(char16_t) {
  // Any character returns to the title, whose keys then wait for a release or 0.2 s.
  Form1->SoundPlay("enter");
  Game.SetScene(Form1->SceneTitle);
  LockKeys(Game.TitleObject.KeyPressed, Game.TitleObject.KeyTimer, 0.2f);
}
