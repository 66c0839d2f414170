#pragma once
// Text read back from the draws a null device recorded: which code each glyph quad shows, the
// pen position and line top it was drawn for, and the same laid out independently from a text,
// so that a test can compare the lines a screen drew with the lines it should have drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/null/null_backend.h"
#include "render/font.h"

namespace testing_support {

struct PlacedGlyph {
  std::int32_t code = 0;
  int penX = 0;
  int lineY = 0;
  bool operator==(const PlacedGlyph&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PlacedGlyph& g) {
  return out << "{0x" << std::hex << g.code << std::dec << " at " << g.penX << "," << g.lineY << "}";
}

// The glyphs DrawText(text, x, y) of font should draw: one per code with ink, at its pen
// position; spaces and tabs only move the pen, a newline goes back to x one line lower.
inline std::vector<PlacedGlyph> LayOut(CFontMgr& font, std::string_view text, int x, int y) {
  std::vector<PlacedGlyph> out;
  int penX = x;
  int lineY = y;
  for (std::int32_t code : DecodeGlyphCodes(text)) {
    if (code == '\n') {
      penX = x;
      lineY += font.GetHeight();
      continue;
    }
    const CFont* glyph = font.GetGlyph(code);
    if (glyph == nullptr) break;
    if (code != ' ' && code != '\t' && code != 0x8140 && glyph->HasInk()) out.push_back({code, penX, lineY});
    penX += glyph->GetAdvance();
  }
  return out;
}

// The glyph draws of the fonts among draws, in order, read back through each draw's transforms
// on a width x height text screen (the quad's top-left corner is the pen plus the glyph origin,
// the ascent below the line top). Draws of other textures are left out.
inline std::vector<PlacedGlyph> ReadGlyphDraws(const std::vector<platform::NullGraphicsDevice::DrawCall>& draws,
                                               std::initializer_list<const CFontMgr*> fonts, int width, int height) {
  std::vector<PlacedGlyph> out;
  for (const auto& draw : draws) {
    const CFont* glyph = nullptr;
    for (const CFontMgr* font : fonts) {
      for (const auto& candidate : font->glyphs) {
        if (candidate->GetTexture() == draw.texture) glyph = candidate.get();
      }
    }
    if (glyph == nullptr) continue;
    // The text camera puts client pixel (x, y) at (x - W/2, H/2 - y), integer halves; the quad's
    // corner lies half a pixel before the first pixel centre it covers.
    const Vector4 clip = Vec3Transform({0, 0, 0}, draw.world * draw.view * draw.projection);
    const float planeX = clip.x / clip.w * static_cast<float>(width) * 0.5f;
    const float planeY = clip.y / clip.w * static_cast<float>(height) * 0.5f;
    const int px = static_cast<int>(std::lround(planeX + static_cast<float>(width / 2) + 0.5f));
    const int py = static_cast<int>(std::lround(static_cast<float>(height / 2) - planeY + 0.5f));
    out.push_back({glyph->code, px - glyph->glyphMetrics.originX,
                   py - glyph->textMetrics.ascent + glyph->glyphMetrics.originY});
  }
  return out;
}

}  // namespace testing_support
