// Feeds arbitrary bytes to the scene description parser. Besides the sanitizers' findings, it
// stops at a message that is empty, long or holds a control character, and at a description
// that parsed but breaks a bound the rest of the game relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/scene_file.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckMessage(const std::string& message) {
  Check(message.rfind("fuzz.txt", 0) == 0);
  Check(message.size() <= 512);
  for (const char c : message) {
    const unsigned char u = static_cast<unsigned char>(c);
    Check(u >= 0x20 && u != 0x7F);
  }
}

void CheckDescription(const platform::SceneDescription& d) {
  Check(d.window.width >= 1 && d.window.width <= platform::kMaxWindowSide);
  Check(d.window.height >= 1 && d.window.height <= platform::kMaxWindowSide);
  Check(d.font.pixel_height >= 1 && d.font.pixel_height <= platform::kMaxFontPixels);
  Check(d.font.first <= d.font.last && d.font.last <= 0xFFFF);
  Check(d.materials.size() <= platform::kMaxMaterials);
  Check(d.waves.size() <= platform::kMaxWaves);
  Check(!d.nodes.empty() && d.nodes.size() <= platform::kMaxNodes);
  std::unordered_set<std::string> materials;
  for (const auto& m : d.materials) materials.insert(m.name);
  std::vector<size_t> depth(d.nodes.size());
  for (size_t i = 0; i < d.nodes.size(); ++i) {
    const auto& n = d.nodes[i];
    Check(n.parent >= -1 && n.parent < static_cast<int>(i));  // parents come first
    depth[i] = n.parent < 0 ? 1 : depth[n.parent] + 1;
    Check(depth[i] <= platform::kMaxDepth);
    Check(n.material.empty() || materials.count(n.material));
    Check(n.scale_x > 0 && n.scale_x <= 100);
    for (const float c : {n.color.r, n.color.g, n.color.b, n.color.a}) Check(c >= 0 && c <= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::Result<platform::SceneDescription> d =
      platform::ParseSceneDescription(text, "fuzz.txt");
  if (d) {
    CheckDescription(*d);
  } else {
    CheckMessage(d.message());
  }
  return 0;
}
