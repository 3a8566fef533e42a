// The lines a scripted run prints about the game, on a headless game after start-up.
#include "app/printable.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "core/form.h"
#include "core/my_game.h"
#include "platform/scene.h"

using namespace brumvik;

namespace {

// Checks the text that printable::Print gives for a named value, scene node or sound query, and
// the number and string formatting beneath it. The fixture starts a game for each case and runs it
// briefly. Most cases then set game or node state directly and compare the printed line in full,
// with no frame in between that could change that state. The sound case does run frames, and its
// steps depend on their order, because reading the played sounds also empties their list.
class Printable : public testing::Test {
 protected:
  void SetUp() override { g_.Frames(6, 0.016); }

  // A name that prints nothing is reported as a failure but does not stop the case: the empty
  // string returned then fails the caller's comparison too.
  std::string Line(const std::string& name) {
    const std::optional<std::string> line = printable::Print(g_, name);
    EXPECT_TRUE(line) << name;
    return line.value_or("");
  }

  HeadlessGame g_{1024, 768, 3};
};

TEST_F(Printable, ValuesOfTheGameAndTheGlobals) {
  Game.PlayObject.RocksCollisionCircle[1].Radius = 403.5f;
  // The printed name leaves out InUse: Game.PlayObject.Domiki[3] reads this flag and writes it as
  // 1 or 0.
  Game.PlayObject.Domiki.InUse[3] = true;
  Game.PlayObject.Domiki.InUse[4] = false;
  Game.TitleObject.KeyTimer = 0.016f;
  Game.PlayMode = _pmAppear;
  // A sprite pointer prints as the name of its node, and a null one as "none".
  Game.CloudObjects.Clouds[2].CloudSprite = g_.form().Cloud3;
  Game.CloudObjects.Clouds[3].CloudSprite = nullptr;
  Game.Score = -153;
  const struct {
    const char* name;
    const char* line;
  } cases[] = {
      {"Game.GameMode", "Game.GameMode=_gmTalmoren"},
      {"DivTen", "DivTen=102"},
      {"JUMPMUL", "JUMPMUL=7.1552796"},
      {"WithRocks", "WithRocks=1"},
      {"JustStarted", "JustStarted=0"},
      {"Game.RecordsObject.RecordsTable[0].Name",
       "Game.RecordsObject.RecordsTable[0].Name=\"Игрок 1\""},
      {"Game.RecordsObject.RecordsTable[8].Score", "Game.RecordsObject.RecordsTable[8].Score=100"},
      {"Game.PlayObject.RocksCollisionCircle[1].Radius",
       "Game.PlayObject.RocksCollisionCircle[1].Radius=403.5"},
      {"Game.PlayObject.Domiki[3]", "Game.PlayObject.Domiki[3]=1"},
      {"Game.PlayObject.Domiki[4]", "Game.PlayObject.Domiki[4]=0"},
      {"Game.TitleObject.KeyTimer", "Game.TitleObject.KeyTimer=0.016"},
      {"Game.PlayMode", "Game.PlayMode=_pmAppear"},
      {"Game.CloudObjects.Clouds[2].CloudSprite", "Game.CloudObjects.Clouds[2].CloudSprite=Cloud3"},
      {"Game.CloudObjects.Clouds[3].CloudSprite", "Game.CloudObjects.Clouds[3].CloudSprite=none"},
      {"Game.Score", "Game.Score=-153"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.name), c.line) << c.name;
}

// Where the C++ library cannot write floats with to_chars (the web build's), printf stands in:
// it must write the very same text, or the same game would print differently there.
TEST(PrintableNumber, ByPrintfWritesWhatToCharsWrites) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.1f, 0.016f, 1e-4f, 1e5f, 123456.0f,
                               1234567.0f, 1e20f, 3e-38f, 1e-45f, 3.4028235e38f, -403.5f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), 16777216.0f, 0.3f};
  // And a spread over every exponent, with varied digits.
  std::uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    // The unsigned product wraps modulo 2^32, so the sequence is the same on every run: 12345 is
    // followed by 87628868.
    bits = bits * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // Random bits can form a NaN, which is left out; infinities stay in.
    if (!std::isnan(f)) values.push_back(f);
  }
  for (const float v : values) {
    char buffer[64];
    // With no format given, to_chars writes the shortest text that reads back as the same float.
    // It adds no terminating zero, so the string is built from the two pointers.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    ASSERT_EQ(printable::NumberByPrintf(v), std::string(buffer, end)) << std::hexfloat << v;
  }
}

TEST_F(Printable, NumbersAndTexts) {
  const struct {
    float value;
    const char* text;
  } numbers[] = {
      {153.0f, "153"}, {403.5f, "403.5"}, {0.016f, "0.016"}, {0.1f, "0.1"}, {-2.25f, "-2.25"},
  };
  for (const auto& c : numbers) EXPECT_EQ(printable::Number(c.value), c.text) << c.text;
  const struct {
    const char* utf8;
    const char* quoted;
  } texts[] = {
      {"a\"b\\c\nd\x01", R"("a\"b\\c\nd\u0001")"},
      {"x\ry\tz\x7f", R"("x\ry\u0009z\u007f")"},
      {"Игрок", "\"Игрок\""},
      {"", "\"\""},
  };
  for (const auto& c : texts) EXPECT_EQ(printable::Quote(c.utf8), c.quoted) << c.quoted;
}

TEST_F(Printable, Nodes) {
  platform::Sprite& fennok = *g_.form().Fennok;  // its picture is "talmoren"

  fennok.position = {403.5f, 153};
  fennok.width = 64;
  fennok.height = 32.25f;
  fennok.rotation = -90;
  platform::Text& version = *g_.form().Version;
  version.position = {10, 0.5f};
  version.text = "a\"b\\c\nd\x01";
  g_.form().Cloud2->material = nullptr;

  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"Fennok",
       "Fennok shown=" + std::string(fennok.IsShown() ? "1" : "0") +
           " visible=1 x=403.5 y=153 width=64 height=32.25 rotation=-90 material=talmoren"},
      {"Version", "Version shown=" + std::string(version.IsShown() ? "1" : "0") +
                      " visible=1 x=10 y=0.5 text=\"a\\\"b\\\\c\\nd\\u0001\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.name), c.line) << c.name;
  EXPECT_NE(Line("Cloud2").find(" material=none"), std::string::npos);

  // Shown needs the node and every parent visible; visible is the node's own flag.
  ASSERT_NE(fennok.parent(), nullptr);
  fennok.visible = true;
  fennok.parent()->visible = false;
  // The first 26 characters end at the "x" of the position, so the comparison covers both flags
  // and nothing after them.
  EXPECT_EQ(Line("Fennok").substr(0, 26), "Fennok shown=0 visible=1 x");
  fennok.visible = false;
  EXPECT_EQ(Line("Fennok").substr(0, 26), "Fennok shown=0 visible=0 x");
  // Climbs from the sprite to the root, since one hidden ancestor would keep shown at 0.
  for (platform::Node* n = &fennok; n; n = n->parent()) n->visible = true;
  EXPECT_EQ(Line("Fennok").substr(0, 26), "Fennok shown=1 visible=1 x");
  // A group has only its flags.
  EXPECT_EQ(Line("SceneClouds").rfind("SceneClouds shown=", 0), 0u);
  EXPECT_EQ(Line("SceneClouds").find(" x="), std::string::npos);
}

TEST_F(Printable, PlayedAndMusic) {
  // Printing "played" clears the list, so the steps below start from an empty one. Printing
  // "music" leaves it alone: "menu" is still listed in the step after.
  Line("played");  // whatever start-up played
  const struct {
    const char* action;
    const char* name;
    const char* line;
  } steps[] = {
      {"beep", "played", "played=beep1"},    {"", "played", "played="},
      {"menu", "music", "music=menu"},       {"", "played", "played=menu"},
      {"records", "music", "music=records"}, {"beep", "played", "played=records,beep1"},
  };
  for (const auto& s : steps) {
    const std::string action = s.action;
    if (action == "beep") g_.form().SoundPlay(action);
    if (action == "menu" || action == "records") g_.form().MusicPlay(action);
    g_.Frame(0.016);
    EXPECT_EQ(Line(s.name), s.line) << s.action << " " << s.name;
  }
}

TEST_F(Printable, UnknownNames) {
  // Among these are an index one past the nine records, an object without a field and a name
  // differing only in case.
  for (const char* name : {"Nothing", "Game.Score2", "Game.PlayObject.Domiki[7]", "Game.PlayObject",
                           "Game.RecordsObject.RecordsTable[9].Score", "game.Score", ""}) {
    // Print is called directly because Line would count the missing result as a failure.
    EXPECT_FALSE(printable::Print(g_, name)) << name;
  }
}

}  // namespace
