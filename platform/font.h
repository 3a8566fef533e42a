// The bitmap font: a range of characters rasterised once into one white atlas, tinted when
// drawn. Characters outside the range draw nothing.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/scene.h"

namespace platform {

struct Glyph {
  int atlas_x = 0, atlas_y = 0, width = 0, height = 0;  // rectangle in the atlas
  int left = 0;  // from the pen position to the glyph's left edge
  int top = 0;   // from the baseline up to the glyph's top edge
  int advance = 0;
};

class Font {
 public:
  // Rasterises characters first..last of a TrueType file at a pixel height (the em size).
  bool Load(const std::string& path, int pixel_height, char32_t first, char32_t last,
            std::string* error);

  // True once Load has succeeded; from any thread (the font may be rasterised on a worker).
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }

  // nullptr outside the range.
  const Glyph* Find(char32_t c) const;
  // White glyphs with their coverage as alpha; empty once released.
  const Image& atlas() const { return atlas_; }
  // Frees the atlas pixels once they live on as a texture; the glyph metrics stay.
  void ReleaseAtlasPixels() { std::vector<uint8_t>().swap(atlas_.rgba); }
  int line_height() const { return line_height_; }
  int ascent() const { return ascent_; }

 private:
  std::atomic<bool> loaded_{false};
  char32_t first_ = 0;
  std::vector<Glyph> glyphs_;
  Image atlas_;
  int line_height_ = 0;
  int ascent_ = 0;
};

// One glyph placed on screen.
struct GlyphQuad {
  const Glyph* glyph;
  float x, y, width, height;  // top-left corner and size in viewport pixels
};

// Finds the line that starts at *pos in UTF-8 text: returns it without its break and moves *pos
// past the break. A line ends at LF, CR, CR LF or LF CR (each pair is one break).
std::string_view NextLine(std::string_view text, size_t* pos);

// Decodes one UTF-8 character at *pos and moves past it; malformed bytes give U+FFFD.
char32_t NextChar(std::string_view text, size_t* pos);

// Places the glyphs of a text node: each line aligned on the anchor (left, centre, right), the
// block below, around or above it (top, centre, bottom), scaled. A break at the very end of the
// text starts no further line. Appends to *out; allocates only while *out grows.
void LayoutText(const Font& font, const Text& text, std::vector<GlyphQuad>* out);

}  // namespace platform
