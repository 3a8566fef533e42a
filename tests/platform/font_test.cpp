#include "platform/font.h"

#include <gtest/gtest.h>

#include <set>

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

class FontTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new Font;
    std::string error;
    ASSERT_TRUE(font_->Load(kFontPath, 43, 0x20, 0x451, &error)) << error;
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
    EXPECT_GT(g->width, 0);
    EXPECT_GT(g->advance, 0);
  }
  EXPECT_EQ(font_->Find(U'\x1f'), nullptr);
  EXPECT_EQ(font_->Find(U'\x452'), nullptr);
  EXPECT_EQ(font_->Find(U'😀'), nullptr);
  // Characters outside the range draw nothing and take no room.
  EXPECT_EQ(Layout("A😀B", Align::Left, Layout::Top).size(), 2u);
  EXPECT_TRUE(Layout("\x7f", Align::Left, Layout::Top).empty());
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
