// The scene description: one text file that declares the window, the materials, the font,
// the waves and the whole node tree. The format is documented at the top of the file itself
// (assets/scene.txt). Parsing is separate from loading so either can fail with a clear message.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace platform {

struct SceneDescription {
  struct Window {
    std::string caption;
    int width = 0, height = 0;
    std::string icon;  // path relative to the assets folder, or empty
  } window;
  struct Font {
    std::string path;  // relative to the assets folder, or absolute for a system font
    int pixel_height = 0;
    char32_t first = 0, last = 0;
  } font;
  struct Material {
    std::string name;
    std::string file;  // MaterialFile(name)
    bool transparent = true;
    int line = 0;
  };
  struct Wave {
    std::string name;
    std::string file;  // WaveFile(name)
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
// decides the file, textures/NAME.png and sounds/NAME.wav.
std::string MaterialFile(const std::string& name);
std::string WaveFile(const std::string& name);

// Parses the text of a description. On failure returns false with "file:line: what" in *error.
bool ParseSceneDescription(const std::string& text, const std::string& file_name,
                           SceneDescription* out, std::string* error);

}  // namespace platform
