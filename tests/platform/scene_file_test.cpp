/*
 * Feeds scene descriptions to ParseSceneDescription as text and checks either the parsed window,
 * font, materials, waves and nodes or the exact error message. Most tests append lines to one
 * shared five-line header, so the line numbers they expect start at 6. Small builders generate the
 * long or deep inputs that reach the limits, and each limit on nesting, node count, line length
 * and window side is tried both at the bound and just past it. The messages are compared whole, so
 * a change of wording in the parser has to be made here too.
 */
#include "platform/scene_file.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// The message of a description that must not parse, or "parsed" when it did.
std::string Failure(const std::string& text, const std::string& file = "scene.txt") {
  // The result tests true when it holds a description. Text that parses by mistake therefore shows
  // up as "parsed" against the expected message instead of ending the test.
  const Result<SceneDescription> d = ParseSceneDescription(text, file);
  return d ? "parsed" : d.message();
}

// Joins the piece to itself without a separator, so a piece meant as a line has to bring its own
// newline.
std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Groups each one level below the last: "group N0", "  group N1", ...
std::string NestedGroups(size_t levels) {
  // The first group has no indent and each further one two spaces more, so NestedGroups(65) ends
  // in a group indented by 128 spaces, the 65th level. The numbers keep the names distinct, since
  // a node name may be used only once.
  std::string out;
  for (size_t i = 0; i < levels; ++i)
    out += std::string(2 * i, ' ') + "group N" + std::to_string(i) + "\n";
  return out;
}

// Groups side by side at the top of the tree.
std::string FlatGroups(size_t count) {
  // Numbered names again, so that a large count runs into the node limit and not into the
  // duplicate-name check.
  std::string out;
  for (size_t i = 0; i < count; ++i) out += "group G" + std::to_string(i) + "\n";
  return out;
}

// Holds five lines, two materials and one wave. The expected line numbers and the counts in the
// limit tests are worked out from these, so adding or removing an entry here shifts them all.
const char kHeader[] =
    "window \"Brumvik!\" 1024 768\n"
    "font /f.ttf 43 U+0020 U+0451\n"
    "material texRock transparent\n"
    "material bk opaque\n"
    "wave menu loop\n";

// Covers one description that uses every kind of entry and returns to an outer level twice, once
// within the tree and once to its top.
TEST(SceneFile, ParsesEntriesAndTree) {
  const std::string text = std::string(kHeader) +
                           "# a comment\n"
                           "wave jump1 once ogg\n"
                           "material texPause transparent english\n"
                           "group Root\n"
                           "  sprite Rock1 material=texRock\n"
                           "  group Inner\n"
                           "    text Score text=\"0 points\" scale=1.2 align=right layout=bottom "
                           "color=0,0,0.61,1 hidden\n"
                           "  sprite Back\n"
                           "group Second\n";
  const Result<SceneDescription> parsed = ParseSceneDescription(text, "scene.txt");
  // Has to stop the test on failure, because the next line reads the description out of the
  // result.
  ASSERT_TRUE(parsed) << parsed.message();
  const SceneDescription& d = *parsed;
  EXPECT_EQ(d.window.caption, "Brumvik!");
  EXPECT_EQ(d.window.width, 1024);
  EXPECT_EQ(d.font.path, "/f.ttf");
  EXPECT_EQ(d.font.pixel_height, 43);
  // The header writes the range as U+0020 to U+0451: the space and the Cyrillic letter 'ё', both
  // included.
  EXPECT_EQ(d.font.first, U' ');
  EXPECT_EQ(d.font.last, U'ё');
  ASSERT_EQ(d.materials.size(), 3u);
  // An entry gives only a name; the folder and the extension are added by the parser. The word
  // "english" adds a second path under textures/en/ and leaves the first as it is.
  EXPECT_EQ(d.materials[0].file, "textures/texRock.png");
  EXPECT_EQ(d.materials[1].file, "textures/bk.png");
  EXPECT_EQ(d.materials[0].english_file, "");
  EXPECT_EQ(d.materials[2].file, "textures/texPause.png");
  EXPECT_EQ(d.materials[2].english_file, "textures/en/texPause.png");
  EXPECT_TRUE(d.materials[0].transparent);
  EXPECT_FALSE(d.materials[1].transparent);
  // Lines count from 1 and the header's lines count too: "bk" stands on the fourth.
  EXPECT_EQ(d.materials[1].line, 4);
  ASSERT_EQ(d.waves.size(), 2u);
  // Waves are .wav files unless the entry ends in "ogg", as jump1 does.
  EXPECT_EQ(d.waves[0].file, "sounds/menu.wav");
  EXPECT_TRUE(d.waves[0].looped);
  EXPECT_EQ(d.waves[0].line, 5);
  EXPECT_EQ(d.waves[1].file, "sounds/jump1.ogg");
  EXPECT_FALSE(d.waves[1].looped);

  // Nodes come out as one flat list in the order they are written, so a parent stands before its
  // children.
  ASSERT_EQ(d.nodes.size(), 6u);
  const char* names[] = {"Root", "Rock1", "Inner", "Score", "Back", "Second"};
  // Indices into the same list, with -1 for a node at the top. Score is under Inner at index 2;
  // Back is indented by two spaces again, so its parent is Root at index 0 and not Inner.
  const int parents[] = {-1, 0, 0, 2, 0, -1};
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    EXPECT_EQ(d.nodes[i].name, names[i]);
    EXPECT_EQ(d.nodes[i].parent, parents[i]) << names[i];
  }
  const auto& score = d.nodes[3];
  EXPECT_EQ(score.kind, NodeKind::Text);
  EXPECT_EQ(score.text, "0 points");
  // A single scale number sets both axes.
  EXPECT_FLOAT_EQ(score.scale_x, 1.2f);
  EXPECT_FLOAT_EQ(score.scale_y, 1.2f);
  EXPECT_EQ(score.alignment, Align::Right);
  EXPECT_EQ(score.layout, Layout::Bottom);
  EXPECT_FLOAT_EQ(score.color.b, 0.61f);
  EXPECT_FALSE(score.visible);
  // The node keeps the material's name, not an index into the materials.
  EXPECT_EQ(d.nodes[1].material, "texRock");
}

TEST(SceneFile, ErrorsNameFileAndLine) {
  struct Case {
    const char* body;  // appended after the five header lines
    // The whole message. Faults of one line carry file and line, while a fault of the file as a
    // whole, such as having no nodes, carries the file name alone.
    const char* expected;
  } cases[] = {
      {"group A\n  sprite A\n", "scene.txt:7: node name 'A' used twice"},
      {"group A\n    sprite B\n", "scene.txt:7: indented deeper than its parent"},
      {"group A\n sprite B\n", "scene.txt:7: indent by two spaces per level"},
      {"sprite A material=texStone\n", "scene.txt:6: node 'A' names unknown material 'texStone'"},
      {"material texRock opaque\ngroup A\n", "scene.txt:6: material 'texRock' declared twice"},
      {"wave menu sometimes\n", "scene.txt:6: expected: wave NAME loop|once [ogg]"},
      {"wave beep sounds/beep.wav once\n", "scene.txt:6: expected: wave NAME loop|once [ogg]"},
      {"wave sounds/beep once\n", "scene.txt:6: 'sounds/beep' is no plain name"},
      {"wave beep once loud\n", "scene.txt:6: expected: wave NAME loop|once [ogg]"},
      {"wave beep once ogg loud\n", "scene.txt:6: expected: wave NAME loop|once [ogg]"},
      {"material rock textures/rock.png opaque\n",
       "scene.txt:6: expected: material NAME transparent|opaque [english]"},
      {"material ../rock opaque\n", "scene.txt:6: '../rock' is no plain name"},
      {"material rock\n", "scene.txt:6: expected: material NAME transparent|opaque [english]"},
      {"material rock opaque german\n",
       "scene.txt:6: expected: material NAME transparent|opaque [english]"},
      {"font F /f.ttf 43 U+0020 U+0451\n", "scene.txt:6: expected: font FILE PIXELS FIRST LAST"},
      {"font /f.ttf 43 U+0451 U+0020\n",
       "scene.txt:6: font characters U+0451..U+0020 are not a range within U+0000..U+FFFF"},
      {"font /f.ttf big U+0020 U+0451\n", "scene.txt:6: bad font size or character range"},
      {"text T scale=big\n", "scene.txt:6: bad scale 'big': a number above 0, at most 100"},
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
  for (const Case& c : cases) EXPECT_EQ(Failure(kHeader + std::string(c.body)), c.expected);
}

// Damaged or hostile files: each is refused at its line with a short message that shows what it
// quotes in full, control characters included, however long the line.
TEST(SceneFile, DamagedDescriptionsAreRefusedWithShortMessages) {
  const std::string header = kHeader;
  const struct {
    // A std::string and not a plain pointer, because some rows contain a zero byte that would end
    // a C string early. Those rows pass their length: "group A\0B\n" is 10 bytes.
    std::string text;
    std::string expected;
  } cases[] = {
      {header + std::string("group A\0B\n", 10), "scene.txt:6: control character in 'group A\\0B'"},
      {header + std::string("# a\0comment\n", 12),
       "scene.txt:6: control character in '# a\\0comment'"},
      {header + "text T text=\"ring\a\x1b[0m\"\n",
       "scene.txt:6: control character in 'text T text=\"ring\\x07\\x1B[0m\"'"},
      {header + "text T text=\"" + std::string(5000, 'x') + "\"\n",
       "scene.txt:6: line longer than 4096 bytes: 'text T text=\"" + std::string(27, 'x') + "...'"},
      {header + Repeat("# filler\n", 120000), "scene.txt: larger than 1048576 bytes"},
      {header + std::string(5 << 20, 'x'), "scene.txt: larger than 1048576 bytes"},
      {header + NestedGroups(65), "scene.txt:70: nodes nest deeper than 64 levels"},
      {header + FlatGroups(10001), "scene.txt:10006: more than 10000 nodes"},
      {header + "window \"x\" 100000 768\n",
       "scene.txt:6: window size 100000x768 is not within 1..8192 a side"},
      {header + "window \"x\" 1024 8193\n",
       "scene.txt:6: window size 1024x8193 is not within 1..8192 a side"},
      {header + "window \"x\" 99999999999 768\n", "scene.txt:6: bad window size"},
      {header + "font /f.ttf 5000 U+0020 U+0451\n",
       "scene.txt:6: font size 5000 is not within 1..256 pixels"},
      {header + "font /f.ttf 3000 U+0020 U+0451\n",
       "scene.txt:6: font size 3000 is not within 1..256 pixels"},
      {header + "font /f.ttf 0 U+0020 U+0451\n",
       "scene.txt:6: font size 0 is not within 1..256 pixels"},
      {header + "font /f.ttf 43 U+0020 U+10000\n",
       "scene.txt:6: font characters U+0020..U+10000 are not a range within U+0000..U+FFFF"},
      {header + "font /f.ttf 256 U+0020 U+0451\n",
       "scene.txt:6: 1074 characters at 256 pixels are too many for one font atlas"},
      {header + "font /f.ttf 12 U+0000 U+FFFF\n",
       "scene.txt:6: 65536 characters at 12 pixels are too many for one font atlas"},
      {header + Repeat("material m transparent\n", 1) + "material m opaque\n",
       "scene.txt:7: material 'm' declared twice"},
      {header + "text T scale=1e30\n",
       "scene.txt:6: bad scale '1e30': a number above 0, at most 100"},
      {header + "text T scale=nan\n",
       "scene.txt:6: bad scale 'nan': a number above 0, at most 100"},
      {header + "text T scale=0\n", "scene.txt:6: bad scale '0': a number above 0, at most 100"},
      {header + "text T color=2,0,0,1\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {header + "text T color=nan,0,0,1\n", "scene.txt:6: color is R,G,B,A, #RRGGBB or #RRGGBBAA"},
      {header + "button " + std::string(3000, 'b') + "\n", "scene.txt:6: unknown entry 'button'"},
      {header + std::string(3000, 'b') + "\n",
       "scene.txt:6: unknown entry '" + std::string(40, 'b') + "...'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Failure(c.text), c.expected);
}

TEST(SceneFile, TooManyMaterialsOrWaves) {
  std::string materials, waves;
  for (int i = 0; i < 1025; ++i) {
    materials += "material m" + std::to_string(i) + " opaque\n";
    waves += "wave w" + std::to_string(i) + " once\n";
  }
  // The header declares two materials and one wave on lines 1 to 5.
  EXPECT_EQ(Failure(kHeader + materials), "scene.txt:1028: more than 1024 materials");
  // The header has only one wave, so the 1024th added one is the first too many, a line later than
  // for the materials.
  EXPECT_EQ(Failure(kHeader + waves), "scene.txt:1029: more than 1024 waves");
}

// Every bound is inclusive: a description right at each of them still parses.
TEST(SceneFile, DescriptionsAtTheBoundsParse) {
  const std::string header = kHeader;
  // The comment lines are "# " plus 4094 bytes, 4096 in all, and one byte less where a carriage
  // return takes its place. The font rows trade size against count: 128 characters fit at 256
  // pixels, and all 65536 fit at 1 pixel though not at 12. Tabs separate words as spaces do.
  const std::string at_bounds[] = {
      header + "# " + std::string(4094, 'x') + "\ngroup A\n",
      header + "# " + std::string(4093, 'x') + "\r\ngroup A\n",
      header + NestedGroups(64),
      header + FlatGroups(10000),
      header + "window \"x\" 8192 8192\ngroup A\n",
      header + "font /f.ttf 256 U+0020 U+009F\ngroup A\n",
      header + "font /f.ttf 1 U+0000 U+FFFF\ngroup A\n",
      header + "text\tT\ttext=\"tab\"\n",
      header + "text T scale=100\n",
  };
  // Only the start of the text is printed on a failure, since some of these run to thousands of
  // lines.
  for (const std::string& text : at_bounds)
    EXPECT_EQ(Failure(text), "parsed") << text.substr(0, 200);

  const Result<SceneDescription> deep = ParseSceneDescription(header + NestedGroups(64), "s");
  ASSERT_TRUE(deep);
  ASSERT_EQ(deep->nodes.size(), 64u);
  // Starts at 1 because the first group has no parent. Every later one must hang on the group just
  // before it, which shows that the deepest level is attached correctly and not merely accepted.
  for (size_t i = 1; i < deep->nodes.size(); ++i)
    EXPECT_EQ(deep->nodes[i].parent, static_cast<int>(i) - 1);
}

TEST(SceneFile, ColoursAsBytesOrFractions) {
  const struct {
    const char* word;
    // Two hex digits make one channel: in #238E23, 0x23 is 35 and 0x8E is 142. Six digits leave
    // alpha at 1; with eight the last pair is alpha, so #00000080 is black at 128 / 255. Digits
    // may be in either case.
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
    const Result<SceneDescription> parsed =
        ParseSceneDescription(std::string(kHeader) + "text T color=" + c.word + "\n", "scene.txt");
    ASSERT_TRUE(parsed) << parsed.message();
    const SceneDescription& d = *parsed;
    // Checked before node 0 is read below; an empty list would make that access invalid.
    ASSERT_EQ(d.nodes.size(), 1u);
    // Exactly byte / 255, so a colour drawn through 8-bit channels comes back as written.
    EXPECT_EQ(d.nodes[0].color.r, c.expected.r) << c.word;
    EXPECT_EQ(d.nodes[0].color.g, c.expected.g) << c.word;
    EXPECT_EQ(d.nodes[0].color.b, c.expected.b) << c.word;
    EXPECT_EQ(d.nodes[0].color.a, c.expected.a) << c.word;
  }
}

TEST(SceneFile, MissingHeaderEntries) {
  // No single line is at fault when an entry is absent, so the message has no line number.
  EXPECT_EQ(Failure("group A\n", "s.txt"), "s.txt: no window entry");
  // The size is checked as its line is read, so this error comes before any complaint about the
  // entries still absent.
  EXPECT_EQ(Failure("window \"x\" 0 768\n", "s.txt"),
            "s.txt:1: window size 0x768 is not within 1..8192 a side");
}

}  // namespace
}  // namespace platform
