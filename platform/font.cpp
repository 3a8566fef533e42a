#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kPad = 1;  // keeps linear filtering from bleeding between glyphs

struct FreeTypeFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
};

}  // namespace

bool Font::Load(const std::string& path, int pixel_height, char32_t first, char32_t last,
                std::string* error) {
  FreeTypeFace ft;
  if (FT_Init_FreeType(&ft.lib) != 0) {
    *error = "cannot start FreeType";
    return false;
  }
  if (FT_New_Face(ft.lib, path.c_str(), 0, &ft.face) != 0) {
    *error = path + ": cannot read font";
    return false;
  }
  if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixel_height)) != 0) {
    *error = path + ": cannot size font";
    return false;
  }
  first_ = first;
  glyphs_.assign(last - first + 1, Glyph{});
  ascent_ = static_cast<int>(ft.face->size->metrics.ascender >> 6);
  line_height_ = static_cast<int>(ft.face->size->metrics.height >> 6);

  // Render every glyph once to learn its size, packing them in shelves as we go.
  std::vector<std::vector<uint8_t>> bitmaps(glyphs_.size());
  int x = kPad, y = kPad, shelf = 0;
  for (char32_t c = first; c <= last; ++c) {
    Glyph& g = glyphs_[c - first];
    // A character the font lacks draws nothing (rather than the font's box).
    const FT_UInt index = FT_Get_Char_Index(ft.face, c);
    if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    if (x + g.width + kPad > kAtlasWidth) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    g.atlas_x = x;
    g.atlas_y = y;
    x += g.width + kPad;
    shelf = std::max(shelf, g.height);
    auto& pixels = bitmaps[c - first];
    pixels.resize(static_cast<size_t>(g.width) * g.height);
    for (int row = 0; row < g.height; ++row) {
      std::copy_n(bm.buffer + row * bm.pitch, g.width, pixels.begin() + row * g.width);
    }
  }
  const int height = y + shelf + kPad;  // textures need no power-of-two sides

  atlas_.width = kAtlasWidth;
  atlas_.height = height;
  atlas_.rgba.assign(static_cast<size_t>(kAtlasWidth) * height * 4, 255);
  for (size_t i = 3; i < atlas_.rgba.size(); i += 4) atlas_.rgba[i] = 0;
  for (size_t i = 0; i < glyphs_.size(); ++i) {
    const Glyph& g = glyphs_[i];
    for (int row = 0; row < g.height; ++row) {
      for (int col = 0; col < g.width; ++col) {
        const size_t at = (static_cast<size_t>(g.atlas_y + row) * kAtlasWidth + g.atlas_x + col);
        atlas_.rgba[at * 4 + 3] = bitmaps[i][static_cast<size_t>(row) * g.width + col];
      }
    }
  }
  loaded_.store(true, std::memory_order_release);
  return true;
}

const Glyph* Font::Find(char32_t c) const {
  if (c < first_ || c - first_ >= glyphs_.size()) return nullptr;
  return &glyphs_[c - first_];
}

char32_t NextChar(std::string_view s, size_t* pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(*pos);
  int extra;
  char32_t c;
  if (b0 < 0x80) {
    ++*pos;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++*pos;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    if (*pos + i >= s.size() || (byte(*pos + i) & 0xC0) != 0x80) {
      *pos += i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(*pos + i) & 0x3F);
  }
  *pos += extra + 1;
  return c;
}

std::string_view NextLine(std::string_view text, size_t* pos) {
  const size_t start = *pos;
  size_t end = start;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  *pos = end;
  if (end < text.size()) {
    const char first = text[end];
    ++*pos;
    // CR LF and LF CR are single breaks; CR CR or LF LF are two.
    if (*pos < text.size() && (text[*pos] == '\n' || text[*pos] == '\r') && text[*pos] != first) {
      ++*pos;
    }
  }
  return text.substr(start, end - start);
}

namespace {

float LineWidth(const Font& font, std::string_view line) {
  float w = 0;
  for (size_t i = 0; i < line.size();) {
    if (const Glyph* g = font.Find(NextChar(line, &i))) w += g->advance;
  }
  return w;
}

int CountLines(std::string_view text) {
  int lines = 0;
  for (size_t pos = 0; pos < text.size();) {
    NextLine(text, &pos);
    ++lines;
  }
  return lines;
}

}  // namespace

void LayoutText(const Font& font, const Text& text, std::vector<GlyphQuad>* out) {
  const std::string_view s = text.text;
  const float sx = text.scale_x, sy = text.scale_y;
  const float line_h = font.line_height() * sy;
  const float block_h = CountLines(s) * line_h;
  float top = text.position.y;
  if (text.layout == Layout::Center) top -= block_h / 2;
  if (text.layout == Layout::Bottom) top -= block_h;

  for (size_t pos = 0; pos < s.size(); top += line_h) {
    const std::string_view line = NextLine(s, &pos);
    float pen = text.position.x;
    if (text.alignment != Align::Left) {
      const float w = LineWidth(font, line) * sx;
      pen -= text.alignment == Align::Center ? w / 2 : w;
    }
    const float baseline = top + font.ascent() * sy;
    for (size_t i = 0; i < line.size();) {
      const Glyph* g = font.Find(NextChar(line, &i));
      if (!g) continue;
      if (g->width > 0 && g->height > 0) {
        out->push_back(
            {g, pen + g->left * sx, baseline - g->top * sy, g->width * sx, g->height * sy});
      }
      pen += g->advance * sx;
    }
  }
}

}  // namespace platform
