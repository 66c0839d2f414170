#pragma once
// The glyph source: what the polygon fonts ask of the system's font rasteriser, in the form
// GDI's GetTextMetrics and GetGlyphOutline (GGO_GRAY4_BITMAP) give it.
//
// A font system makes fonts by face name, cell height and weight. A font answers its text
// metrics and, per Unicode character, an anti-aliased coverage bitmap with 17 levels (0..16)
// and the glyph's metrics. Two implementations: platform/freetype (FreeType with fontconfig)
// and platform/null (synthetic boxes for unit tests). Faces are UTF-8; turning the game's
// Shift-JIS codes into characters is the caller's work.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// TEXTMETRIC, the members the game reads. height = ascent + descent = the requested height.
struct TextMetrics {
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t averageCharWidth = 0;
  std::int32_t maxCharWidth = 0;
  std::int32_t weight = 0;
};

// GLYPHMETRICS. The origin is the black box's top-left corner relative to the pen on the
// baseline, y up. A glyph without ink has a 1 x 1 black box, as GDI reports it.
struct GlyphMetrics {
  std::int32_t blackBoxX = 0;
  std::int32_t blackBoxY = 0;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::int32_t cellIncX = 0;
  std::int32_t cellIncY = 0;
};

struct GlyphBitmap {
  GlyphMetrics metrics;
  // Bytes per row: blackBoxX rounded up to a multiple of 4 (GDI's DWORD-aligned rows).
  std::int32_t pitch = 0;
  // pitch x blackBoxY coverage values 0..16, top row first; empty for a glyph without ink.
  std::vector<std::uint8_t> levels;
  // False when the font has no glyph for the character: levels is empty and the advance is 0,
  // for the caller to choose.
  bool found = false;
};

constexpr int kGlyphGrayLevels = 16;

// Row length of a coverage bitmap for a black box width.
constexpr std::int32_t GlyphPitch(std::int32_t blackBoxX) { return (blackBoxX + 3) / 4 * 4; }

class IGlyphFont {
 public:
  virtual ~IGlyphFont() = default;
  virtual const TextMetrics& Metrics() const = 0;
  // The glyph of a Unicode character. False only when the rasteriser fails (GDI_ERROR); a
  // character the font lacks succeeds with found = false.
  virtual bool RenderGlyph(char32_t character, GlyphBitmap& out) = 0;
  // The face file that was opened (for notices and tests).
  virtual std::string FaceName() const = 0;
};

class IFontSystem {
 public:
  virtual ~IFontSystem() = default;
  // A font of cell height `height` pixels and GDI weight (400 normal, 700 bold) for a UTF-8
  // face name. An unknown face falls back to the Japanese gothic font; null (with a reason)
  // only when no font at all can be opened.
  virtual std::unique_ptr<IGlyphFont> CreateFont(const std::string& face, int height, int weight,
                                                 std::string& error) = 0;
};

}  // namespace platform
