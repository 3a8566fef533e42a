#include "platform/scene_file.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

namespace platform {

namespace {

// Splits a line into words; "quoted words" may hold spaces and \" or \\ escapes.
bool Tokenize(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') {
          if (line[i] == '\\' && i + 1 < line.size()) ++i;
          word += line[i++];
        }
        if (i >= line.size()) {
          *error = "unterminated quote";
          return false;
        }
        ++i;
      } else {
        word += line[i++];
      }
    }
    words->push_back(std::move(word));
  }
  return true;
}

bool ToInt(const std::string& s, int* v) {
  int base = 10;
  const char* b = s.data();
  if (s.size() > 2 && (s.compare(0, 2, "0x") == 0 || s.compare(0, 2, "U+") == 0)) {
    base = 16;
    b += 2;
  }
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), *v, base);
  return ec == std::errc() && p == s.data() + s.size();
}

bool ToFloat(const std::string& s, float* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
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
  if (s.size() != 7 && s.size() != 9) return false;
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 1; i < s.size(); i += 2) {
    const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    f[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  *c = {f[0], f[1], f[2], f[3]};
  return true;
}

// R,G,B,A as decimal fractions, or a byte colour starting with #.
bool ToColor(const std::string& s, Color* c) {
  if (!s.empty() && s[0] == '#') return ToByteColor(s, c);
  float f[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = i < 3 ? s.find(',', start) : s.size();
    if (comma == std::string::npos || !ToFloat(s.substr(start, comma - start), &f[i])) return false;
    start = comma + 1;
  }
  *c = {f[0], f[1], f[2], f[3]};
  return true;
}

// A material's or wave's name becomes part of its file name: letters, digits, _ and - only.
bool PlainName(const std::string& name) {
  if (name.empty()) return false;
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

class Parser {
 public:
  Parser(const std::string& file, SceneDescription* out) : file_(file), out_(out) {}

  bool Line(int number, const std::string& raw, std::string* error) {
    line_ = number;
    const size_t first = raw.find_first_not_of(" \t\r");
    if (first == std::string::npos || raw[first] == '#') return true;  // blank or comment
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t indent = line.find_first_not_of(' ');
    if (line.find('\t') < indent) return Fail("indent with spaces, not tabs", error);
    std::vector<std::string> w;
    std::string why;
    if (!Tokenize(line, &w, &why)) return Fail(why, error);
    const std::string& what = w[0];
    if (what == "window") return Window(w, error);
    if (what == "font") return Font(w, error);
    if (what == "material") return Material(w, error);
    if (what == "wave") return Wave(w, error);
    if (what == "group" || what == "sprite" || what == "text") return Node(indent, w, error);
    return Fail("unknown entry '" + what + "'", error);
  }

  bool Finish(std::string* error) {
    if (out_->window.width <= 0) return Fail("no window entry", error, 0);
    if (out_->font.path.empty()) return Fail("no font entry", error, 0);
    if (out_->nodes.empty()) return Fail("no nodes", error, 0);
    std::set<std::string> materials;
    for (const auto& m : out_->materials) materials.insert(m.name);
    for (const auto& n : out_->nodes) {
      if (!n.material.empty() && !materials.count(n.material))
        return Fail("node '" + n.name + "' names unknown material '" + n.material + "'", error,
                    n.line);
    }
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string* error, int line = -1) {
    const int at = line < 0 ? line_ : line;
    *error = file_;
    if (at > 0) (*error += ':') += std::to_string(at);
    *error += ": " + why;
    return false;
  }

  bool Window(const std::vector<std::string>& w, std::string* error) {
    auto& win = out_->window;
    if (w.size() != 4 && !(w.size() == 6 && w[4] == "icon"))
      return Fail("expected: window \"CAPTION\" WIDTH HEIGHT [icon FILE]", error);
    win.caption = w[1];
    if (!ToInt(w[2], &win.width) || !ToInt(w[3], &win.height) || win.width <= 0 || win.height <= 0)
      return Fail("bad window size", error);
    if (w.size() == 6) win.icon = w[5];
    return true;
  }

  bool Font(const std::vector<std::string>& w, std::string* error) {
    auto& f = out_->font;
    int first, last;
    if (w.size() != 5) return Fail("expected: font FILE PIXELS FIRST LAST", error);
    if (!ToInt(w[2], &f.pixel_height) || f.pixel_height <= 0 || !ToInt(w[3], &first) ||
        !ToInt(w[4], &last) || first < 0 || last < first || last > 0xFFFF)
      return Fail("bad font size or character range", error);
    f.path = w[1];
    f.first = static_cast<char32_t>(first);
    f.last = static_cast<char32_t>(last);
    return true;
  }

  bool Material(const std::vector<std::string>& w, std::string* error) {
    if (w.size() >= 2 && !PlainName(w[1])) return Fail("'" + w[1] + "' is no plain name", error);
    if (w.size() != 3 || (w[2] != "transparent" && w[2] != "opaque"))
      return Fail("expected: material NAME transparent|opaque", error);
    for (const auto& m : out_->materials)
      if (m.name == w[1]) return Fail("material '" + w[1] + "' declared twice", error);
    out_->materials.push_back({w[1], MaterialFile(w[1]), w[2] == "transparent", line_});
    return true;
  }

  bool Wave(const std::vector<std::string>& w, std::string* error) {
    if (w.size() >= 2 && !PlainName(w[1])) return Fail("'" + w[1] + "' is no plain name", error);
    if (w.size() != 3 || (w[2] != "loop" && w[2] != "once"))
      return Fail("expected: wave NAME loop|once", error);
    for (const auto& v : out_->waves)
      if (v.name == w[1]) return Fail("wave '" + w[1] + "' declared twice", error);
    out_->waves.push_back({w[1], WaveFile(w[1]), w[2] == "loop", line_});
    return true;
  }

  bool Node(size_t indent, const std::vector<std::string>& w, std::string* error) {
    if (indent % 2 != 0) return Fail("indent by two spaces per level", error);
    const size_t depth = indent / 2;
    if (depth > stack_.size()) return Fail("indented deeper than its parent", error);
    stack_.resize(depth);
    if (w.size() < 2) return Fail("a node needs a name", error);
    SceneDescription::NodeSpec n;
    n.kind = w[0] == "group"    ? NodeKind::Group
             : w[0] == "sprite" ? NodeKind::Sprite
                                : NodeKind::Text;
    n.name = w[1];
    n.line = line_;
    n.parent = stack_.empty() ? -1 : stack_.back();
    if (!names_.insert(n.name).second) return Fail("node name '" + n.name + "' used twice", error);
    for (size_t i = 2; i < w.size(); ++i) {
      const std::string& word = w[i];
      const size_t eq = word.find('=');
      const std::string key = word.substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      const bool sprite = n.kind == NodeKind::Sprite, text = n.kind == NodeKind::Text;
      if (key == "hidden" && eq == std::string::npos) {
        n.visible = false;
      } else if (key == "material" && sprite) {
        n.material = value;
      } else if (key == "text" && text) {
        n.text = value;
      } else if (key == "scale" && text) {
        if (!ToFloat(value, &n.scale_x)) return Fail("bad scale '" + value + "'", error);
        n.scale_y = n.scale_x;
      } else if (key == "align" && text) {
        const int i = WordIndex(value, {"left", "center", "right"});  // Align's order
        if (i < 0) return Fail("align is left, center or right", error);
        n.alignment = static_cast<Align>(i);
      } else if (key == "layout" && text) {
        const int i = WordIndex(value, {"top", "center", "bottom"});  // Layout's order
        if (i < 0) return Fail("layout is top, center or bottom", error);
        n.layout = static_cast<Layout>(i);
      } else if (key == "color" && text) {
        if (!ToColor(value, &n.color)) return Fail("color is R,G,B,A, #RRGGBB or #RRGGBBAA", error);
      } else {
        return Fail("'" + key + "' does not apply to a " + w[0], error);
      }
    }
    stack_.push_back(static_cast<int>(out_->nodes.size()));
    out_->nodes.push_back(std::move(n));
    return true;
  }

  std::string file_;
  SceneDescription* out_;
  int line_ = 0;
  std::vector<int> stack_;  // node index at each depth of the current branch
  std::set<std::string> names_;
};

}  // namespace

std::string MaterialFile(const std::string& name) { return "textures/" + name + ".png"; }

std::string WaveFile(const std::string& name) { return "sounds/" + name + ".wav"; }

bool ParseSceneDescription(const std::string& text, const std::string& file_name,
                           SceneDescription* out, std::string* error) {
  *out = SceneDescription{};
  Parser parser(file_name, out);
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!parser.Line(number, line, error)) return false;
  }
  return parser.Finish(error);
}

}  // namespace platform
