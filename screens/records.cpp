// The table of the nine best scores and the records screen with its three columns.
#include "screens/records.h"

#include <set>
#include <string>

#include "game/form.h"
#include "game/key_lock.h"
#include "game/my_game.h"
#include "platform/status.h"
#include "platform/store.h"

namespace {
constexpr const char* kLineEnd = "\n\r";  // line feed, then carriage return
}  // namespace

std::string RecordsStorePath;

namespace {

const platform::StoreKey kKey = {"HKEY_CURRENT_USER", "Software", "Brumvik"};

// The problems this run has told the player. Loading and every save open the store again and
// meet the same unreadable file or missing folder each time; the player hears of each once.
std::set<std::string> Told;

// Tells `problem` once a run, with what the game does about it after it.
void Tell(const std::string& problem, const std::string& then = "") {
  if (problem.empty() || !Told.insert(problem).second) return;
  platform::Report(problem + then);
}

constexpr const char* kPlaysOn = "; the game plays on without saving";

std::string StorePath() {
  return RecordsStorePath.empty() ? platform::Store::DefaultPath() : RecordsStorePath;
}

// A value the store refuses would silently stay as the file had it: say so.
void Put(const platform::Status& written) {
  Tell(written.message(), "; the file keeps what it had there");
}

void Save(platform::Store& store) {
  // A file that could not be read refuses every save with its opening warning, already told.
  Tell(store.Save().message(), kPlaysOn);
}

}  // namespace

// Stored values replace the defaults; missing ones are stored from the defaults, all in one
// save. An unreadable value keeps its default here and stays in the file until the next save.
// Loading starts the run: what went wrong in an earlier one is told again.
void TRecordsObject::LoadRecordsTable() {
  Told.clear();
  platform::Store store(StorePath());
  Tell(store.warning());
  bool missing = false;
  const auto score = [&](const std::string& name, int* value) {
    if (store.ValueExists(kKey, name)) {
      int32_t stored;
      if (store.ReadInt(kKey, name, &stored)) *value = stored;
    } else {
      Put(store.WriteInt(kKey, name, *value));
      missing = true;
    }
  };
  const auto text = [&](const std::string& name, std::string* value) {
    if (store.ValueExists(kKey, name)) {
      store.ReadString(kKey, name, value);
    } else {
      Put(store.WriteString(kKey, name, *value));
      missing = true;
    }
  };
  for (int i = 0; i < 9; ++i) {
    score("Score" + std::to_string(i), &RecordsTable[i].Score);
    text("Name" + std::to_string(i), &RecordsTable[i].Name);
  }
  text("NameEntered", &Game.EnterNameObject.Name);
  if (missing) Save(store);
}

void TRecordsObject::SaveRecordsTable() {
  platform::Store store(StorePath());
  Tell(store.warning());
  for (int i = 0; i < 9; ++i) {
    Put(store.WriteInt(kKey, "Score" + std::to_string(i), RecordsTable[i].Score));
    Put(store.WriteString(kKey, "Name" + std::to_string(i), RecordsTable[i].Name));
  }
  Put(store.WriteString(kKey, "NameEntered", Game.EnterNameObject.Name));
  Save(store);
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
