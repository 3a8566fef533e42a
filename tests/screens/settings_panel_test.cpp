// The settings panel at the window sizes the game meets, in both languages: its words stay in
// the window and clear of one another, and a pointer finds each row and each arrow where they
// are drawn.
#include "screens/settings_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/headless_game.h"
#include "core/form.h"
#include "core/my_game.h"
#include "core/settings.h"
#include "platform/font.h"
#include "platform/keys.h"

using namespace brumvik;

namespace {

struct Box {
  float left, top, right, bottom;
  bool Meets(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

// The rectangles of the panel's shown words, by node name.
std::vector<std::pair<std::string, Box>> Words(const TForm1& f) {
  std::vector<std::pair<std::string, Box>> boxes;
  for (size_t i = 0; i < f.SetRowsDummy->child_count(); ++i) {
    const auto& text = static_cast<const platform::Text&>(*f.SetRowsDummy->child(i));
    std::vector<platform::GlyphQuad> glyphs;
    platform::LayoutText(f.WinFont, text, &glyphs);
    if (!text.IsShown() || glyphs.empty()) continue;
    Box b = {glyphs[0].x, glyphs[0].y, glyphs[0].x, glyphs[0].y};
    for (const platform::GlyphQuad& q : glyphs) {
      b.left = std::min(b.left, q.x);
      b.top = std::min(b.top, q.y);
      b.right = std::max(b.right, q.x + q.width);
      b.bottom = std::max(b.bottom, q.y + q.height);
    }
    boxes.emplace_back(text.name(), b);
  }
  return boxes;
}

TEST(SettingsPanel, WordsStayInTheWindowApartAndUnderThePointer) {
  const struct {
    int width, height;
  } sizes[] = {{1024, 768}, {844, 390}, {640, 480}, {1280, 1024}, {1366, 768}, {1920, 1080}};
  for (const auto& size : sizes) {
    HeadlessGame g(size.width, size.height, 1);
    g.Frames(6, 0.016);
    TForm1& f = g.form();
    for (const Language language : {Language::kRussian, Language::kEnglish}) {
      PlayerSettings = Settings{};
      PlayerSettings.language = language;
      // The longest values: two long key names on one control.
      ASSERT_TRUE(PlayerSettings.SetKeys(
          Control::kJump,
          {platform::VirtualKeyFromName("PageDown"), platform::VirtualKeyFromName("NumPad5")}));
      Game.SetScene(f.SceneSettings);
      for (int row = 0; row < 10; ++row) {
        if (row == 7 && !f.SetFullscreen->visible) continue;  // the browser's panel lacks it
        SettingsChoose(row * 3);
        const std::string where = std::to_string(size.width) + "x" + std::to_string(size.height) +
                                  " " + std::string(CodeOfLanguage(language)) + " row " +
                                  std::to_string(row);
        ASSERT_EQ(Game.SettingsPanel.Row, row) << where;
        const auto words = Words(f);
        for (size_t i = 0; i < words.size(); ++i) {
          const Box& b = words[i].second;
          EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= size.width && b.bottom <= size.height)
              << where << ": " << words[i].first << " leaves the window";
          for (size_t j = i + 1; j < words.size(); ++j)
            EXPECT_FALSE(b.Meets(words[j].second))
                << where << ": " << words[i].first << " meets " << words[j].first;
        }
        // The bar's middle is the row's; the arrows, where shown, step its value.
        EXPECT_EQ(SettingsTarget(f.SetBar->position), row * 3) << where;
        if (f.SetLeft->visible) {
          EXPECT_EQ(SettingsTarget(f.SetLeft->position), row * 3 + 1) << where;
          EXPECT_EQ(SettingsTarget(f.SetRight->position), row * 3 + 2) << where;
        }
      }
    }
  }
  PlayerSettings = Settings{};
}

}  // namespace
