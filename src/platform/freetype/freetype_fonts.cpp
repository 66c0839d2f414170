/*
 * Turns a face name, cell height and weight into a font that renders single glyphs as gray levels,
 * with fontconfig choosing the file and FreeType reading it. The factory at the end starts both
 * libraries and adds the aliases to a private fontconfig configuration before any matching.
 * CreateFont then collects candidate files through Match, opens them in order and hands the first
 * usable face to a FreeTypeFont, which owns it from then on. Fonts and the font system share the
 * FreeType library by reference count, while the configuration belongs to the system alone.
 */
#include "platform/freetype/freetype_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

namespace platform {
namespace {

struct FaceAlias {
  const char* face;    // as games name it (UTF-8)
  const char* target;  // the installed family that stands in for it
};

// The faces of Japanese Windows that games name, and the IPA fonts that replace them.
constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},
    {"MS PGothic", "IPAPGothic"},
};

// The family used when a face does not match, and its generic fallback.
constexpr const char* kFallbackFamily = "IPAGothic";
constexpr const char* kGenericFamily = "monospace";

// Writes kAliases as a fontconfig document in which each target is preferred over the face it
// stands for. Names go in unescaped, so a table entry must not contain XML characters such as & or
// <. Match reads the same table to recognise a substituted family.
std::string AliasXml() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  for (const FaceAlias& alias : kAliases) {
    xml += "  <alias binding=\"same\"><family>";
    xml += alias.face;
    xml += "</family><prefer><family>";
    xml += alias.target;
    xml += "</family></prefer></alias>\n";
  }
  xml += "</fontconfig>\n";
  return xml;
}

// The FreeType library, shared by the system and every font it made, so either may go first.
struct FtLibrary {
  FT_Library library = nullptr;
  ~FtLibrary() {
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

struct Candidate {
  std::string file;
  int index = 0;
  bool named = false;  // the face asked for (or its alias), not a stand-in
};

// Takes over a face whose size and Unicode charmap are already set. Rendering goes through the
// face's single glyph slot, so each RenderGlyph call overwrites the slot's previous content and
// the result has to be copied out.
class FreeTypeFont : public IGlyphFont {
 public:
  FreeTypeFont(std::shared_ptr<FtLibrary> library, FT_Face face, int height, int weight)
      : library_(std::move(library)), face_(face) {
    // These are font design units, with the descender normally negative, so the subtraction gives
    // the full cell. For ascender 880, descender -120 and height 20, the ascent is lround(17.6) =
    // 18 and the descent the remaining 2; taking the remainder keeps the sum equal to height
    // despite rounding.
    const double ascender = face->ascender;
    const double descender = face->descender;
    const double cell = ascender - descender;
    metrics_.height = height;
    metrics_.ascent = cell > 0 ? static_cast<std::int32_t>(std::lround(height * ascender / cell)) : height;
    metrics_.descent = height - metrics_.ascent;
    const double scale = cell > 0 ? height / cell : 0.0;
    metrics_.maxCharWidth = static_cast<std::int32_t>(std::lround(face->max_advance_width * scale));
    metrics_.averageCharWidth = metrics_.maxCharWidth / 2;
    metrics_.weight = weight;
    // Bold is synthesised from weight 600 up, unless the face is already bold, which would
    // otherwise be thickened twice.
    embolden_ = weight >= 600 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  }
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;
  // The face must go before its library. This body runs before library_ is released, so the order
  // holds even when this font has the last reference.
  ~FreeTypeFont() override { FT_Done_Face(face_); }

  const TextMetrics& Metrics() const override { return metrics_; }
  std::string FaceName() const override { return face_->family_name != nullptr ? face_->family_name : ""; }

  // A character the face lacks returns true with found unset; false is kept for a glyph that fails
  // to load or render.
  bool RenderGlyph(char32_t character, GlyphBitmap& out) override {
    out = GlyphBitmap{};
    const FT_UInt index = FT_Get_Char_Index(face_, character);
    if (index == 0) return true;
    // Outlines only: embedded bitmaps are one-bit and would lose the gray levels.
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    // Emboldening changes the outline and the advance, so it comes before rendering and before the
    // advance is read.
    if (embolden_) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    out.found = true;
    // The advance is in 1/64 pixel, and adding 32 rounds to the nearest: 680 (10.625 pixels) gives
    // 712 >> 6 = 11.
    out.metrics.cellIncX = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without ink, such as a space, still counts as found and keeps its advance; it
    // reports a 1 x 1 box and gets no levels.
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) {
      out.metrics.blackBoxX = 1;
      out.metrics.blackBoxY = 1;
      out.pitch = GlyphPitch(1);
      return true;
    }
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    out.metrics.blackBoxX = width;
    out.metrics.blackBoxY = rows;
    out.metrics.originX = slot->bitmap_left;
    out.metrics.originY = slot->bitmap_top;
    out.pitch = GlyphPitch(width);
    out.levels.assign(static_cast<std::size_t>(out.pitch) * static_cast<std::size_t>(rows), 0);
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int row = 0; row < rows; ++row) {
      // A negative pitch stores the bottom row first.
      const int source = bitmap.pitch < 0 ? rows - 1 - row : row;
      const unsigned char* in = bitmap.buffer + static_cast<std::ptrdiff_t>(source) * stride;
      std::uint8_t* dest = &out.levels[static_cast<std::size_t>(row) * static_cast<std::size_t>(out.pitch)];
      for (int col = 0; col < width; ++col) {
        // Rescales coverage to 0..kGlyphGrayLevels, rounding to nearest. With grays = 255,
        // coverage 0 gives 127 / 255 = 0 and coverage 255 gives exactly kGlyphGrayLevels.
        dest[col] = static_cast<std::uint8_t>((in[col] * kGlyphGrayLevels + grays / 2) / grays);
      }
    }
    return true;
  }

 private:
  std::shared_ptr<FtLibrary> library_;
  FT_Face face_;
  TextMetrics metrics_;
  bool embolden_ = false;
};

bool SameFamily(const FcChar8* a, const char* b) {
  return FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b)) == 0;
}

class FreeTypeFontSystem : public IFontSystem {
 public:
  FreeTypeFontSystem(std::shared_ptr<FtLibrary> library, FcConfig* config)
      : library_(std::move(library)), config_(config) {}
  FreeTypeFontSystem(const FreeTypeFontSystem&) = delete;
  FreeTypeFontSystem& operator=(const FreeTypeFontSystem&) = delete;
  ~FreeTypeFontSystem() override { FcConfigDestroy(config_); }

  // Tries the requested face first, then the fallback family, then the generic one. A candidate
  // that fails to open or is unusable only moves the search on; the error is set when the height
  // is not positive or the list runs out.
  std::unique_ptr<IGlyphFont> CreateFont(const std::string& face, int height, int weight,
                                         std::string& error) override {
    if (height <= 0) {
      error = "font height " + std::to_string(height) + " is not positive";
      return nullptr;
    }
    std::vector<Candidate> candidates;
    Candidate named;
    if (Match(face, height, true, named)) {
      named.named = true;
      candidates.push_back(named);
    }
    Candidate fallback;
    if (Match(kFallbackFamily, height, false, fallback)) candidates.push_back(fallback);
    // Reusing fallback works because Match writes both file and index on success and the list
    // holds copies.
    if (Match(kGenericFamily, height, false, fallback)) candidates.push_back(fallback);

    for (const Candidate& candidate : candidates) {
      FT_Face ftFace = nullptr;
      if (FT_New_Face(library_->library, candidate.file.c_str(), candidate.index, &ftFace) != 0) continue;
      // The requested height is the whole cell, ascender to descender (a GDI cell height).
      FT_Size_RequestRec request{};
      request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      // FreeType takes the size in 1/64 pixel, so height 16 becomes 1024. The width stays zero and
      // follows the height's scale.
      request.height = static_cast<FT_Long>(height) * 64;
      const bool usable = FT_IS_SCALABLE(ftFace) && FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) == 0 &&
                          FT_Request_Size(ftFace, &request) == 0 && ftFace->ascender - ftFace->descender > 0;
      if (!usable || (!candidate.named && FT_Get_Char_Index(ftFace, U'\u3042') == 0)) {
        // A stand-in must have kana, or Japanese text would vanish.
        FT_Done_Face(ftFace);
        continue;
      }
      // An unmatched face and a matched file that does not open both end here, once per face.
      if (!candidate.named && noticed_.insert(face).second) {
        std::printf("font: no face \"%s\", using %s\n", face.c_str(),
                    ftFace->family_name != nullptr ? ftFace->family_name : candidate.file.c_str());
        std::fflush(stdout);
      }
      return std::make_unique<FreeTypeFont>(library_, ftFace, height, weight);
    }
    error = "no font can be opened for \"" + face + "\"";
    return nullptr;
  }

 private:
  // The best file for a family with the Japanese language set. With exact, only a font whose
  // family is the one asked for, or the family our aliases put in its place, counts.
  bool Match(const std::string& family, int height, bool exact, Candidate& out) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // This step applies the aliases, and the defaults follow it; FcFontMatch expects both to have
    // been done.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;

    bool ok = true;
    // FcFontMatch returns the nearest font even when the family is unrelated, so the name has to
    // be checked. A font may list several family names, hence the loop. Asking for "MS Gothic" and
    // getting "IPAGothic" fails the direct comparison but passes through the alias pair.
    if (exact) {
      ok = false;
      FcChar8* name = nullptr;
      for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (SameFamily(name, family.c_str())) ok = true;
        for (const FaceAlias& alias : kAliases) {
          if (SameFamily(reinterpret_cast<const FcChar8*>(family.c_str()), alias.face) &&
              SameFamily(name, alias.target)) {
            ok = true;
          }
        }
      }
    }
    FcChar8* file = nullptr;
    if (ok && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
      // The string belongs to match, so it is copied before the pattern is destroyed.
      out.file = reinterpret_cast<const char*>(file);
      int index = 0;
      out.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    } else {
      ok = false;
    }
    FcPatternDestroy(match);
    return ok;
  }

  std::shared_ptr<FtLibrary> library_;
  FcConfig* config_;
  std::set<std::string> noticed_;
};

}  // namespace

std::unique_ptr<IFontSystem> CreateFreeTypeFontSystem(std::string& error) {
  auto library = std::make_shared<FtLibrary>();
  if (FT_Init_FreeType(&library->library) != 0) {
    // Null tells the FtLibrary destructor that there is nothing to shut down.
    library->library = nullptr;
    error = "FreeType cannot start";
    return nullptr;
  }
  FcConfig* config = FcInitLoadConfig();
  if (config == nullptr) {
    error = "fontconfig cannot load its configuration";
    return nullptr;
  }
  const std::string xml = AliasXml();
  // FcInitLoadConfig reads the configuration without scanning for fonts, so FcConfigBuildFonts has
  // to run before the first match. Until the system is constructed, config is freed by hand on
  // failure.
  if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    error = "fontconfig refuses the font aliases";
    return nullptr;
  }
  return std::make_unique<FreeTypeFontSystem>(std::move(library), config);
}

}  // namespace platform
