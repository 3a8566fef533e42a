// The bitmap font: a range of characters rasterised once into one white atlas, tinted when
// drawn. A visible character the font lacks (outside the range or missing from the file) draws
// as a hollow box, so a name in a script the font does not cover still shows it has letters.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image.h"
#include "platform/scene.h"
#include "platform/status.h"

namespace platform {

// The largest em size the font is rasterised at; the scene description holds to it as well.
inline constexpr int kMaxPixelSize = 256;
// The most characters one font range may span (the whole Basic Multilingual Plane).
inline constexpr std::size_t kMaxFontCharacters = 0x10000;
// The atlas never grows past this many pixels on either side.
inline constexpr int kMaxAtlasSide = 8192;

struct Glyph {
  int atlas_x = 0, atlas_y = 0, width = 0, height = 0;  // rectangle in the atlas
  int left = 0;  // from the pen position to the glyph's left edge
  int top = 0;   // from the baseline up to the glyph's top edge
  int advance = 0;
};

class Font {
 public:
  // Rasterises characters first..last of a TrueType file at a pixel height (the em size),
  // 1..kMaxPixelSize, over at most kMaxFontCharacters characters. Fails with a message when the
  // size or range is out of bounds, the file is no font FreeType can read, or the glyphs would
  // not fit an atlas of kMaxAtlasSide; fails with "cancelled" soon after *cancel becomes true.
  // A failed load leaves the font as it was.
  Status Load(const std::string& path, int pixel_height, char32_t first, char32_t last,
              const std::atomic<bool>* cancel = nullptr);

  // True once Load has succeeded; from any thread (the font may be rasterised on a worker).
  bool Loaded() const { return loaded_.load(std::memory_order_acquire); }

  // The glyph drawn for a character: its own, or the replacement box for a visible character
  // the font lacks; nullptr for one that draws nothing and takes no room (control and
  // invisible formatting characters the font has no glyph for).
  const Glyph* Find(char32_t c) const;
  // True when the font has a glyph of its own for the character.
  bool Covers(char32_t c) const;
  const Glyph& replacement() const { return replacement_; }
  // White glyphs with their coverage as alpha; empty once released.
  const Image& atlas() const { return atlas_; }
  // Frees the atlas pixels once they live on as a texture; the glyph metrics stay.
  void ReleaseAtlasPixels() { atlas_.rgba = Pixels(); }
  int line_height() const { return line_height_; }
  int ascent() const { return ascent_; }

 private:
  std::atomic<bool> loaded_{false};
  char32_t first_ = 0;
  std::vector<Glyph> glyphs_;
  std::vector<bool> covered_;  // by character, like glyphs_
  Glyph replacement_;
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

// Decodes one UTF-8 character at *pos and moves past it; malformed bytes, a lone surrogate and
// a value past U+10FFFF give U+FFFD. A surrogate pair encoded as two three-byte sequences (as
// text converted from UTF-16 one unit at a time arrives) is one character.
char32_t NextChar(std::string_view text, size_t* pos);

// The width of one line of UTF-8 text at scale 1, in pixels: the advances of its glyphs,
// replacements included, exactly as LayoutText places them.
float LineWidth(const Font& font, std::string_view line);

// The line as it fits in max_width pixels at the given scale: unchanged when it fits, else cut
// at a character and ended with an ellipsis (U+2026 when the font has it, else "..."), spaces
// before the cut dropped. At least the ellipsis is kept, however narrow the room.
std::string FitLine(const Font& font, std::string_view line, float max_width, float scale = 1);

// Places the glyphs of a text node: each line aligned on the anchor (left, centre, right), the
// block below, around or above it (top, centre, bottom), scaled. A break at the very end of the
// text starts no further line. Appends to *out; allocates only while *out grows.
void LayoutText(const Font& font, const Text& text, std::vector<GlyphQuad>* out);

}  // namespace platform
