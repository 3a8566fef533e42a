// Everything the scene description declares, loaded: the pictures, the font, the waves and
// the icon. Loaded once and never changed, so several scene trees (a test per case) can share
// one set. BuildTree makes a fresh node tree from the description.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/wave_list.h"
#include "platform/font.h"
#include "platform/image.h"
#include "platform/material_library.h"
#include "platform/scene.h"
#include "platform/scene_file.h"

namespace platform {

struct Assets {
  std::string description_path;  // for messages about the description
  SceneDescription description;
  MaterialLibrary materials;
  Font font;
  WaveList waves;
  Image icon;
};

// Reads the description file in assets_dir and everything it names. On failure returns null
// with one message naming the file (and line) and what is wrong.
std::unique_ptr<Assets> LoadAssets(const std::string& assets_dir, const std::string& scene_file,
                                   std::string* error);

// The scene root with the whole declared tree below it, every sprite with its material.
std::unique_ptr<Group> BuildTree(const Assets& assets);

}  // namespace platform
