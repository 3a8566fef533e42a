/*
 * Turns the text of a scene description into a SceneDescription, stopping at the first error.
 * ParseSceneDescription cuts the text into lines and feeds them in order to one Parser, whose Line
 * checks each, splits it into words and picks a method by the first word. Those methods validate
 * the words and fill the output, and the order of node lines together with their indents gives the
 * tree. Finish comes last and checks what can only be known once every line is read.
 */
#include "platform/scene_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

namespace platform {

namespace {

// A piece of the file for a message: cut after a few dozen bytes (at a character boundary),
// control characters written out as \0 or \xNN so nothing reading the message stops at them.
std::string Shown(std::string_view s) {
  constexpr size_t kMaxShown = 40;
  size_t n = s.size();
  if (n > kMaxShown) {
    // s[n] is the first byte left out. While it is a UTF-8 continuation byte (10xxxxxx), the cut
    // would split a character, so it moves back: with a two-byte character at 39 and 40, n ends at
    // 39.
    n = kMaxShown;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  }
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) {
      out += "\\0";
    } else if (c < 0x20 || c == 0x7F) {
      const char* hex = "0123456789ABCDEF";
      ((out += "\\x") += hex[c >> 4]) += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (n < s.size()) out += "...";
  return out;
}

// Built by appending: GCC 12 takes "'" + std::string&& for an overlapping copy in Release.
std::string Quoted(std::string_view s) {
  std::string quoted = "'";
  quoted += Shown(s);
  quoted += '\'';
  return quoted;
}

bool IsControl(char c) {
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below 0x20
  // without the cast. A tab passes because Tokenize takes it as a gap between words.
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 && u != '\t') || u == 0x7F;
}

// Splits a line into words; "quoted words" may hold spaces and \" or \\ escapes.
Status Tokenize(std::string_view line, std::vector<std::string>* words) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // A quoted part may start in the middle of a word and does not end it: text="a b" becomes the
    // single word text=a b, and "" alone gives an empty word.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') {
          // Inside quotes a backslash makes the next byte literal, whatever it is, so \n gives a
          // plain n. Outside quotes it is an ordinary character.
          if (line[i] == '\\' && i + 1 < line.size()) ++i;
          word += line[i++];
        }
        if (i >= line.size()) return Status::Error("unterminated quote");
        ++i;
      } else {
        word += line[i++];
      }
    }
    words->push_back(std::move(word));
  }
  return Status();
}

bool ToInt(const std::string& s, int* v) {
  int base = 10;
  const char* b = s.data();
  // At least one character must follow the prefix, so a bare 0x is read as decimal and refused at
  // the x. U+0041 gives 65.
  if (s.size() > 2 && (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "U+") == 0)) {
    base = 16;
    b += 2;
  }
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), *v, base);
  // The whole word must be a number. 12px leaves 12 in *v and still returns false, so *v means
  // nothing after a failure.
  return ec == std::errc() && p == s.data() + s.size();
}

bool ToFloat(const std::string& s, float* v) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  // This C++ library (the web build's) reads no floats with from_chars: strtof reads the same
  // numbers, once what from_chars refuses is refused first (spaces, a plus, hex).
  if (s.empty() || s[0] == ' ' || s[0] == '\t' || s[0] == '+' ||
      s.find_first_of("xX") != std::string::npos)
    return false;
  // strtof sets errno but never clears it, so an old ERANGE would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const float f = std::strtof(s.c_str(), &end);
  if (end != s.c_str() + s.size() || errno == ERANGE) return false;
  *v = f;
  return true;
#else
  // The words inf and nan are read as numbers here, so callers have to check the range themselves.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
#endif
}

// One hex digit's value, -1 when it is not one.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #RRGGBB or #RRGGBBAA: bytes, as a paint program shows them; alpha is opaque when left out.
bool ToByteColor(const std::string& s, Color* c) {
  // Both lengths are odd, which keeps s[i + 1] below inside the string.
  if (s.size() != 7 && s.size() != 9) return false;
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 1; i < s.size(); i += 2) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // i runs over 1, 3, 5 and 7, so i / 2 is the channel from 0 to 3. The digits 80 make 8 * 16 +
    // 0 = 128, about 0.502; without an alpha pair f[3] keeps its 1.
    f[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  *c = {f[0], f[1], f[2], f[3]};
  return true;
}

// R,G,B,A as decimal fractions from 0 to 1, or a byte colour starting with #.
bool ToColor(const std::string& s, Color* c) {
  if (!s.empty() && s[0] == '#') return ToByteColor(s, c);
  float f[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The fourth number takes all that is left, so a fifth one leaves a comma in it that ToFloat
    // refuses. With fewer than four, a comma is not found and the npos test stops before substr
    // uses it.
    const size_t comma = i < 3 ? s.find(',', start) : s.size();
    if (comma == std::string::npos || !ToFloat(s.substr(start, comma - start), &f[i])) return false;
    if (!(f[i] >= 0 && f[i] <= 1)) return false;  // NaN fails too
    start = comma + 1;
  }
  *c = {f[0], f[1], f[2], f[3]};
  return true;
}

// A material's or wave's name becomes part of its file name: letters, digits, _ and - only.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
  // With no dots or slashes, a name cannot lead out of the folder its file belongs in. The cast
  // matters because isalnum is undefined for negative values, which UTF-8 bytes can be as plain
  // char.
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// The position of a word in a list of choices, -1 when it is none of them.
int WordIndex(const std::string& word, std::initializer_list<const char*> choices) {
  int i = 0;
  for (const char* choice : choices) {
    if (word == choice) return i;
    ++i;
  }
  return -1;
}

// Carries what must last from one line to the next: the current line number, the branch of open
// nodes and the names already used. It writes into a description it does not own, which must
// outlive it and may be half filled after a failure.
class Parser {
 public:
  Parser(const std::string& file, SceneDescription* out) : file_(file), out_(out) {}

  Status Line(int number, std::string_view line) {
    // Set before any check, since Fail takes its line number from here.
    line_ = number;
    // Bounded before anything else looks at it, so a huge line is never copied or quoted whole.
    if (line.size() > kMaxLineBytes)
      return Fail("line longer than " + std::to_string(kMaxLineBytes) + " bytes: " + Quoted(line));
    // Lines are cut at LF, so a CR LF file leaves a CR at the end, which the control character
    // check below would refuse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const char c : line)
      if (IsControl(c)) return Fail("control character in " + Quoted(line));
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return Status();  // blank, comment
    const size_t indent = line.find_first_not_of(' ');
    if (line.find('\t') < indent) return Fail("indent with spaces, not tabs");
    std::vector<std::string> w;
    if (Status s = Tokenize(line, &w); !s) return Fail(s.message());
    // There is at least one word, because blank lines have already returned.
    const std::string& what = w[0];
    if (what == "window") return Window(w);
    if (what == "font") return Font(w);
    if (what == "material") return Material(w);
    if (what == "wave") return Wave(w);
    // Only nodes look at the indent. The other entries may stand between nodes at any indent
    // without closing the current branch.
    if (what == "group" || what == "sprite" || what == "text") return Node(indent, w);
    return Fail("unknown entry " + Quoted(what));
  }

  Status Finish() {
    if (out_->window.width <= 0) return Fail("no window entry", 0);
    if (out_->font.path.empty()) return Fail("no font entry", 0);
    if (out_->nodes.empty()) return Fail("no nodes", 0);
    // A sprite may name a material declared further down, so this has to wait for the last line.
    // The message needs the node's own line, as line_ now stands at the end of the file.
    for (const auto& n : out_->nodes) {
      if (!n.material.empty() && !materials_.count(n.material))
        return Fail("node " + Quoted(n.name) + " names unknown material " + Quoted(n.material),
                    n.line);
    }
    return Status();
  }

 private:
  Status Fail(const std::string& why, int line = -1) const {
    // A negative line stands for the current one and 0 for the whole file: "scene.txt:12: why" or
    // "scene.txt: why".
    const int at = line < 0 ? line_ : line;
    return Status::Error(at > 0 ? file_ + ":" + std::to_string(at) + ": " + why
                                : file_ + ": " + why);
  }

  Status Window(const std::vector<std::string>& w) {
    auto& win = out_->window;
    // The count includes the entry word itself: four words without an icon, six with one. w[4] is
    // read only once there are six.
    if (w.size() != 4 && !(w.size() == 6 && w[4] == "icon"))
      return Fail("expected: window \"CAPTION\" WIDTH HEIGHT [icon FILE]");
    int width = 0, height = 0;
    if (!ToInt(w[2], &width) || !ToInt(w[3], &height)) return Fail("bad window size");
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) {
      return Fail("window size " + std::to_string(width) + "x" + std::to_string(height) +
                  " is not within 1.." + std::to_string(kMaxWindowSide) + " a side");
    }
    // The window is written only after every check has passed, so a bad line changes nothing in
    // it.
    win.caption = w[1];
    win.width = width;
    win.height = height;
    if (w.size() == 6) win.icon = w[5];
    win.line = line_;
    return Status();
  }

  Status Font(const std::vector<std::string>& w) {
    auto& f = out_->font;
    if (w.size() != 5) return Fail("expected: font FILE PIXELS FIRST LAST");
    int pixels = 0, first = 0, last = 0;
    if (!ToInt(w[2], &pixels) || !ToInt(w[3], &first) || !ToInt(w[4], &last))
      return Fail("bad font size or character range");
    if (pixels < 1 || pixels > kMaxFontPixels) {
      return Fail("font size " + std::to_string(pixels) + " is not within 1.." +
                  std::to_string(kMaxFontPixels) + " pixels");
    }
    if (first < 0 || last < first || last > 0xFFFF)
      return Fail("font characters " + Shown(w[3]) + ".." + Shown(w[4]) +
                  " are not a range within U+0000..U+FFFF");
    // Both ends belong to the range: 32 to 126 makes 95 characters. The checks above keep the
    // count between 1 and 65536.
    const long long count = last - first + 1;
    // The long long count makes the whole product 64-bit. All 65536 characters fit at 11 pixels
    // (7,929,856) but not at 12 (9,437,184), the limit being 8,388,608.
    if (count * pixels * pixels > kMaxFontAtlasPixels) {
      return Fail(std::to_string(count) + " characters at " + std::to_string(pixels) +
                  " pixels are too many for one font atlas");
    }
    f.path = w[1];
    f.pixel_height = pixels;
    f.first = static_cast<char32_t>(first);
    f.last = static_cast<char32_t>(last);
    f.line = line_;
    return Status();
  }

  Status Material(const std::vector<std::string>& w) {
    // Checked before the number of words, so a bad name gets its own message even when the rest of
    // the line is wrong too. A missing name falls through to the usage message.
    if (w.size() >= 2 && !PlainName(w[1])) return Fail(Quoted(w[1]) + " is no plain name");
    if (w.size() < 3 || w.size() > 4 || (w[2] != "transparent" && w[2] != "opaque") ||
        (w.size() == 4 && w[3] != "english"))
      return Fail("expected: material NAME transparent|opaque [english]");
    if (materials_.count(w[1])) return Fail("material " + Quoted(w[1]) + " declared twice");
    if (out_->materials.size() >= kMaxMaterials)
      return Fail("more than " + std::to_string(kMaxMaterials) + " materials");
    // The set holds the same names as out_->materials, so that the duplicate check and Finish need
    // not search the list.
    materials_.insert(w[1]);
    // The values fill the struct by position: name, file, transparent, line, english_file.
    // Reordering its fields means changing this too.
    out_->materials.push_back({w[1], MaterialFile(w[1]), w[2] == "transparent", line_,
                               w.size() == 4 ? EnglishMaterialFile(w[1]) : std::string()});
    return Status();
  }

  Status Wave(const std::vector<std::string>& w) {
    if (w.size() >= 2 && !PlainName(w[1])) return Fail(Quoted(w[1]) + " is no plain name");
    if (w.size() < 3 || w.size() > 4 || (w[2] != "loop" && w[2] != "once") ||
        (w.size() == 4 && w[3] != "ogg"))
      return Fail("expected: wave NAME loop|once [ogg]");
    // Waves have their own set, so a wave and a material may share a name.
    if (waves_.count(w[1])) return Fail("wave " + Quoted(w[1]) + " declared twice");
    if (out_->waves.size() >= kMaxWaves)
      return Fail("more than " + std::to_string(kMaxWaves) + " waves");
    waves_.insert(w[1]);
    out_->waves.push_back({w[1], WaveFile(w[1], w.size() == 4 ? WaveType::kOgg : WaveType::kWav),
                           w[2] == "loop", line_});
    return Status();
  }

  Status Node(size_t indent, const std::vector<std::string>& w) {
    if (indent % 2 != 0) return Fail("indent by two spaces per level");
    const size_t depth = indent / 2;
    // The stack's size is the deepest level open to this node, one below the node before it. After
    // a node at level 1 the stack holds two entries, so 0, 2 or 4 spaces are accepted and 6 are
    // not.
    if (depth > stack_.size()) return Fail("indented deeper than its parent");
    if (depth >= kMaxDepth)
      return Fail("nodes nest deeper than " + std::to_string(kMaxDepth) + " levels");
    if (out_->nodes.size() >= kMaxNodes)
      return Fail("more than " + std::to_string(kMaxNodes) + " nodes");
    // Drops the previous node at this level and all below it, which leaves the parent on top. It
    // can only shrink, as depth is at most the size.
    stack_.resize(depth);
    if (w.size() < 2) return Fail("a node needs a name");
    SceneDescription::NodeSpec n;
    n.kind = w[0] == "group"    ? NodeKind::Group
             : w[0] == "sprite" ? NodeKind::Sprite
                                : NodeKind::Text;
    n.name = w[1];
    n.line = line_;
    n.parent = stack_.empty() ? -1 : stack_.back();
    // insert tests and records in one step. Names must be unique in the whole tree, not just among
    // siblings.
    if (!names_.insert(n.name).second) return Fail("node name " + Quoted(n.name) + " used twice");
    for (size_t i = 2; i < w.size(); ++i) {
      const std::string& word = w[i];
      // Only the first = separates, so text=a=b has the value a=b. Without one, npos makes the
      // whole word the key. When a key is repeated, the last value stays.
      const size_t eq = word.find('=');
      const std::string key = word.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      const bool sprite = n.kind == NodeKind::Sprite, text = n.kind == NodeKind::Text;
      // hidden takes no value: hidden=1 matches no branch and is refused at the end of the chain.
      if (key == "hidden" && eq == std::string::npos) {
        n.visible = false;
      } else if (key == "material" && sprite) {
        n.material = value;
      } else if (key == "text" && text) {
        n.text = value;
      } else if (key == "scale" && text) {
        // A text scaled past the screen many times over is a typing slip; NaN is no size.
        if (!ToFloat(value, &n.scale_x) || !(n.scale_x > 0 && n.scale_x <= 100))
          return Fail("bad scale " + Quoted(value) + ": a number above 0, at most 100");
        n.scale_y = n.scale_x;
      } else if (key == "align" && text) {
        const int i = WordIndex(value, {"left", "center", "right"});  // Align's order
        if (i < 0) return Fail("align is left, center or right");
        // The word's place in the list becomes the enum value: center is 1, which is
        // Align::Center. The list and the enum must keep the same order.
        n.alignment = static_cast<Align>(i);
      } else if (key == "layout" && text) {
        const int i = WordIndex(value, {"top", "center", "bottom"});  // Layout's order
        if (i < 0) return Fail("layout is top, center or bottom");
        n.layout = static_cast<Layout>(i);
      } else if (key == "color" && text) {
        if (!ToColor(value, &n.color)) return Fail("color is R,G,B,A, #RRGGBB or #RRGGBBAA");
      } else {
        return Fail(Quoted(key) + " does not apply to a " + w[0]);
      }
    }
    // The size before push_back is the index this node is about to get. A parent therefore always
    // has a lower index than its children, and the tree can be built in one pass.
    stack_.push_back(static_cast<int>(out_->nodes.size()));
    out_->nodes.push_back(std::move(n));
    return Status();
  }

  std::string file_;
  SceneDescription* out_;
  int line_ = 0;
  std::vector<int> stack_;  // node index at each depth of the current branch
  std::unordered_set<std::string> names_, materials_, waves_;
};

}  // namespace

std::string MaterialFile(const std::string& name) { return "textures/" + name + ".png"; }
std::string EnglishMaterialFile(const std::string& name) { return "textures/en/" + name + ".png"; }

std::string WaveFile(const std::string& name, WaveType type) {
  return "sounds/" + name + (type == WaveType::kOgg ? ".ogg" : ".wav");
}

Result<SceneDescription> ParseSceneDescription(std::string_view text,
                                               const std::string& file_name) {
  if (text.size() > kMaxDescriptionBytes) {
    return Status::Error(file_name + ": larger than " + std::to_string(kMaxDescriptionBytes) +
                         " bytes");
  }
  SceneDescription d;
  Parser parser(file_name, &d);
  size_t start = 0;
  // A newline at the very end starts no extra line. An empty text skips the loop, and Finish then
  // reports the missing window.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (Status s = parser.Line(number, text.substr(start, end - start)); !s) return s;
    start = end + 1;
  }
  if (Status s = parser.Finish(); !s) return s;
  return d;
}

}  // namespace platform
