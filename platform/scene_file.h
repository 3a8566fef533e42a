// The scene description: one text file that declares the window, the materials, the font,
// the waves and the whole node tree. The format is documented at the top of the file itself
// (assets/scene.txt). Parsing is separate from loading so either can fail with a clear message.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/scene.h"
#include "platform/status.h"

namespace platform {

// How much a description may ask for; anything more is refused with the file and line. Each is
// far above what the game's own scene uses (in brackets), and low enough that a damaged file
// cannot make the game take much memory or time.
inline constexpr size_t kMaxDescriptionBytes = 1 << 20;  // (8 KB)
inline constexpr size_t kMaxLineBytes = 4096;            // (about 100)
// Building, drawing and finding nodes walk the whole tree every time.
inline constexpr size_t kMaxNodes = 10000;  // (118)
// Drawing and finding a node recurse once per level.
inline constexpr size_t kMaxDepth = 64;        // (4)
inline constexpr size_t kMaxMaterials = 1024;  // each one a picture file (59)
inline constexpr size_t kMaxWaves = 1024;      // each one a sound file (31)
// A side of the window: above any screen (an 8K one is 7680 wide), below what takes a renderer
// hundreds of megabytes to fill.
inline constexpr int kMaxWindowSide = 8192;           // (1024 x 768)
inline constexpr int kMaxFontPixels = kMaxPixelSize;  // the font's own bound (43)
// The font atlas takes about characters x pixels x pixels of memory: 8M keeps it near 32 MiB,
// a 1024 x 8192 texture at most.
inline constexpr long long kMaxFontAtlasPixels = 1 << 23;  // (1074 x 43 x 43, about 2M)

struct SceneDescription {
  struct Window {
    std::string caption;
    int width = 0, height = 0;
    std::string icon;  // path relative to the assets folder, or empty
    int line = 0;
  } window;
  struct Font {
    std::string path;  // relative to the assets folder, or absolute for a system font
    int pixel_height = 0;
    char32_t first = 0, last = 0;
    int line = 0;
  } font;
  struct Material {
    std::string name;
    std::string file;  // MaterialFile(name)
    bool transparent = true;
    int line = 0;
    std::string english_file;  // EnglishMaterialFile(name) when it has an English picture
  };
  struct Wave {
    std::string name;
    std::string file;  // WaveFile(name, type)
    bool looped = false;
    int line = 0;
  };
  struct NodeSpec {
    NodeKind kind = NodeKind::Group;
    std::string name;
    int line = 0;
    int parent = -1;  // index into nodes, -1 for the scene root
    bool visible = true;
    std::string material;  // sprites
    std::string text;      // texts
    float scale_x = 1, scale_y = 1;
    Align alignment = Align::Left;
    Layout layout = Layout::Top;
    Color color;
  };

  std::vector<Material> materials;
  std::vector<Wave> waves;
  std::vector<NodeSpec> nodes;  // in tree order
};

// Where a material's picture and a wave's clip live, relative to the assets folder: the name
// decides the file, textures/NAME.png and sounds/NAME.wav (sounds/NAME.ogg for a clip the
// description marks ogg: the web page ships most of its sound as Ogg Vorbis).
enum class WaveType { kWav, kOgg };
std::string MaterialFile(const std::string& name);
// The English picture of a material with words on it: textures/en/NAME.png.
std::string EnglishMaterialFile(const std::string& name);
std::string WaveFile(const std::string& name, WaveType type = WaveType::kWav);

// Parses the text of a description. A failure says "file:line: what" (or "file: what" for the
// file as a whole); what it quotes from the file is cut short and shows control characters as
// \0 or \xNN, so a damaged line never floods or cuts the message.
Result<SceneDescription> ParseSceneDescription(std::string_view text, const std::string& file_name);

}  // namespace platform
