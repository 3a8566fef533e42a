#include "platform/font.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

namespace platform {
namespace {

constexpr char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) lines.emplace_back(NextLine(text, &pos));
  return lines;
}

TEST(FontLines, EachBreakKindIsOneBreak) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\r", {"a"}},
      {"\nb", {"", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(FontLines, DecodesUtf8AndSurvivesBrokenBytes) {
  const std::string text =
      "Ёж\xff"
      "a\xd0";
  std::vector<char32_t> got;
  for (size_t i = 0; i < text.size();) got.push_back(NextChar(text, &i));
  EXPECT_EQ(got, (std::vector<char32_t>{U'Ё', U'ж', 0xFFFD, U'a', 0xFFFD}));
}

// A character outside the BMP is one character however it arrives: four bytes, or a surrogate
// pair converted from UTF-16 one unit at a time. A surrogate alone is no character.
TEST(FontLines, CharactersOutsideTheBmpAreOneCharacter) {
  const struct {
    const char* what;
    std::string text;
    std::vector<char32_t> chars;
  } cases[] = {
      {"four bytes", "\xF0\x9F\x98\x80!", {U'\U0001F600', U'!'}},
      {"a pair of three-byte surrogates", "\xED\xA0\xBD\xED\xB8\x80!", {U'\U0001F600', U'!'}},
      {"a high surrogate alone",
       "\xED\xA0\xBD"
       "a",
       {0xFFFD, U'a'}},
      {"a low surrogate alone",
       "\xED\xB8\x80"
       "a",
       {0xFFFD, U'a'}},
      {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", {0xFFFD, 0xFFFD}},
      {"past U+10FFFF",
       "\xF4\x90\x80\x80"
       "a",
       {0xFFFD, U'a'}},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> got;
    for (size_t i = 0; i < c.text.size();) got.push_back(NextChar(c.text, &i));
    EXPECT_EQ(got, c.chars) << c.what;
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Every glyph rectangle, the replacement's among them, lies inside the atlas.
void ExpectGlyphsInsideAtlas(const Font& font, char32_t first, char32_t last) {
  const Image& atlas = font.atlas();
  ASSERT_EQ(atlas.rgba.size(), static_cast<size_t>(atlas.width) * atlas.height * 4);
  EXPECT_LE(atlas.width, kMaxAtlasSide);
  EXPECT_LE(atlas.height, kMaxAtlasSide);
  const auto inside = [&](const Glyph& g) {
    return g.atlas_x >= 0 && g.atlas_y >= 0 && g.atlas_x + g.width <= atlas.width &&
           g.atlas_y + g.height <= atlas.height;
  };
  EXPECT_TRUE(inside(font.replacement()));
  for (char32_t c = first; c <= last; ++c) {
    if (font.Covers(c)) {
      EXPECT_TRUE(inside(*font.Find(c))) << static_cast<unsigned>(c);
    }
  }
}

// Sizes and ranges the atlas cannot sanely hold are refused before anything is rasterised.
TEST(FontLoad, RefusesSizesAndRangesOutOfBounds) {
  const struct {
    int pixels;
    char32_t first, last;
    const char* message;
  } cases[] = {
      {0, 0x20, 0x451, "font size 0 is outside 1..256 pixels"},
      {-43, 0x20, 0x451, "font size -43 is outside 1..256 pixels"},
      {257, 0x20, 0x451, "font size 257 is outside 1..256 pixels"},
      {3000, 0x20, 0x451, "font size 3000 is outside 1..256 pixels"},
      {5000, 0x20, 0x451, "font size 5000 is outside 1..256 pixels"},
      {43, 0x451, 0x20, "font range U+0451..U+0020 ends before it starts"},
      {43, 0x20, 0x110000, "font range U+0020..U+110000 goes past U+10FFFF"},
      {43, 0, 0x10000, "font range U+0000..U+10000 spans 65537 characters, more than 65536"},
      {43, 0x20, 0x10FFFF, "spans 1114080 characters"},
  };
  for (const auto& c : cases) {
    Font font;
    const Status s = font.Load(kFontPath, c.pixels, c.first, c.last);
    EXPECT_FALSE(s) << c.message;
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    EXPECT_FALSE(font.Loaded());
  }
}

// The bounds themselves load, and even the largest size keeps every glyph inside its atlas.
TEST(FontLoad, SmallestAndLargestSizesFitTheAtlas) {
  for (int pixels : {1, kMaxPixelSize}) {
    SCOPED_TRACE(pixels);
    Font font;
    const Status s = font.Load(kFontPath, pixels, 0x20, 0x451);
    ASSERT_TRUE(s) << s.message();
    EXPECT_TRUE(font.Loaded());
    ExpectGlyphsInsideAtlas(font, 0x20, 0x451);
  }
}

// A range whose glyphs need more than the largest atlas fails with a message, not an overflow.
TEST(FontLoad, GlyphsBeyondTheLargestAtlasAreRefused) {
  Font font;
  const Status s = font.Load(kFontPath, kMaxPixelSize, 0x20, 0xFFFF);
  EXPECT_FALSE(s);
  EXPECT_NE(s.message().find("do not fit a font atlas of 8192 x 8192 pixels"), std::string::npos)
      << s.message();
  EXPECT_FALSE(font.Loaded());
}

TEST(FontLoad, DamagedFontFilesFailWithTheirName) {
  const std::string real = ReadBytes(kFontPath);
  ASSERT_GT(real.size(), 100000u);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.ttf", ""},
      {"text.ttf", "this is no font\n"},
      {"header-only.ttf", real.substr(0, 12)},
      {"first-half.ttf", real.substr(0, real.size() / 2)},
  };
  for (const auto& c : cases) {
    const std::string path = WriteTemp(c.name, c.bytes);
    Font font;
    const Status s = font.Load(path, 43, 0x20, 0x451);
    EXPECT_FALSE(s) << c.name;
    EXPECT_NE(s.message().find(path + ": cannot read font ("), std::string::npos) << s.message();
    EXPECT_FALSE(font.Loaded());
  }
  Font font;
  EXPECT_NE(font.Load(testing::TempDir() + "missing.ttf", 43, 0x20, 0x451)
                .message()
                .find("cannot read font"),
            std::string::npos);
}

// The offset and length of a table of a TrueType file, from its table directory.
std::pair<size_t, size_t> FindTable(const std::string& ttf, const char* tag) {
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(ttf[at + i]);
    return v;
  };
  const size_t tables = static_cast<uint8_t>(ttf[4]) << 8 | static_cast<uint8_t>(ttf[5]);
  for (size_t i = 0; i < tables; ++i) {
    const size_t record = 12 + 16 * i;
    if (ttf.compare(record, 4, tag) == 0) return {u32(record + 8), u32(record + 12)};
  }
  return {0, 0};
}

// A font whose tables FreeType opens but whose outlines are garbage: what renders at all lands
// inside the atlas, and characters whose outline fails are drawn as the replacement.
TEST(FontLoad, GarbledOutlinesStayInsideTheAtlas) {
  std::string bytes = ReadBytes(kFontPath);
  const auto [glyf, length] = FindTable(bytes, "glyf");
  ASSERT_GT(length, 1000u);
  uint32_t state = 12345;
  for (size_t i = glyf; i < glyf + length; i += 5) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  const std::string path = WriteTemp("garbled.ttf", bytes);
  Font font;
  const Status s = font.Load(path, 43, 0x20, 0x451);
  ASSERT_TRUE(s) << s.message();
  ExpectGlyphsInsideAtlas(font, 0x20, 0x451);
  int lacked = 0;
  for (char32_t c = U'A'; c <= U'Z'; ++c) lacked += !font.Covers(c);
  EXPECT_GT(lacked, 0) << "the garbling reached the outlines";
}

TEST(FontLoad, CancelStopsTheLoading) {
  {
    std::atomic<bool> cancel{true};
    Font font;
    const Status s = font.Load(kFontPath, 43, 0x20, 0x451, &cancel);
    EXPECT_EQ(s.message(), "cancelled");
    EXPECT_FALSE(font.Loaded());
  }
  // Set while the worker rasterises the largest size: it stops without loading the font,
  // rather than going on to the end of the range.
  std::atomic<bool> cancel{false};
  Font font;
  Status s;
  std::thread worker([&] { s = font.Load(kFontPath, kMaxPixelSize, 0x20, 0x451, &cancel); });
  cancel = true;
  worker.join();
  EXPECT_EQ(s.message(), "cancelled");
  EXPECT_FALSE(font.Loaded());
}

class FontTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new Font;
    const Status loaded = font_->Load(kFontPath, 43, 0x20, 0x451);
    ASSERT_TRUE(loaded) << loaded.message();
  }
  static void TearDownTestSuite() { delete font_; }

  std::vector<GlyphQuad> Layout(const std::string& s, Align align, Layout layout, float scale = 1) {
    Text t("t");
    t.text = s;
    t.alignment = align;
    t.layout = layout;
    t.scale_x = t.scale_y = scale;
    t.position = {500, 300};
    std::vector<GlyphQuad> quads;
    LayoutText(*font_, t, &quads);
    return quads;
  }

  static Font* font_;
};

Font* FontTest::font_ = nullptr;

TEST_F(FontTest, CoversCyrillicAndNothingOutside) {
  for (char32_t c : {U'A', U'z', U'0', U'А', U'я', U'Ё', U'ё'}) {
    const Glyph* g = font_->Find(c);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(font_->Covers(c));
    EXPECT_NE(g, &font_->replacement());
    EXPECT_GT(g->width, 0);
    EXPECT_GT(g->advance, 0);
  }
  for (char32_t c : {U'\x452', U'א', U'中', U'\U0001F600', char32_t{0xFFFD}, U'\x378'}) {
    EXPECT_FALSE(font_->Covers(c)) << static_cast<unsigned>(c);
    EXPECT_EQ(font_->Find(c), &font_->replacement()) << static_cast<unsigned>(c);
  }
  // Controls and invisible formatting take no room.
  for (char32_t c : {U'\x1f', U'\x7f', U'\x85', U'\u200D', U'\uFE0F', U'\uFEFF'})
    EXPECT_EQ(font_->Find(c), nullptr) << static_cast<unsigned>(c);
  EXPECT_TRUE(Layout("\x7f", Align::Left, Layout::Top).empty());
}

// The replacement is a hollow box in the atlas: solid edges, clear inside.
TEST_F(FontTest, ReplacementIsAVisibleBox) {
  const Glyph& box = font_->replacement();
  ASSERT_GT(box.width, 10);
  ASSERT_GT(box.height, 10);
  EXPECT_GT(box.advance, box.width);
  const Image& atlas = font_->atlas();
  const auto alpha = [&](int col, int row) {
    return atlas
        .rgba[(static_cast<size_t>(box.atlas_y + row) * atlas.width + box.atlas_x + col) * 4 + 3];
  };
  EXPECT_EQ(alpha(0, 0), 255);
  EXPECT_EQ(alpha(box.width - 1, box.height / 2), 255);
  EXPECT_EQ(alpha(box.width / 2, box.height - 1), 255);
  EXPECT_EQ(alpha(box.width / 2, box.height / 2), 0);
}

// Each character the font lacks is drawn as one box and measured as one, so alignment holds.
TEST_F(FontTest, LackedCharactersDrawOneBoxEach) {
  const struct {
    const char* what;
    std::string text;
    size_t boxes;
  } cases[] = {
      {"Hebrew", "שלום", 4},
      {"CJK", "中文", 2},
      {"emoji, four bytes", "\xF0\x9F\x98\x80", 1},
      {"emoji, as a surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", 1},
      {"emoji with its variation selector", "\xE2\x9D\xA4\xEF\xB8\x8F", 1},
      {"broken bytes", "\xff", 1},
  };
  const Glyph& box = font_->replacement();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = "A" + c.text + "B";
    const auto left = Layout(text, Align::Left, Layout::Top);
    ASSERT_EQ(left.size(), c.boxes + 2);
    for (size_t i = 1; i <= c.boxes; ++i) EXPECT_EQ(left[i].glyph, &box);
    const float a = static_cast<float>(font_->Find(U'A')->advance);
    const float b = static_cast<float>(font_->Find(U'B')->advance);
    EXPECT_FLOAT_EQ(LineWidth(*font_, text), a + b + c.boxes * box.advance);
    // The last glyph sits where the measured width put it: right-aligned text ends on the anchor.
    const auto right = Layout(text, Align::Right, Layout::Top);
    EXPECT_FLOAT_EQ(right.back().x - font_->Find(U'B')->left + b, 500);
  }
}

TEST_F(FontTest, FitLineCutsWithAnEllipsisOnlyWhatDoesNotFit) {
  const std::string name = "Константин Константинопольский";
  const float full = LineWidth(*font_, name);
  const float dots = LineWidth(*font_, "...");
  EXPECT_EQ(FitLine(*font_, name, full), name) << "exactly fitting stays";
  EXPECT_EQ(FitLine(*font_, "Аня", 1000), "Аня");
  // Cut to the longest start of the name that fits with the ellipsis, at whatever scale.
  for (const auto& [room, scale] : {std::pair{full - 1, 1.f}, {full / 2, 1.f}, {full / 2, 2.f}}) {
    SCOPED_TRACE(testing::Message() << room << " x" << scale);
    const std::string fitted = FitLine(*font_, name, room, scale);
    ASSERT_GT(fitted.size(), 3u);
    ASSERT_EQ(fitted.substr(fitted.size() - 3), "...");
    const std::string kept = fitted.substr(0, fitted.size() - 3);
    ASSERT_EQ(name.rfind(kept, 0), 0u) << fitted;
    EXPECT_LE(LineWidth(*font_, fitted) * scale, room);
    size_t next = kept.size();
    NextChar(name, &next);
    EXPECT_GT((LineWidth(*font_, name.substr(0, next)) + dots) * scale, room) << "one more fits";
  }
  // Spaces before the cut go; with no room at all the ellipsis still shows a name was there.
  EXPECT_EQ(FitLine(*font_, name, LineWidth(*font_, "Константин К") + dots - 1), "Константин...");
  EXPECT_EQ(FitLine(*font_, name, 1), "...");
  // Boxes are measured like letters.
  std::string faces;
  for (int i = 0; i < 32; ++i) faces += "\xF0\x9F\x98\x80";
  const std::string cut = FitLine(*font_, faces, 300);
  EXPECT_LE(LineWidth(*font_, cut), 300);
  EXPECT_GT(LineWidth(*font_, cut), 300 - font_->replacement().advance);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
}

// A font whose range holds U+2026 ends a cut line with that one character.
TEST(FontFit, UsesTheEllipsisCharacterWhenTheFontHasIt) {
  Font font;
  ASSERT_TRUE(font.Load(kFontPath, 12, 0x20, 0x2026));
  const std::string fitted = FitLine(font, "Константин Константинопольский", 100);
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ(fitted.find("..."), std::string::npos);
  EXPECT_LE(LineWidth(font, fitted), 100);
}

TEST_F(FontTest, AlignmentPlacesLinesOnTheAnchor) {
  const auto left = Layout("Игрок", Align::Left, Layout::Top);
  const auto centre = Layout("Игрок", Align::Center, Layout::Top);
  const auto right = Layout("Игрок", Align::Right, Layout::Top);
  ASSERT_EQ(left.size(), 5u);
  const float width = left.back().x - right.back().x;  // the shift right alignment made
  EXPECT_GT(width, 100);
  EXPECT_NEAR(left.front().x - right.front().x, width, 0.01);
  EXPECT_NEAR(left.front().x - centre.front().x, width / 2, 0.01);
  EXPECT_GE(left.front().x, 500 - 5);
  EXPECT_LE(right.back().x + right.back().width, 500 + 5);
}

TEST_F(FontTest, LayoutStacksLinesBelowOrAboveTheAnchor) {
  const auto below = Layout("A\nA", Align::Left, Layout::Top);
  const auto above = Layout("A\nA", Align::Left, Layout::Bottom);
  const auto middle = Layout("A\nA", Align::Left, Layout::Center);
  ASSERT_EQ(below.size(), 2u);
  const float line = below[1].y - below[0].y;
  EXPECT_FLOAT_EQ(line, static_cast<float>(font_->line_height()));
  EXPECT_GT(below[0].y, 300);
  EXPECT_LT(above[1].y + above[1].height, 300);
  EXPECT_NEAR(below[0].y - above[0].y, 2 * line, 0.01);
  EXPECT_NEAR(below[0].y - middle[0].y, line, 0.01);
  // A trailing break adds no line, so a bottom-laid block keeps its last line on the anchor.
  const auto trailing = Layout("A\nA\n\r", Align::Left, Layout::Bottom);
  EXPECT_FLOAT_EQ(trailing[1].y, above[1].y);
}

TEST_F(FontTest, ScaleGrowsGlyphsAndSpacing) {
  const auto one = Layout("AB", Align::Left, Layout::Top, 1);
  const auto two = Layout("AB", Align::Left, Layout::Top, 2);
  EXPECT_FLOAT_EQ(two[0].width, 2 * one[0].width);
  EXPECT_NEAR(two[1].x - two[0].x, 2 * (one[1].x - one[0].x), 0.01);
}

}  // namespace
}  // namespace platform
