#include "platform/scene_file.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

const char kHeader[] =
    "window \"Brumvik!\" 1024 768\n"
    "font WinFont /f.ttf 43 U+0020 U+0451\n"
    "material texRock textures/texRock.png transparent\n"
    "material bk textures/bk.png opaque\n"
    "wave menu sounds/menu.wav loop\n";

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
  EXPECT_EQ(d.font.first, U' ');
  EXPECT_EQ(d.font.last, U'ё');
  ASSERT_EQ(d.materials.size(), 2u);
  EXPECT_TRUE(d.materials[0].transparent);
  EXPECT_FALSE(d.materials[1].transparent);
  ASSERT_EQ(d.waves.size(), 1u);
  EXPECT_TRUE(d.waves[0].looped);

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
      {"material texRock x.png opaque\ngroup A\n",
       "scene.txt:6: material 'texRock' declared twice"},
      {"wave menu x.wav sometimes\n", "scene.txt:6: expected: wave NAME FILE loop|once"},
      {"text T scale=big\n", "scene.txt:6: bad scale 'big'"},
      {"group G material=bk\n", "scene.txt:6: 'material' does not apply to a group"},
      {"text T color=1,0\n", "scene.txt:6: color is R,G,B,A"},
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
