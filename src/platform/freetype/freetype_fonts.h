#pragma once
// The glyph source over FreeType, with faces found by fontconfig. This header names no
// FreeType or fontconfig type, so the program's entry can make the font system without them.
//
// Faces are matched with the Japanese language set after our own aliases, loaded from a string
// in the code, so an installed program needs no configuration file: "ＭＳ ゴシック" is IPAGothic
// and "ＭＳ Ｐゴシック" IPAPGothic (without the aliases fontconfig picks a font with no kana).
// GDI's cell is reproduced: the requested height is ascender - descender, and the ascent is
// round(height x ascender / (ascender - descender)), not FreeType's rounded metrics (which put
// every line a pixel low). Coverage is rendered anti-aliased and scaled to GDI's 0..16 levels.
// A face that does not match falls back to the Japanese gothic font with one notice on standard
// output; weights of 600 and more embolden a face that is not bold itself, as GDI does.

#include <memory>
#include <string>

#include "platform/glyph_source.h"

namespace platform {

// The fontconfig set-up with our aliases. Null (with a reason) when fontconfig or FreeType
// cannot start.
std::unique_ptr<IFontSystem> CreateFreeTypeFontSystem(std::string& error);

}  // namespace platform
