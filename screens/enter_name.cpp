// The name entry: arrows move the frame over the alphabet, Space or Enter acts on its cell.
#include "screens/enter_name.h"

#include <cmath>
#include <vector>

#include "core/constants.h"
#include "core/form.h"
#include "core/key_lock.h"
#include "core/layout.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/font.h"

namespace brumvik {

namespace {

// The capitals, in the grid's cells from the first, then the small letters in the same order.
// The English alphabet leaves the cells between Z and ← empty.
constexpr const char* kAlphabet =
    "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
constexpr const char* kEnglishAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kDelete = 33, kDone = 34;
constexpr size_t kMaxLetters = 10;

// The byte offsets of the characters of UTF-8 text, and its end.
std::vector<size_t> CharStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    platform::NextChar(text, &i);
  }
  starts.push_back(text.size());
  return starts;
}

// Character n of UTF-8 text.
std::string CharAt(const std::string& text, size_t n) {
  const std::vector<size_t> at = CharStarts(text);
  return text.substr(at[n], at[n + 1] - at[n]);
}

// The capitals of the alphabet the screen shows: the cells before them hold letters.
size_t Capitals() { return (CharStarts(Game.EnterNameObject.AlphabetString).size() - 1) / 2; }

// Whether the cell holds nothing (the English grid's between Z and ←).
bool EmptyCell(int n) { return n < kDelete && static_cast<size_t>(n) >= Capitals(); }

}  // namespace

void TEnterNameObject::Init() {
  AlphabetString = PlayerSettings.language == Language::kEnglish ? kEnglishAlphabet : kAlphabet;
  SelectX = 7;
  SelectY = 3;
  LockKeys(KeyPressed, KeyTimer, 0.2f);
  Name.clear();
  SetCursorPos();
}

void TEnterNameObject::Proceed(float DelTime) { RunDownKeyLock(KeyPressed, KeyTimer, DelTime); }

void TEnterNameObject::PutLetter() {
  const int n = SelectY * 9 + SelectX;
  const size_t letters = CharStarts(Name).size() - 1;
  if (n == kDelete) {
    if (Name.empty()) {
      Form1->SoundPlay("wrongletter");
    } else {
      Name.erase(CharStarts(Name)[letters - 1]);  // one whole character
      Form1->SoundPlay("deleted");
    }
  } else if (EmptyCell(n)) {
    return;
  } else if (n == kDone) {
    if (Name.empty()) Name = PlayerSettings.language == Language::kEnglish ? "Player" : "Игрок";
    Game.RecordsObject.InsertNewRecord(Game.Score, Name);
    Game.SetScene(Form1->SceneRecords);
    Form1->SoundPlay("nameentered");
  } else if (Name.empty()) {
    Name = CharAt(AlphabetString, static_cast<size_t>(n));
    Form1->SoundPlay("letter");
  } else if (letters >= kMaxLetters) {
    Form1->SoundPlay("wrongletter");
  } else {
    Name += CharAt(AlphabetString, static_cast<size_t>(n) + Capitals());
    Form1->SoundPlay("letter");
  }
  Form1->EnteredName->text = Name;
}

void TEnterNameObject::SetCursorPos() {
  const platform::Sprite& a = *Form1->Alphabet;
  platform::Sprite& sel = *Form1->LetterSel;
  const double AW = a.width, AH = a.height, AX = a.position.x, AY = a.position.y;
  sel.width = static_cast<float>(AW / 8.7);
  sel.height = sel.width;
  const double hg = AH / 512 * 97;  // one row of the grid
  sel.position = {static_cast<float>(AX - AW / 2 + SelectX * AW / 9 + AW / 18),
                  static_cast<float>(AY - 2 * hg + SelectY * hg + hg / 2)};
  // Delete and done are wider cells off the column raster.
  if (SelectY == 3 && SelectX == 6) {
    sel.width = static_cast<float>(sel.width * 0.8);
    sel.position.x = static_cast<float>(AX + AW / 1024 * 290);
  } else if (SelectY == 3 && SelectX == 7) {
    sel.width = static_cast<float>(sel.width * 1.44);
    sel.position.x = static_cast<float>(AX + AW / 1024 * 434);
  }
}

int EnterNameTarget(platform::Vec2 at) {
  const platform::Sprite& a = *Form1->Alphabet;
  if (!a.IsShown()) return -1;
  // The grid the frame is placed on (TEnterNameObject::SetCursorPos).
  const double AW = a.width, AH = a.height, AX = a.position.x, AY = a.position.y;
  const double hg = AH / 512 * 97, frame = AW / 8.7;
  const double row = std::floor((at.y - (AY - 2 * hg)) / hg);
  if (row < 0 || row > 3) return -1;
  if (row == 3) {
    if (std::fabs(at.x - (AX + AW / 1024 * 290)) <= frame * 0.8 / 2) return kDelete;
    if (std::fabs(at.x - (AX + AW / 1024 * 434)) <= frame * 1.44 / 2) return kDone;
  }
  const double column = std::floor((at.x - (AX - AW / 2)) / (AW / 9));
  if (column < 0 || column > 8 || (row == 3 && column > 5)) return -1;
  const int cell = static_cast<int>(row) * 9 + static_cast<int>(column);
  return EmptyCell(cell) ? -1 : cell;
}

void EnterNameChoose(int target) {
  TEnterNameObject& e = Game.EnterNameObject;
  if (target == e.SelectY * 9 + e.SelectX) return;
  e.SelectX = target % 9;
  e.SelectY = target / 9;
  e.SetCursorPos();
  Form1->SoundPlay("beep");
}

void EnterEnterName() {
  TForm1& f = *Form1;
  const auto [W, H, D] = LayoutNow();
  Game.GameModeTimer = 0;
  platform::Sprite &banner = *f.NewRecord, &alphabet = *f.Alphabet;
  banner.position = {real(W / 2.0), real(H / 7.0)};
  banner.height = real(H / 8.0);
  banner.width = real(banner.height * 8.0);
  SizeByWidth(alphabet, banner.width, 2.0);
  alphabet.position = {real(W / 2.0), real(H - alphabet.height / 2.0 - H / 20.0)};
  f.EnteredName->position = {banner.position.x, real(H / 3.2)};
  Game.EnterNameObject.Init();
  Game.EnterNameObject.Name.clear();
  f.EnteredName->text.clear();
}

void EnterNameKeyDown(int Key) {
  TEnterNameObject& e = Game.EnterNameObject;
  if (e.KeyPressed) return;
  int& x = e.SelectX;
  int& y = e.SelectY;
  if (Key != VK_DOWN && Key != VK_UP && Key != VK_LEFT && Key != VK_RIGHT) return;
  // Sideways the frame moves on over empty cells to the next that holds something; up or down
  // onto an empty cell it goes to the nearest in that row that holds something (← below the
  // English grid's empty cells).
  do {
    switch (Key) {
      case VK_DOWN:
        if (++y > 3) y = 0;
        if (y == 3 && x == 8) x = 7;
        break;
      case VK_UP:
        if (--y < 0) y = 3;
        if (y == 3 && x == 8) x = 7;
        break;
      case VK_LEFT:
        if (--x < 0) x = y == 3 ? 7 : 8;
        break;
      default:  // VK_RIGHT
        if (++x > 8) x = 0;
        if (y == 3 && x == 8) x = 0;
        break;
    }
    if ((Key == VK_DOWN || Key == VK_UP) && EmptyCell(y * 9 + x)) {
      for (int d = 1; d < 9 && EmptyCell(y * 9 + x); ++d) {
        if (x - d >= 0 && !EmptyCell(y * 9 + x - d)) {
          x -= d;
        } else if (x + d <= (y == 3 ? 7 : 8) && !EmptyCell(y * 9 + x + d)) {
          x += d;
        }
      }
    }
  } while (EmptyCell(y * 9 + x));
  e.SetCursorPos();
  LockKeys(e.KeyPressed, e.KeyTimer, 0.15f);
  Form1->SoundPlay("beep");
}

void EnterNameKeyPress(char16_t Key) {
  if (Game.EnterNameObject.KeyPressed) return;
  if (Key == VK_ESCAPE) {
    Form1->SoundPlay("enter");
    ReturnToTitle();
  } else if (Key == u' ' || Key == u'\r') {
    Game.EnterNameObject.PutLetter();
  }
}

void EnterNameKeyUp(int) {
  Game.EnterNameObject.KeyTimer = 0;
  Game.EnterNameObject.KeyPressed = false;
}

}  // namespace brumvik
