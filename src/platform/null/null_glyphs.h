#pragma once
// A font system without a rasteriser, for unit tests: every font has the requested cell
// height, an ascent of 7/8 of it, and draws each character as a solid box. Half-width
// characters (below U+0100 and the half-width forms U+FF61-U+FF9F) advance height / 2, the
// others height. Spaces (U+0020, U+3000) have no ink; control and private-use characters
// (below U+0020, U+E000-U+F8FF) are not in the font. It counts what it is asked.

#include <string>
#include <vector>

#include "platform/glyph_source.h"

namespace platform {

class NullFontSystem : public IFontSystem {
 public:
  std::unique_ptr<IGlyphFont> CreateFont(const std::string& face, int height, int weight,
                                         std::string& error) override;

  // Set by a test: CreateFont fails.
  bool failCreate = false;
  // Set by a test: RenderGlyph fails for this character (the rasteriser's error).
  char32_t failCharacter = 0;
  // Every RenderGlyph call of every font made here, in order.
  std::vector<char32_t> rendered;
  std::vector<std::string> facesAsked;
};

}  // namespace platform
