#include "platform/scene_file.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

const char kHeader[] =
    "window \"Brumvik!\" 1024 768\n"
    "font /f.ttf 43 U+0020 U+0451\n"
    "material texRock transparent\n"
    "material bk opaque\n"
    "wave menu loop\n";

TEST(SceneFile, ParsesEntriesAndTree) {
  const std::string text = std::string(kHeader) +
                           "# a comment\n"
                           "group Root\n"
                           "  sprite Rock1 material=texRock\n"
                           "  group Inner\n"
                           "    text Score text=\"0 points\" scale=1.2 align=right layout=bottom "
                           "color=0,0,0.61,1 hidden\n"
                           "  sprite Back\n"
                           "group Second\n";
  SceneDescription d;
  std::string error;
  ASSERT_TRUE(ParseSceneDescription(text, "scene.txt", &d, &error)) << error;
  EXPECT_EQ(d.window.caption, "Brumvik!");
  EXPECT_EQ(d.window.width, 1024);
  EXPECT_EQ(d.font.path, "/f.ttf");
  EXPECT_EQ(d.font.pixel_height, 43);
  EXPECT_EQ(d.font.first, U' ');
  EXPECT_EQ(d.font.last, U'ё');
  ASSERT_EQ(d.materials.size(), 2u);
  EXPECT_EQ(d.materials[0].file, "textures/texRock.png");
  EXPECT_EQ(d.materials[1].file, "textures/bk.png");
  EXPECT_TRUE(d.materials[0].transparent);
  EXPECT_FALSE(d.materials[1].transparent);
  EXPECT_EQ(d.materials[1].line, 4);
  ASSERT_EQ(d.waves.size(), 1u);
  EXPECT_EQ(d.waves[0].file, "sounds/menu.wav");
  EXPECT_TRUE(d.waves[0].looped);
  EXPECT_EQ(d.waves[0].line, 5);

  ASSERT_EQ(d.nodes.size(), 6u);
  const char* names[] = {"Root", "Rock1", "Inner", "Score", "Back", "Second"};
  const int parents[] = {-1, 0, 0, 2, 0, -1};
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    EXPECT_EQ(d.nodes[i].name, names[i]);
    EXPECT_EQ(d.nodes[i].parent, parents[i]) << names[i];
  }
  const auto& score = d.nodes[3];
  EXPECT_EQ(score.kind, NodeKind::Text);
  EXPECT_EQ(score.text, "0 points");
  EXPECT_FLOAT_EQ(score.scale_x, 1.2f);
  EXPECT_FLOAT_EQ(score.scale_y, 1.2f);
  EXPECT_EQ(score.alignment, Align::Right);
  EXPECT_EQ(score.layout, Layout::Bottom);
  EXPECT_FLOAT_EQ(score.color.b, 0.61f);
  EXPECT_FALSE(score.visible);
  EXPECT_EQ(d.nodes[1].material, "texRock");
}

TEST(SceneFile, ErrorsNameFileAndLine) {
  struct Case {
    const char* body;  // appended after the five header lines
    const char* expected;
  } cases[] = {
      {"group A\n  sprite A\n", "scene.txt:7: node name 'A' used twice"},
      {"group A\n    sprite B\n", "scene.txt:7: indented deeper than its parent"},
      {"group A\n sprite B\n", "scene.txt:7: indent by two spaces per level"},
      {"sprite A material=texStone\n", "scene.txt:6: node 'A' names unknown material 'texStone'"},
      {"material texRock opaque\ngroup A\n", "scene.txt:6: material 'texRock' declared twice"},
      {"wave menu sometimes\n", "scene.txt:6: expected: wave NAME loop|once"},
      {"wave beep sounds/beep.wav once\n", "scene.txt:6: expected: wave NAME loop|once"},
      {"wave sounds/beep once\n", "scene.txt:6: 'sounds/beep' is no plain name"},
      {"wave beep once loud\n", "scene.txt:6: expected: wave NAME loop|once"},
      {"material rock textures/rock.png opaque\n",
       "scene.txt:6: expected: material NAME transparent|opaque"},
      {"material ../rock opaque\n", "scene.txt:6: '../rock' is no plain name"},
      {"material rock\n", "scene.txt:6: expected: material NAME transparent|opaque"},
      {"font F /f.ttf 43 U+0020 U+0451\n", "scene.txt:6: expected: font FILE PIXELS FIRST LAST"},
      {"font /f.ttf 43 U+0451 U+0020\n", "scene.txt:6: bad font size or character range"},
      {"text T scale=big\n", "scene.txt:6: bad scale 'big'"},
      {"group G material=bk\n", "scene.txt:6: 'material' does not apply to a group"},
      {"text T color=1,0\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#12345\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#1234567\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#1234567890\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#12G456\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=238E23\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T color=#+38E23\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {"text T text=\"open\n", "scene.txt:6: unterminated quote"},
      {"button B\n", "scene.txt:6: unknown entry 'button'"},
      {"", "scene.txt: no nodes"},
  };
  for (const Case& c : cases) {
    SceneDescription d;
    std::string error;
    EXPECT_FALSE(ParseSceneDescription(std::string(kHeader) + c.body, "scene.txt", &d, &error))
        << c.body;
    EXPECT_EQ(error, c.expected) << c.body;
  }
}

TEST(SceneFile, ColoursAsBytesOrFractions) {
  const struct {
    const char* word;
    Color expected;
  } cases[] = {
      {"#238E23", {35 / 255.0f, 142 / 255.0f, 35 / 255.0f, 1}},
      {"#ff7f00", {1, 127 / 255.0f, 0, 1}},
      {"#32CC32", {50 / 255.0f, 204 / 255.0f, 50 / 255.0f, 1}},
      {"#00000080", {0, 0, 0, 128 / 255.0f}},
      {"#FFFFFF00", {1, 1, 1, 0}},
      {"0,0,0.61,1", {0, 0, 0.61f, 1}},
      {"0.73,0.16,0.96,0.5", {0.73f, 0.16f, 0.96f, 0.5f}},
  };
  for (const auto& c : cases) {
    SceneDescription d;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(std::string(kHeader) + "text T color=" + c.word + "\n",
                                      "scene.txt", &d, &error))
        << error;
    ASSERT_EQ(d.nodes.size(), 1u);
    // Exactly byte / 255, so a colour drawn through 8-bit channels comes back as written.
    EXPECT_EQ(d.nodes[0].color.r, c.expected.r) << c.word;
    EXPECT_EQ(d.nodes[0].color.g, c.expected.g) << c.word;
    EXPECT_EQ(d.nodes[0].color.b, c.expected.b) << c.word;
    EXPECT_EQ(d.nodes[0].color.a, c.expected.a) << c.word;
  }
}

TEST(SceneFile, MissingHeaderEntries) {
  SceneDescription d;
  std::string error;
  EXPECT_FALSE(ParseSceneDescription("group A\n", "s.txt", &d, &error));
  EXPECT_EQ(error, "s.txt: no window entry");
  EXPECT_FALSE(ParseSceneDescription("window \"x\" 0 768\n", "s.txt", &d, &error));
  EXPECT_EQ(error, "s.txt:1: bad window size");
}

}  // namespace
}  // namespace platform
