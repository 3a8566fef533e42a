// The settings panel: one row per setting, chosen by the arrows or a pointer; Left and Right (or
// the "<" and ">" a pointer touches) step a value, Enter acts on the row. Every change is saved
// and applied at once.
#include "screens/settings_panel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/constants.h"
#include "core/form.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/font.h"
#include "platform/keys.h"

namespace brumvik {

namespace {

// The panel's words, Russian and English side by side. In the lines, {key} and {control} stand
// for a key's name and a control's row.
enum Word {
  kTitle,
  kMusic,
  kEffects,
  kJump,
  kFaster,
  kBrake,
  kPause,
  kDefaults,
  kFullscreen,
  kLanguage,
  kWorld,
  kBack,
  kOn,
  kOff,
  kPressKey,
  kNoKey,
  kTakenFrom,
  kRefused,
  kDefaultsBack,
  kWorldOn,
  kWordCount
};
struct Words {
  const char* ru;
  const char* en;
};
constexpr Words kWords[kWordCount] = {
    {"Настройки", "Settings"},
    {"Музыка", "Music"},
    {"Звуки", "Effects"},
    {"Прыжок", "Jump"},
    {"Газ", "Faster"},
    {"Тормоз", "Brake"},
    {"Пауза", "Pause"},
    {"Клавиши по умолчанию", "Default keys"},
    {"Во весь экран", "Start in fullscreen"},
    {"Язык", "Language"},
    {"Мировая таблица", "World table"},
    {"Назад", "Back"},
    {"вкл", "on"},
    {"выкл", "off"},
    {"нажмите клавишу...", "press a key..."},
    {"нет", "none"},
    {"{key} снята с «{control}»", "{key} was taken from {control}"},
    {"{key} назначить нельзя", "{key} cannot be taken"},
    {"Клавиши как в начале", "The keys are back to the defaults"},
    {"Рекорды уйдут в мировую таблицу", "Records will go to the world table"},
};

std::string Say(Word word) {
  return PlayerSettings.language == Language::kRussian ? kWords[word].ru : kWords[word].en;
}

std::string Fill(std::string line, std::string_view hole, std::string_view with) {
  if (const size_t at = line.find(hole); at != std::string::npos)
    line.replace(at, hole.size(), with);
  return line;
}

// The rows in the panel's order; a control's rows follow Control's order.
enum Row {
  kRowMusic,
  kRowEffects,
  kRowJump,
  kRowFaster,
  kRowBrake,
  kRowPause,
  kRowDefaults,
  kRowFullscreen,
  kRowLanguage,
  kRowWorld,
  kRowBack,
  kRowCount
};
struct RowNodes {
  Word label;
  platform::Text* TForm1::*name;
  platform::Text* TForm1::*value;  // nullptr: the row has none
};
constexpr RowNodes kRows[kRowCount] = {
    {kMusic, &TForm1::SetMusic, &TForm1::SetMusicValue},
    {kEffects, &TForm1::SetEffects, &TForm1::SetEffectsValue},
    {kJump, &TForm1::SetJump, &TForm1::SetJumpValue},
    {kFaster, &TForm1::SetFaster, &TForm1::SetFasterValue},
    {kBrake, &TForm1::SetBrake, &TForm1::SetBrakeValue},
    {kPause, &TForm1::SetPause, &TForm1::SetPauseValue},
    {kDefaults, &TForm1::SetDefaults, nullptr},
    {kFullscreen, &TForm1::SetFullscreen, &TForm1::SetFullscreenValue},
    {kLanguage, &TForm1::SetLanguage, &TForm1::SetLanguageValue},
    {kWorld, &TForm1::SetWorld, &TForm1::SetWorldValue},
    {kBack, &TForm1::SetBack, nullptr},
};

// The browser's page decides fullscreen itself: the row is only the desktop's (its scripted
// runs are in tests/e2e/desktop/).
#ifdef __EMSCRIPTEN__
constexpr bool kFullscreenShown = false;
#else
constexpr bool kFullscreenShown = true;
#endif

bool Shown(int row) { return row != kRowFullscreen || kFullscreenShown; }
bool Steps(int row) {
  return row == kRowMusic || row == kRowEffects || row == kRowFullscreen || row == kRowLanguage ||
         row == kRowWorld;
}
bool IsControlRow(int row) { return row >= kRowJump && row <= kRowPause; }
Control ControlOfRow(int row) { return static_cast<Control>(row - kRowJump); }

// Where everything stands, from the window's size: one line for the title, one per row, one for
// the panel's message, each rowH high. A hidden row keeps its place, so every row stands where
// it stands on every system and a script clicks the same rows on all of them.
struct Geometry {
  double cx, width, rowH, labelX, valueX, arrowDX, arrowHalf;
  // The words fill most of a row's height.
  float WordScale() const { return real(rowH * 0.7 / Form1->WinFont.line_height()); }
  // A value's room: up to the bar's round end on the right, as far again on the left.
  double ValueRoom() const { return 2 * (RightEnd() - valueX); }
  // A name's room: up to the "<" of a value, or the bar's round end where the row has none.
  double NameRoom(bool with_value) const {
    return (with_value ? valueX - arrowDX - arrowHalf : RightEnd()) - labelX;
  }
  double RightEnd() const { return cx + width / 2 - rowH * 0.6; }
  double RowY(int row) const { return rowH * (2.0 + row); }
};

Geometry Measure() {
  const auto [W, H, D] = LayoutNow();
  Geometry g;
  g.rowH = H / (static_cast<int>(kRowCount) + 3.5);
  g.cx = W / 2.0;
  g.width = std::min(W * 0.92, D * 7.5);
  g.labelX = g.cx - g.width / 2 + g.rowH * 0.8;  // clear of the bar's round end
  g.valueX = g.cx + g.width * 0.24;
  g.arrowDX = g.width * 0.18;
  g.arrowHalf = g.width * 0.05;
  return g;
}

// Whatever the keys were when the choosing began, for Esc to bring back.
std::array<std::array<int, kKeysPerControl>, kControlCount> keys_before_choosing;

std::string KeysText(int row) {
  const TSettingsPanel& p = Game.SettingsPanel;
  if (p.Choosing && Game.SettingsPanel.Row == row) {
    if (p.ChosenKeys[0] == 0) return Say(kPressKey);
    return platform::NameOfVirtualKey(p.ChosenKeys[0]) + ", ...";
  }
  std::string text;
  for (const int key : PlayerSettings.keys[row - kRowJump]) {
    if (key == 0) continue;
    if (!text.empty()) text += ", ";
    text += platform::NameOfVirtualKey(key);
  }
  return text.empty() ? Say(kNoKey) : text;
}

std::string ValueText(int row) {
  const Settings& s = PlayerSettings;
  switch (row) {
    case kRowMusic:
      return std::to_string(s.music) + " %";
    case kRowEffects:
      return std::to_string(s.effects) + " %";
    case kRowFullscreen:
      return Say(s.fullscreen ? kOn : kOff);
    case kRowWorld:
      return Say(s.world_table ? kOn : kOff);
    case kRowLanguage:
      return s.language == Language::kRussian ? "Русский" : "English";
    default:
      return KeysText(row);
  }
}

// A word at the row's size, smaller where it would run past its room (a long name on a small
// window, "press a key..." in Russian, two long key names).
void Fit(platform::Text* word, std::string text, double room, const Geometry& g) {
  word->text = std::move(text);
  word->scale_x = word->scale_y = g.WordScale();
  std::vector<platform::GlyphQuad> glyphs;
  platform::LayoutText(Form1->WinFont, *word, &glyphs);
  if (glyphs.empty()) return;
  const double width = glyphs.back().x + glyphs.back().width - glyphs.front().x;
  if (width > room) word->scale_x = word->scale_y = real(word->scale_x * room / width);
}

// The settings the panel last showed: a change made elsewhere (a script) is shown at the next
// frame.
Settings ShownSettings;

// The words and the values as they are now, and the bar and the arrows on the chosen row.
void ShowPanel() {
  ShownSettings = PlayerSettings;
  TForm1& f = *Form1;
  const Geometry g = Measure();
  const int chosen = Game.SettingsPanel.Row;
  f.SetTitle->text = Say(kTitle);
  for (int r = 0; r < kRowCount; ++r) {
    Fit(f.*kRows[r].name, Say(kRows[r].label), g.NameRoom(kRows[r].value != nullptr), g);
    if (kRows[r].value) Fit(f.*kRows[r].value, ValueText(r), g.ValueRoom(), g);
  }
  f.SetBar->position = {real(g.cx), real(g.RowY(chosen))};
  const bool arrows = Steps(chosen);
  f.SetLeft->visible = f.SetRight->visible = arrows;
  f.SetLeft->position = {real(g.valueX - g.arrowDX), real(g.RowY(chosen))};
  f.SetRight->position = {real(g.valueX + g.arrowDX), real(g.RowY(chosen))};
}

void ShowLine(std::string line) {
  const Geometry g = Measure();
  Fit(Form1->SetLine, std::move(line), g.width, g);
}

void Keep() {
  (void)SavePlayerSettings();  // a failure is told once a run; the game plays on with them
  Form1->ApplySettings();
}

void Close() {
  Game.SettingsPanel.Choosing = false;
  ReturnToTitle();
  Form1->SoundPlay("enter");
}

void Move(int direction) {
  TSettingsPanel& p = Game.SettingsPanel;
  do p.Row = (p.Row + direction + kRowCount) % kRowCount;
  while (!Shown(p.Row));
  Form1->SoundPlay("beep");
}

// A step of the row's value: a volume by ten, a switch either way.
void Change(int direction) {
  Settings& s = PlayerSettings;
  switch (Game.SettingsPanel.Row) {
    case kRowMusic:
    case kRowEffects: {
      int& volume = Game.SettingsPanel.Row == kRowMusic ? s.music : s.effects;
      const int stepped = std::clamp(volume + 10 * direction, 0, 100);
      if (stepped == volume) return;
      volume = stepped;
      Keep();
      // The music is heard at its new level as it goes on; an effect is played to be heard.
      if (Game.SettingsPanel.Row == kRowEffects) Form1->SoundPlay("beep");
      return;
    }
    case kRowFullscreen:
      s.fullscreen = !s.fullscreen;
      break;
    case kRowLanguage:
      s.language = s.language == Language::kRussian ? Language::kEnglish : Language::kRussian;
      ShowLine(std::string());  // a line in the other language would stay behind
      break;
    case kRowWorld:
      // Turning it on says what it does: the records' replays and names leave the machine.
      s.world_table = !s.world_table;
      ShowLine(s.world_table ? Say(kWorldOn) : std::string());
      break;
    default:
      return;
  }
  Keep();
  Form1->SoundPlay("beep");
}

void Act() {
  TSettingsPanel& p = Game.SettingsPanel;
  const int row = p.Row;
  if (IsControlRow(row)) {
    keys_before_choosing = PlayerSettings.keys;
    p.Choosing = true;
    p.ChosenKeys[0] = p.ChosenKeys[1] = 0;
    ShowLine(std::string());
  } else if (row == kRowDefaults) {
    PlayerSettings.ResetKeys();
    Keep();
    ShowLine(Say(kDefaultsBack));
  } else if (row == kRowFullscreen || row == kRowLanguage || row == kRowWorld) {
    Change(1);
    return;
  } else if (row == kRowBack) {
    Close();
    return;
  } else {
    return;  // a volume steps by Left and Right only
  }
  Form1->SoundPlay("enter");
}

// A key while the chosen control waits for its keys: Enter ends the choosing, Esc brings the
// keys back as they were; any other key becomes one of the control's, up to two.
void ChooseKey(int key) {
  TSettingsPanel& p = Game.SettingsPanel;
  if (key == platform::vk::kReturn) {
    p.Choosing = false;
    return;
  }
  if (key == VK_ESCAPE) {
    p.Choosing = false;
    PlayerSettings.keys = keys_before_choosing;
    Keep();
    ShowLine(std::string());
    return;
  }
  const std::string name = platform::NameOfVirtualKey(key);
  if (!IsKeyTakeable(key)) {
    ShowLine(Fill(Say(kRefused), "{key}", name));
    Form1->SoundPlay("beep");
    return;
  }
  if (key == p.ChosenKeys[0]) return;
  std::vector<int> keys = {key};
  if (p.ChosenKeys[0] != 0) keys.insert(keys.begin(), p.ChosenKeys[0]);
  const Control control = ControlOfRow(p.Row);
  const Settings before = PlayerSettings;
  const platform::Result<std::vector<Control>> lost = PlayerSettings.SetKeys(control, keys);
  if (!lost) return;  // refused above already; a key twice is caught above too
  std::string line;
  for (const Control other : *lost) {
    for (const int taken : keys) {
      if (!before.IsKeyOf(other, taken)) continue;
      if (!line.empty()) line += "; ";
      line += Fill(Fill(Say(kTakenFrom), "{key}", platform::NameOfVirtualKey(taken)), "{control}",
                   Say(kRows[kRowJump + static_cast<int>(other)].label));
    }
  }
  ShowLine(line);
  Keep();
  p.ChosenKeys[keys.size() - 1] = key;
  if (keys.size() == kKeysPerControl) p.Choosing = false;
  Form1->SoundPlay("beep");
}

}  // namespace

void OpenSettings() {
  Game.SetScene(Form1->SceneSettings);
  Form1->SoundPlay("enter");
}

void EnterSettings() {
  TForm1& f = *Form1;
  TSettingsPanel& p = Game.SettingsPanel;
  p = TSettingsPanel{};
  f.SceneClouds->visible = true;  // the title's sky goes on behind the panel

  const Geometry g = Measure();
  const float scale = g.WordScale();
  const auto place = [&](platform::Text& text, double x, double y, float grow = 1) {
    text.position = {real(x), real(y)};
    text.scale_x = text.scale_y = scale * grow;
  };
  place(*f.SetTitle, g.cx, g.rowH * 0.9, 1.4f);
  for (int r = 0; r < kRowCount; ++r) {
    platform::Text& name = *(f.*kRows[r].name);
    name.visible = Shown(r);
    place(name, g.labelX, g.RowY(r));
    if (!kRows[r].value) continue;
    platform::Text& value = *(f.*kRows[r].value);
    value.visible = Shown(r);
    place(value, g.valueX, g.RowY(r));
  }
  place(*f.SetLeft, 0, 0);
  place(*f.SetRight, 0, 0);
  place(*f.SetLine, g.cx, g.rowH * (2.2 + static_cast<int>(kRowCount)));
  f.SetLine->text.clear();
  f.SetBar->width = real(g.width * 1.08);  // the picture's glow takes its ends
  f.SetBar->height = real(g.rowH * 1.1);
  ShowPanel();
}

void SettingsKeyDown(int Key) {
  TSettingsPanel& p = Game.SettingsPanel;
  if (p.Choosing) {
    ChooseKey(Key);
  } else {
    // Enter on a "<" or ">" a pointer chose steps the value as the arrow keys do.
    const int side = std::exchange(p.PointerSide, 0);
    switch (Key) {
      case VK_UP:
        Move(-1);
        break;
      case VK_DOWN:
        Move(1);
        break;
      case VK_LEFT:
        Change(-1);
        break;
      case VK_RIGHT:
        Change(1);
        break;
      case platform::vk::kReturn:
      case VK_SPACE:
        if (side != 0)
          Change(side);
        else
          Act();
        break;
      case VK_ESCAPE:
        Close();
        return;
      default:
        break;
    }
  }
  if (Game.GameMode == _gmSettings) ShowPanel();
}

int SettingsTarget(platform::Vec2 at) {
  const Geometry g = Measure();
  for (int r = 0; r < kRowCount; ++r) {
    if (!Shown(r) || std::abs(at.y - g.RowY(r)) > g.rowH / 2) continue;
    if (Steps(r)) {
      for (const int side : {-1, 1})
        if (std::abs(at.x - (g.valueX + side * g.arrowDX)) <= g.arrowHalf)
          return r * 3 + (side < 0 ? 1 : 2);
    }
    return std::abs(at.x - g.cx) <= g.width / 2 ? r * 3 : -1;
  }
  return -1;
}

void SettingsChoose(int target) {
  TSettingsPanel& p = Game.SettingsPanel;
  if (p.Choosing) return;  // the row waits for its keys
  p.PointerSide = target % 3 == 0 ? 0 : (target % 3 == 1 ? -1 : 1);
  if (target / 3 == p.Row) return;
  p.Row = target / 3;
  ShowPanel();
  Form1->SoundPlay("beep");
}

void ProceedSettings() {
  if (!(PlayerSettings == ShownSettings)) ShowPanel();
}

}  // namespace brumvik
