// The table of the nine best scores and the records screen with its three columns.
#include "screens/records.h"

#include <string>

#include "game/form.h"
#include "game/key_lock.h"
#include "game/my_game.h"

namespace {
constexpr const char* kLineEnd = "\n\r";  // line feed, then carriage return
}  // namespace

// The stored table arrives with the high-score store; until then the defaults stand.
void TRecordsObject::LoadRecordsTable() {}

void TRecordsObject::SaveRecordsTable() {}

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
