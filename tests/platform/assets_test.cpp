#include "platform/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A scratch assets folder with one good picture, which each case breaks in its own way.
class AssetsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brumvik-assets-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_ / "textures");
    fs::create_directories(dir_ / "sounds");
    const uint8_t pixels[4 * 4 * 4] = {};
    std::string error;
    ASSERT_TRUE(SavePng((dir_ / "textures/ok.png").string(), 4, 4, pixels, &error)) << error;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // Loads and waits for the pictures: the message of whichever step failed, or "".
  std::string Load() {
    std::string error;
    auto assets = LoadAssets(dir_.string(), "scene.txt", &error);
    if (assets) {
      assets->WaitUntilLoaded();
      error = assets->LoadError();
      if (error.empty()) return "";
    }
    EXPECT_FALSE(error.empty());
    return error.substr(error.find("scene.txt"));  // drop the scratch folder
  }

  static std::string Scene(const std::string& more) {
    return "window \"t\" 64 48\n"
           "font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf 12 U+0020 U+007E\n"
           "material ok transparent\n" +
           more + "group Root\n  sprite S material=ok\n";
  }

  fs::path dir_;
};

TEST_F(AssetsTest, LoadsAndBuildsTree) {
  Write("scene.txt", Scene(""));
  std::string error;
  auto assets = LoadAssets(dir_.string(), "scene.txt", &error);
  ASSERT_TRUE(assets) << error;
  EXPECT_EQ(assets->materials.size(), 1u);
  auto root = BuildTree(*assets);
  ASSERT_EQ(root->child_count(), 1u);
  auto* sprite = static_cast<Sprite*>(root->child(0)->FindChild("S"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->material, assets->materials.Find("ok"));
  assets->WaitUntilLoaded();
  EXPECT_EQ(assets->LoadError(), "");
  EXPECT_TRUE(assets->materials.Ready(0));
  EXPECT_EQ(sprite->material->image.width, 4);
  EXPECT_TRUE(assets->font.Loaded());
  EXPECT_EQ(assets->waves.Count(), 0);
}

TEST_F(AssetsTest, BrokenAssetsGiveOneClearMessage) {
  const struct {
    const char* more;  // an extra scene line before the tree (line 4)
    const char* file;  // written into the folder first, or null
    std::string contents;
    const char* named;  // the message names this file
  } cases[] = {
      {"material gone opaque\n", nullptr, "", "textures/gone.png"},
      {"material bad opaque\n", "textures/bad.png", std::string("\x89PNG\r\n\x1a\nnot really"),
       "textures/bad.png"},
  };
  for (const auto& c : cases) {
    Write("scene.txt", Scene(c.more));
    if (c.file) Write(c.file, c.contents);
    const std::string message = Load();
    EXPECT_EQ(message.rfind("scene.txt:4: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
}

// A sound file that is missing or broken does not stop the game: its clip is declared all the
// same, and the clip bank reports it and keeps it silent.
TEST_F(AssetsTest, MissingOrBrokenWavesStillLoad) {
  Write("scene.txt", Scene("wave beep once\nwave menu loop\n"));
  Write("sounds/menu.wav", "RIFF");
  std::string error;
  auto assets = LoadAssets(dir_.string(), "scene.txt", &error);
  ASSERT_TRUE(assets) << error;
  EXPECT_EQ(assets->waves.Count(), 2);
  EXPECT_TRUE(assets->waves.Find("beep"));
  EXPECT_TRUE(assets->waves.Find("menu"));
}

TEST_F(AssetsTest, MissingDescriptionOrFont) {
  EXPECT_EQ(Load(), "scene.txt: cannot open the scene description");
  Write("scene.txt", "window \"t\" 64 48\nfont /nonexistent.ttf 12 U+0020 U+007E\ngroup Root\n");
  std::string error;
  EXPECT_FALSE(LoadAssets(dir_.string(), "scene.txt", &error));
  EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
