/*
 * Builds fonts whose glyph sizes follow from the cell height by integer arithmetic alone, so a
 * test can predict them. CreateFont logs the face and gives the new font a reference to the font
 * system, through which RenderGlyph logs characters and reads failCharacter. The system must
 * therefore outlive its fonts.
 */
#include "platform/null/null_glyphs.h"

namespace platform {
namespace {

class NullGlyphFont : public IGlyphFont {
 public:
  NullGlyphFont(NullFontSystem& system, std::string face, int height, int weight)
      : system_(system), face_(std::move(face)) {
    metrics_.height = height;
    // Rounds to nearest: height 20 gives 144 / 8 = 18, and descent takes the remaining 2.
    metrics_.ascent = (height * 7 + 4) / 8;
    metrics_.descent = height - metrics_.ascent;
    metrics_.averageCharWidth = height / 2;
    metrics_.maxCharWidth = height;
    metrics_.weight = weight;
  }

  const TextMetrics& Metrics() const override { return metrics_; }
  std::string FaceName() const override { return face_; }

  bool RenderGlyph(char32_t c, GlyphBitmap& out) override {
    system_.rendered.push_back(c);
    // Read on each call, so a test can change it after the font is made; out is left untouched.
    if (system_.failCharacter != 0 && c == system_.failCharacter) return false;
    out = GlyphBitmap{};
    // A character not in the font still succeeds, with out reset; false is kept for failCharacter.
    if (c < 0x20 || (c >= 0xE000 && c <= 0xF8FF)) return true;
    out.found = true;
    const bool half = c < 0x100 || (c >= 0xFF61 && c <= 0xFF9F);
    const int advance = half ? metrics_.height / 2 : metrics_.height;
    out.metrics.cellIncX = advance;
    // Cells this small would give a box with no width or height: height 4 has a half-width advance
    // of 2.
    if (c == 0x20 || c == 0x3000 || advance <= 2 || metrics_.ascent <= 1) {
      out.metrics.blackBoxX = 1;
      out.metrics.blackBoxY = 1;
      out.pitch = GlyphPitch(1);
      return true;
    }
    // A box one pixel inside the cell, from one pixel under the top of the ascent to the baseline.
    out.metrics.blackBoxX = advance - 2;
    out.metrics.blackBoxY = metrics_.ascent - 1;
    out.metrics.originX = 1;
    out.metrics.originY = metrics_.ascent - 1;
    out.pitch = GlyphPitch(out.metrics.blackBoxX);
    out.levels.assign(static_cast<std::size_t>(out.pitch) * static_cast<std::size_t>(out.metrics.blackBoxY), 0);
    for (int row = 0; row < out.metrics.blackBoxY; ++row) {
      for (int col = 0; col < out.metrics.blackBoxX; ++col) {
        out.levels[static_cast<std::size_t>(row * out.pitch + col)] = kGlyphGrayLevels;
      }
    }
    return true;
  }

 private:
  NullFontSystem& system_;
  std::string face_;
  TextMetrics metrics_;
};

}  // namespace

std::unique_ptr<IGlyphFont> NullFontSystem::CreateFont(const std::string& face, int height, int weight,
                                                       std::string& error) {
  // Logged before the check, so failed requests count too.
  facesAsked.push_back(face);
  if (failCreate || height <= 0) {
    error = "no font";
    return nullptr;
  }
  return std::make_unique<NullGlyphFont>(*this, face, height, weight);
}

}  // namespace platform
