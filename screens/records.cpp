// The table of the nine best scores and the records screen with its three columns.
#include "screens/records.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/form.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "core/submissions.h"
#include "platform/font.h"
#include "platform/status.h"
#include "platform/store.h"

namespace brumvik {

namespace {
constexpr const char* kLineEnd = "\n\r";  // line feed, then carriage return
// The names' left edge and the scores' right edge stand this far either side of the centre.
constexpr double kColumnHalfSpread = 300;
// Room kept free between a name and the widest score, so the two never touch.
constexpr float kColumnGap = 20;
}  // namespace

std::string RecordsStorePath;

std::string RecordsFile() {
  return RecordsStorePath.empty() ? platform::Store::DefaultPath() : RecordsStorePath;
}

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
  platform::Store store(RecordsFile());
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
  platform::Store store(RecordsFile());
  Tell(store.warning());
  for (int i = 0; i < 9; ++i) {
    Put(store.WriteInt(kKey, "Score" + std::to_string(i), RecordsTable[i].Score));
    Put(store.WriteString(kKey, "Name" + std::to_string(i), RecordsTable[i].Name));
  }
  Put(store.WriteString(kKey, "NameEntered", Game.EnterNameObject.Name));
  Save(store);
}

platform::Status PresetRecords(const std::vector<std::pair<int, TRecordItem>>& places) {
  platform::Store store(RecordsFile());
  for (const auto& [place, record] : places) {
    const std::string n = std::to_string(place);
    if (platform::Status put = store.WriteInt(kKey, "Score" + n, record.Score); !put) return put;
    if (platform::Status put = store.WriteString(kKey, "Name" + n, record.Name); !put) return put;
  }
  return store.Save();
}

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

// A name wider than its column (the table holds names of up to 32 characters from its file) is
// cut to end before the widest score with an ellipsis; one that fits is left as it is.
void TRecordsObject::SetText() {
  const TForm1& f = *Form1;
  std::string& names = f.RecordNames->text;
  std::string& highlighted = f.RecordNewName->text;
  std::string& scores = f.RecordScores->text;
  names.clear();
  highlighted.clear();
  scores.clear();
  // Before the font is made nothing can be measured; the screen is never shown then.
  const platform::Font& font = f.WinFont;
  const bool measured = font.Loaded();
  float widest_score = 0;
  for (int i = 0; i < 9 && measured; ++i) {
    const float width = platform::LineWidth(font, std::to_string(RecordsTable[i].Score));
    widest_score = std::max(widest_score, width * f.RecordScores->scale_x);
  }
  const float room = static_cast<float>(2 * kColumnHalfSpread) - widest_score - kColumnGap;
  for (int i = 0; i < 9; ++i) {
    const bool own_line = i == LastRecordIndex;
    const platform::Text& column = own_line ? *f.RecordNewName : *f.RecordNames;
    std::string& own = own_line ? highlighted : names;
    std::string& blank = own_line ? names : highlighted;
    own += measured ? platform::FitLine(font, RecordsTable[i].Name, room, column.scale_x)
                    : RecordsTable[i].Name;
    own += kLineEnd;
    blank += kLineEnd;
    scores += std::to_string(RecordsTable[i].Score);
    scores += kLineEnd;
  }
}

namespace {
// What the world line was made from, so that a frame makes it again only when that changed.
struct WorldShown {
  const Submissions* queue = nullptr;
  uint64_t revision = 0;
  bool on = false;
  Language language = Language::kRussian;
  bool operator==(const WorldShown&) const = default;
};
WorldShown world_shown;
}  // namespace

void EnterRecords() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  Game.GameModeTimer = 0;
  Game.RecordsObject.SetText();
  platform::Sprite& title = *f.RecordsTitle;
  SizeByWidth(title, D * 5.0, 4.0);
  title.position = {real(W / 2), real(title.height / 2.0 + 20)};
  f.RecordNames->position.x = real(W / 2.0 - kColumnHalfSpread);
  f.RecordScores->position.x = real(W / 2.0 + kColumnHalfSpread);
  f.RecordNames->position.y = real(title.position.y + title.height - 20.0);
  f.RecordNewName->position = f.RecordNames->position;
  f.RecordScores->position.y = f.RecordNames->position.y;
  // Between the title and the table, small enough to fit the room there on any window (the
  // table may run past a small window's bottom).
  platform::Text& world = *f.RecordsWorld;
  const double title_bottom = title.position.y + title.height / 2.0;
  const double gap = f.RecordNames->position.y - title_bottom;
  const double line = std::max(1, f.WinFont.line_height());
  world.scale_x = world.scale_y = real(std::clamp(gap * 0.8 / line, 0.3, 0.6));
  world.position = {real(W / 2.0), real(title_bottom + (gap - line * world.scale_y) / 2.0)};
  world_shown = {};
  ProceedRecords();
}

void ProceedRecords() {
  const WorldShown now = {WorldTable, WorldTable ? WorldTable->revision() : 0,
                          PlayerSettings.world_table, PlayerSettings.language};
  if (now == world_shown) return;
  world_shown = now;
  // Quiet while it is on its way (the player need not wait for it), a place once the server
  // has played the replay, or why it refused it.
  platform::Text& world = *Form1->RecordsWorld;
  world.text = WorldTable
                   ? WorldLineText(WorldTable->Line(PlayerSettings), PlayerSettings.language)
                   : std::string();
  // A long reason from the server ends in an ellipsis within the window.
  if (const platform::Font& font = Form1->WinFont; font.Loaded())
    world.text = platform::FitLine(font, world.text, static_cast<float>(LayoutNow().W * 0.94),
                                   world.scale_x);
}

int RecordsTarget(platform::Vec2) { return 0; }

void RecordsKeyPress(char16_t) {
  // Any character returns to the title, whose keys then wait for a release or 0.2 s.
  Form1->SoundPlay("enter");
  ReturnToTitle();
}

}  // namespace brumvik
