#include "platform/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/file.h"

namespace platform {

namespace {

constexpr int kPad = 1;  // keeps linear filtering from bleeding between glyphs

// FreeType reads the font from a file the game opened itself, by its UTF-8 name (FreeType's own
// opening would take the name in the system's code page on Windows).
struct FreeTypeFace {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  std::FILE* file = nullptr;
  FT_StreamRec stream{};
  ~FreeTypeFace() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
    if (file) std::fclose(file);
  }
};

// A read of `count` bytes at `offset`; a count of 0 is only a seek, which answers 0 on success.
unsigned long ReadFont(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  std::FILE* file = static_cast<std::FILE*>(stream->descriptor.pointer);
  const bool moved = offset <= static_cast<unsigned long>(std::numeric_limits<long>::max()) &&
                     std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0;
  if (count == 0) return moved ? 0 : 1;
  return moved ? std::fread(buffer, 1, count, file) : 0;
}

void CloseFont(FT_Stream) {}  // FreeTypeFace closes the file, after the face

// Opens the font file at `path` for FreeType; an empty message on success.
std::string OpenFontFile(const std::string& path, FreeTypeFace* ft) {
  ft->file = OpenFile(path, "rb");
  if (!ft->file) return std::strerror(errno);
  long size = -1;
  if (std::fseek(ft->file, 0, SEEK_END) == 0) size = std::ftell(ft->file);
  if (size < 0 || std::fseek(ft->file, 0, SEEK_SET) != 0) return std::strerror(errno);
  ft->stream.size = static_cast<unsigned long>(size);
  ft->stream.descriptor.pointer = ft->file;
  ft->stream.read = ReadFont;
  ft->stream.close = CloseFont;
  return std::string();
}

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// FreeType's own words for its errors (Debian's library is built without FT_Error_String's).
std::string FreeTypeMessage(FT_Error e) {
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (e) {
#define FT_ERRORDEF(name, value, text) \
  case value:                          \
    return text;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return "FreeType error " + std::to_string(e);
}

// Characters that take no room when the font has no glyph for them: controls, and the
// formatting characters (joiners, marks of direction, variation selectors) that are never seen.
bool Invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xE0000 && c <= 0xE0FFF);
}

// One byte of coverage per pixel of a rendered glyph; false for a bitmap the atlas cannot take
// (colour glyphs, or a layout a damaged font made up).
bool Coverage(const FT_Bitmap& bm, std::vector<uint8_t>* out) {
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  out->assign(static_cast<size_t>(w) * h, 0);
  if (w == 0 || h == 0) return true;
  if (!bm.buffer) return false;
  if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.pitch >= w && bm.num_grays >= 2) {
    const int top = bm.num_grays - 1;
    for (int row = 0; row < h; ++row) {
      const unsigned char* in = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      for (int col = 0; col < w; ++col) {
        (*out)[static_cast<size_t>(row) * w + col] =
            static_cast<uint8_t>(std::min(255, in[col] * 255 / top));
      }
    }
    return true;
  }
  if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.pitch >= (w + 7) / 8) {
    for (int row = 0; row < h; ++row) {
      const unsigned char* in = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      for (int col = 0; col < w; ++col) {
        const bool on = in[col / 8] & (0x80 >> (col % 8));
        (*out)[static_cast<size_t>(row) * w + col] = on ? 255 : 0;
      }
    }
    return true;
  }
  return false;
}

// Places the glyphs left to right in shelves of an atlas `width` pixels wide; false when they
// need more than kMaxAtlasSide rows. On success *height is the atlas height.
bool Pack(const std::vector<Glyph*>& glyphs, int width, int* height) {
  int x = kPad, y = kPad, shelf = 0;
  for (Glyph* g : glyphs) {
    if (g->width + 2 * kPad > width) return false;
    if (x + g->width + kPad > width) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    if (y + g->height + kPad > kMaxAtlasSide) return false;
    g->atlas_x = x;
    g->atlas_y = y;
    x += g->width + kPad;
    shelf = std::max(shelf, g->height);
  }
  *height = y + shelf + kPad;  // textures need no power-of-two sides
  return true;
}

}  // namespace

Status Font::Load(const std::string& path, int pixel_height, char32_t first, char32_t last,
                  const std::atomic<bool>* cancel) {
  const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  const std::string range = CodePoint(first) + ".." + CodePoint(last);
  if (pixel_height < 1 || pixel_height > kMaxPixelSize) {
    return Status::Error("font size " + std::to_string(pixel_height) + " is outside 1.." +
                         std::to_string(kMaxPixelSize) + " pixels");
  }
  if (last < first) return Status::Error("font range " + range + " ends before it starts");
  if (last > 0x10FFFF) return Status::Error("font range " + range + " goes past U+10FFFF");
  const size_t count = static_cast<size_t>(last - first) + 1;
  if (count > kMaxFontCharacters) {
    return Status::Error("font range " + range + " spans " + std::to_string(count) +
                         " characters, more than " + std::to_string(kMaxFontCharacters));
  }

  FreeTypeFace ft;
  if (const FT_Error e = FT_Init_FreeType(&ft.lib)) {
    return Status::Error("cannot start FreeType (" + FreeTypeMessage(e) + ")");
  }
  if (const std::string failed = OpenFontFile(path, &ft); !failed.empty()) {
    return Status::Error(path + ": cannot read font (" + failed + ")");
  }
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &ft.stream;
  if (const FT_Error e = FT_Open_Face(ft.lib, &args, 0, &ft.face)) {
    return Status::Error(path + ": cannot read font (" + FreeTypeMessage(e) + ")");
  }
  if (const FT_Error e = FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(pixel_height))) {
    return Status::Error(path + ": cannot size font to " + std::to_string(pixel_height) +
                         " pixels (" + FreeTypeMessage(e) + ")");
  }

  const auto too_big = [&] {
    return Status::Error(path + ": the glyphs at " + std::to_string(pixel_height) +
                         " pixels do not fit a font atlas of " + std::to_string(kMaxAtlasSide) +
                         " x " + std::to_string(kMaxAtlasSide) + " pixels");
  };
  // What the glyphs would cover packed without a gap; past the atlas they cannot fit, so the
  // rendering stops there rather than holding ever more bitmaps.
  const size_t max_area = static_cast<size_t>(kMaxAtlasSide) * kMaxAtlasSide;
  size_t area = 0;

  // Render every glyph once to learn its size.
  std::vector<Glyph> glyphs(count);
  std::vector<bool> covered(count, false);
  std::vector<std::vector<uint8_t>> bitmaps(count);
  std::vector<Glyph*> placed;
  for (size_t i = 0; i < count; ++i) {
    if (cancelled()) return Status::Error("cancelled");
    const FT_UInt index = FT_Get_Char_Index(ft.face, first + static_cast<char32_t>(i));
    if (index == 0 || FT_Load_Glyph(ft.face, index, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = ft.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.width + 2 * kPad > static_cast<unsigned>(kMaxAtlasSide) ||
        bm.rows + 2 * kPad > static_cast<unsigned>(kMaxAtlasSide)) {
      return too_big();
    }
    area += static_cast<size_t>(bm.width + kPad) * (bm.rows + kPad);
    if (area > max_area) return too_big();
    if (!Coverage(bm, &bitmaps[i])) continue;  // drawn as the replacement instead
    Glyph& g = glyphs[i];
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = static_cast<int>(slot->advance.x >> 6);
    covered[i] = true;
    placed.push_back(&g);
  }

  // The replacement: a hollow box standing on the baseline, about as tall as a capital.
  Glyph box;
  box.width = std::max(3, (pixel_height + 1) / 2);
  box.height = std::max(3, pixel_height * 7 / 10);
  box.left = std::max(1, pixel_height / 16);
  box.top = box.height;
  box.advance = box.width + 2 * box.left;
  const int stroke = std::max(1, pixel_height / 14);
  placed.push_back(&box);

  // The narrowest atlas that holds them all: 1024 wide for the usual sizes, wider for big ones.
  int width = 1024, height = 0;
  while (!Pack(placed, width, &height)) {
    if (width >= kMaxAtlasSide) return too_big();
    width *= 2;
  }

  Image atlas;
  atlas.width = width;
  atlas.height = height;
  atlas.rgba = Pixels(static_cast<size_t>(atlas.width) * atlas.height * 4);
  std::fill(atlas.rgba.data(), atlas.rgba.data() + atlas.rgba.size(), uint8_t{255});
  for (size_t i = 3; i < atlas.rgba.size(); i += 4) atlas.rgba[i] = 0;
  const auto alpha = [&](const Glyph& g, int row, int col) -> uint8_t& {
    const size_t at = static_cast<size_t>(g.atlas_y + row) * atlas.width + g.atlas_x + col;
    return atlas.rgba[at * 4 + 3];
  };
  for (size_t i = 0; i < count; ++i) {
    if (cancelled()) return Status::Error("cancelled");
    const Glyph& g = glyphs[i];
    for (int row = 0; row < g.height; ++row) {
      for (int col = 0; col < g.width; ++col) {
        alpha(g, row, col) = bitmaps[i][static_cast<size_t>(row) * g.width + col];
      }
    }
  }
  for (int row = 0; row < box.height; ++row) {
    for (int col = 0; col < box.width; ++col) {
      const bool edge =
          row < stroke || row >= box.height - stroke || col < stroke || col >= box.width - stroke;
      if (edge) alpha(box, row, col) = 255;
    }
  }

  first_ = first;
  glyphs_ = std::move(glyphs);
  covered_ = std::move(covered);
  replacement_ = box;
  atlas_ = std::move(atlas);
  ascent_ = static_cast<int>(ft.face->size->metrics.ascender >> 6);
  line_height_ = static_cast<int>(ft.face->size->metrics.height >> 6);
  loaded_.store(true, std::memory_order_release);
  return {};
}

bool Font::Covers(char32_t c) const {
  return c >= first_ && c - first_ < covered_.size() && covered_[c - first_];
}

const Glyph* Font::Find(char32_t c) const {
  if (Covers(c)) return &glyphs_[c - first_];
  return Invisible(c) ? nullptr : &replacement_;
}

namespace {

// One UTF-8 sequence as it is encoded, surrogates and all.
char32_t DecodeSequence(std::string_view s, size_t* pos) {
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

}  // namespace

char32_t NextChar(std::string_view s, size_t* pos) {
  const char32_t c = DecodeSequence(s, pos);
  if (c >= 0xD800 && c <= 0xDBFF && *pos < s.size()) {
    size_t next = *pos;
    const char32_t low = DecodeSequence(s, &next);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      *pos = next;
      return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
  }
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0xFFFD;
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

float LineWidth(const Font& font, std::string_view line) {
  float w = 0;
  for (size_t i = 0; i < line.size();) {
    if (const Glyph* g = font.Find(NextChar(line, &i))) w += g->advance;
  }
  return w;
}

std::string FitLine(const Font& font, std::string_view line, float max_width, float scale) {
  if (scale <= 0 || LineWidth(font, line) * scale <= max_width) return std::string(line);
  const std::string_view ellipsis = font.Covers(0x2026) ? "\xE2\x80\xA6" : "...";
  const float room = max_width / scale - LineWidth(font, ellipsis);
  size_t cut = 0;
  float width = 0;
  for (size_t i = 0; i < line.size();) {
    const Glyph* g = font.Find(NextChar(line, &i));
    width += g ? g->advance : 0;
    if (width > room) break;
    cut = i;
  }
  std::string fitted(line.substr(0, cut));
  while (!fitted.empty() && fitted.back() == ' ') fitted.pop_back();
  return fitted.append(ellipsis);
}

namespace {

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
