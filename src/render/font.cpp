/*
 * Turns Shift-JIS bytes into glyph codes, codes into cached alpha textures, and textures into
 * quads drawn one at a time through the device in the shared text state. A string goes through
 * DecodeGlyphCodes to DrawCodes, which asks GetGlyph for each code; a miss builds a CFont, whose
 * Init rasterises the character, tidies the bitmap and uploads it. Drawing and measuring share
 * that cache, so either can be the first to create a texture. PrepareTextState has to run before
 * the fonts are created, because both the quad and the glyph textures need its device. Releasing a
 * manager invalidates the CFont pointers it handed out.
 */
#include "render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/process_exit.h"
#include "platform/services.h"
#include "data/sjis.h"
#include "core/process_state.h"

namespace {

// The first character of UTF-8 text when the text is exactly one character; 0 otherwise.
char32_t SingleCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  std::size_t length = 1;
  char32_t c = b0;
  // Tested from the largest lead byte down, since 0xF0 would also pass the two smaller tests. The
  // mask keeps the payload bits of the lead byte.
  if (b0 >= 0xF0) {
    length = 4;
    c = b0 & 0x07;
  } else if (b0 >= 0xE0) {
    length = 3;
    c = b0 & 0x0F;
  } else if (b0 >= 0xC0) {
    length = 2;
    c = b0 & 0x1F;
  }
  // Rejects a truncated sequence as well as text of two or more characters, so the loop below
  // cannot read past the end. E3 81 82 passes with length 3 and becomes 3, then 0xC1, then 0x3042.
  if (utf8.size() != length) return 0;
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return c;
}

// Null until PrepareTextState has run and again after the text state is reset, so callers test it.
IGraphicsDevice* TextDevice() { return GetTextDrawState().device; }

// Japanese Windows fonts draw the single bytes 0x5C and 0x7E as a yen sign and an overline in a
// half-width cell. Fonts here may hold those characters only full-width (IPAGothic's U+00A5) or
// with a line too thin to survive hinting (its U+203E), so each has stand-ins in order of
// preference, and the glyph is narrowed to the half-width cell when it is wider.
struct HalfWidthSymbol {
  std::int32_t code;
  char32_t characters[2];
};
constexpr HalfWidthSymbol kHalfWidthSymbols[] = {
    {0x5C, {U'\u00A5', 0}},
    {0x7E, {U'\u203E', U'\u00AF'}},
};

// Null is the normal answer and sends Init down the ordinary path through GlyphCharacter.
const HalfWidthSymbol* FindHalfWidthSymbol(std::int32_t code) {
  for (const HalfWidthSymbol& symbol : kHalfWidthSymbols) {
    if (symbol.code == code) return &symbol;
  }
  return nullptr;
}

// Squeezes a glyph horizontally so that it advances `advance` pixels: each new column averages
// the coverage of the source columns it spans.
void NarrowGlyph(platform::GlyphBitmap& glyph, std::int32_t advance) {
  const std::int32_t oldAdvance = glyph.metrics.cellIncX;
  // Only ever narrows: a glyph that already fits keeps its bitmap and metrics. The test also keeps
  // the division below away from a zero or negative old advance.
  if (advance <= 0 || oldAdvance <= advance) return;
  const double scale = static_cast<double>(advance) / oldAdvance;
  glyph.metrics.cellIncX = advance;
  // The left bearing shrinks with the bitmap so that the ink keeps its relative place in the cell;
  // vertical metrics stay as they are.
  glyph.metrics.originX = static_cast<std::int32_t>(std::lround(glyph.metrics.originX * scale));
  if (glyph.levels.empty()) return;
  const std::int32_t oldWidth = glyph.metrics.blackBoxX;
  const std::int32_t rows = glyph.metrics.blackBoxY;
  // Rounding up keeps a last column that is only partly covered, and at least one column remains.
  // At scale 0.5 a width of 5 becomes 3.
  const std::int32_t width = std::max(1, static_cast<std::int32_t>(std::ceil(oldWidth * scale)));
  const std::int32_t pitch = platform::GlyphPitch(width);
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(rows), 0);
  for (std::int32_t row = 0; row < rows; ++row) {
    for (std::int32_t col = 0; col < width; ++col) {
      const double from = col / scale;
      // The last column can reach past the source and is cut off there, while the sum is still
      // scaled for a full span. With width 5 and scale 0.5, column 2 spans 4 to 5 instead of 4 to
      // 6, so a source level of 16 gives 8.
      const double to = std::min<double>((col + 1) / scale, oldWidth);
      double sum = 0.0;
      for (auto src = static_cast<std::int32_t>(from); src < oldWidth && src < to; ++src) {
        // The share of this source column that lies inside the span, less than 1 where the scale
        // is not a whole ratio.
        const double overlap = std::min<double>(src + 1, to) - std::max<double>(src, from);
        const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.pitch) +
                               static_cast<std::size_t>(src);
        if (overlap > 0.0 && at < glyph.levels.size()) sum += glyph.levels[at] * overlap;
      }
      // A span is 1 / scale source columns wide, so multiplying by scale turns the weighted sum
      // into an average: levels 16 and 8 at scale 0.5 give 12.
      const long level = std::lround(sum * scale);
      levels[static_cast<std::size_t>(row * pitch + col)] =
          static_cast<std::uint8_t>(std::clamp<long>(level, 0, platform::kGlyphGrayLevels));
    }
  }
  glyph.metrics.blackBoxX = width;
  glyph.pitch = pitch;
  glyph.levels = std::move(levels);
}

// The glyph of a half-width symbol: the first stand-in with ink, narrowed to the advance the
// font gives the ASCII character of that byte.
bool RenderHalfWidthSymbol(platform::IGlyphFont& font, const HalfWidthSymbol& symbol,
                           platform::GlyphBitmap& out) {
  out = platform::GlyphBitmap{};
  for (char32_t character : symbol.characters) {
    if (character == 0) break;
    platform::GlyphBitmap candidate;
    if (!font.RenderGlyph(character, candidate)) return false;
    if (!candidate.found) continue;
    // Read before the move below empties the candidate. Ink here means that a bitmap exists;
    // CreateTexture later checks whether any level is above zero.
    const bool ink = !candidate.levels.empty();
    // The first character found is kept even without a bitmap, as a fallback for its metrics; a
    // later one replaces it only if it brings a bitmap.
    if (!out.found || ink) out = std::move(candidate);
    if (ink) break;
  }
  // Success without a glyph: Init sees found unset and substitutes a blank one.
  if (!out.found) return true;
  platform::GlyphBitmap ascii;
  std::int32_t half = font.Metrics().height / 2;
  if (font.RenderGlyph(static_cast<char32_t>(symbol.code), ascii) && ascii.found && ascii.metrics.cellIncX > 0) {
    half = ascii.metrics.cellIncX;
  }
  NarrowGlyph(out, half);
  return true;
}

}  // namespace

char32_t GlyphCharacter(std::int32_t code) {
  if (code < 0 || code > 0xFFFF) return 0;
  // Japanese Windows fonts put these in the ASCII positions; CP932 text keeps the ASCII bytes.
  if (code == 0x5C) return U'\u00A5';
  if (code == 0x7E) return U'\u203E';
  if (code < 0x80) return static_cast<char32_t>(code);
  std::string bytes;
  // Restores the byte order of the text: 0x82A0 becomes the bytes 82 A0, while a code up to 0xFF
  // stays one byte.
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  // A conversion that yields nothing or several characters gives 0 here, which Init treats as a
  // missing glyph.
  const char32_t c = SingleCharacter(SjisToUtf8(bytes));
  // CP932 maps nothing to U+FFFD: it marks a code that Shift-JIS does not define.
  return c == U'\uFFFD' ? 0 : c;
}

std::vector<std::int32_t> DecodeGlyphCodes(std::string_view text) {
  std::vector<std::int32_t> codes;
  // Each code uses at least one byte, so the byte count is an upper bound.
  codes.reserve(text.size());
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The trail byte is consumed with its lead whatever its value. 83 5C becomes the single code
    // 0x835C, and its 0x5C is not taken for a yen sign.
    if (IsSjisLeadByte(lead) && i + 1 < text.size()) {
      codes.push_back(lead * 256 + static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      codes.push_back(lead);
      ++i;
    }
  }
  return codes;
}

// --- CFontFormat ---

CFontFormat::CFontFormat() : face(Utf8ToSjis("ＭＳ Ｐゴシック")) {}

CFontFormat::~CFontFormat() = default;

bool CFontFormat::Create(std::int32_t cellHeight, std::int32_t fontWeight, const std::string& faceName) {
  // The settings are stored before the font is opened, so they hold the requested values even when
  // Create fails.
  height = cellHeight;
  weight = fontWeight;
  face = faceName;
  platform::IFontSystem* fonts = platform::Get().fonts;
  if (fonts == nullptr) {
    std::printf("font: no font system\n");
    return false;
  }
  std::string error;
  font = fonts->CreateFont(SjisToUtf8(face), height, weight, error);
  if (font == nullptr) {
    std::printf("font: %s\n", error.c_str());
    return false;
  }
  return true;
}

// --- CFont ---

CFont::~CFont() = default;

bool CFont::CreateTexture() {
  IGraphicsDevice* device = TextDevice();
  if (device == nullptr) return false;
  // The texture is as wide as a bitmap row including its padding, which lets one index i address
  // both the bitmap and the image below.
  width = platform::GlyphPitch(glyphMetrics.blackBoxX);
  height = glyphMetrics.blackBoxY;
  if (width <= 0 || height <= 0) return false;
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Colour stays white throughout and only alpha is rewritten, so the vertex colour alone decides
  // the text colour.
  image.rgba.assign(texels * 4, 0xFF);
  ink_ = false;
  for (std::size_t i = 0; i < texels; ++i) {
    // A texel beyond the bitmap the glyph source gave has no coverage.
    const int level = i < bitmap.size() ? std::min<int>(bitmap[i], grayLevels) : 0;
    // Spreads the coverage levels over the full alpha range: with 16 levels, 16 gives 255 and 8
    // gives 127.
    image.rgba[i * 4 + 3] = static_cast<std::uint8_t>(level * 255 / grayLevels);
    ink_ = ink_ || level > 0;
  }
  std::string error;
  texture = device->CreateTexture(image, false, error);
  // The coverage now lives in the texture. CreateTexture therefore needs a freshly filled bitmap
  // each time; run again on the emptied one, it would make a transparent texture and clear ink_.
  bitmap.clear();
  bitmap.shrink_to_fit();
  return texture != nullptr;
}

bool CFont::Init(platform::IGlyphFont* font, std::int32_t glyphCode) {
  if (font == nullptr) return false;
  code = glyphCode;
  textMetrics = font->Metrics();
  platform::GlyphBitmap glyph;
  const char32_t character = GlyphCharacter(code);
  if (const HalfWidthSymbol* symbol = FindHalfWidthSymbol(code)) {
    if (!RenderHalfWidthSymbol(*font, *symbol, glyph)) return false;
  } else if (character != 0 && !font->RenderGlyph(character, glyph)) {
    return false;
  }
  if (!glyph.found) {
    // No glyph in the font: nothing to draw, and the advance of a space of the code's width.
    glyph = platform::GlyphBitmap{};
    platform::GlyphBitmap space;
    const bool wide = code > 0xFF;
    if (font->RenderGlyph(wide ? U'\u3000' : U' ', space) && space.found) {
      glyph.metrics.cellIncX = space.metrics.cellIncX;
    } else {
      // Last resort when the font has no space either: with a metric height of 24, a double-byte
      // code advances 24 and a single-byte one 12.
      glyph.metrics.cellIncX = wide ? textMetrics.height : textMetrics.height / 2;
    }
    // A one-pixel box without levels keeps the sizes positive, as CreateTexture requires, and
    // leaves the glyph without ink, so it is cached and advances but is not drawn.
    glyph.metrics.blackBoxX = 1;
    glyph.metrics.blackBoxY = 1;
    glyph.pitch = platform::GlyphPitch(1);
  }
  glyphMetrics = glyph.metrics;
  // A glyph that was found but has an empty box, as a space may have, gets the same treatment and
  // keeps its own advance.
  if (glyphMetrics.blackBoxX <= 0 || glyphMetrics.blackBoxY <= 0) {
    glyphMetrics.blackBoxX = 1;
    glyphMetrics.blackBoxY = 1;
    glyph.levels.clear();
  }
  // The rows as the glyph source laid them out, re-cut to this glyph's row length if it differs.
  const std::int32_t rowLength = platform::GlyphPitch(glyphMetrics.blackBoxX);
  if (glyph.pitch == rowLength || glyph.levels.empty()) {
    bitmap = std::move(glyph.levels);
  } else {
    bitmap.assign(static_cast<std::size_t>(rowLength) * static_cast<std::size_t>(glyphMetrics.blackBoxY), 0);
    // Copies no more than the shorter of the two rows; the rest of a longer new row stays at zero
    // coverage.
    const std::size_t copy = static_cast<std::size_t>(std::min(rowLength, std::max(glyph.pitch, 0)));
    for (std::int32_t row = 0; row < glyphMetrics.blackBoxY; ++row) {
      const std::size_t from = static_cast<std::size_t>(row) * static_cast<std::size_t>(glyph.pitch);
      // A bitmap with fewer rows than the box claims ends the copy, and the remaining rows stay
      // blank.
      if (from + copy > glyph.levels.size()) break;
      std::copy_n(glyph.levels.begin() + static_cast<std::ptrdiff_t>(from), copy,
                  bitmap.begin() + static_cast<std::ptrdiff_t>(row) * rowLength);
    }
  }
  return CreateTexture();
}

Matrix CFont::ComputeMatrix(std::int32_t x, std::int32_t y) const {
  const TextDrawState& ctx = GetTextDrawState();
  // Scales by the padded texture size rather than the black box, so one texel covers one unit of
  // the text plane. Scaling has to come before the origin offset, or the offset would be scaled
  // too.
  const Matrix m = MatrixScaling(static_cast<float>(width), static_cast<float>(height), 1.0f) *
                   MatrixTranslation(static_cast<float>(glyphMetrics.originX),
                                     static_cast<float>(glyphMetrics.originY), 0.0f);
  const float px = static_cast<float>(x - ctx.screenWidth / 2) - 0.5f;
  // Moves from the top of the line down to the baseline, from which originY then raises the quad.
  // On a 640 x 480 screen with ascent 20, the point (100, 50) gives px -220.5 and py 170.5.
  const float py = static_cast<float>(ctx.screenHeight / 2 - textMetrics.ascent - y) + 0.5f;
  return m * MatrixTranslation(px, py, 0.0f);
}

std::int32_t CFont::GetAdvance() const { return glyphMetrics.cellIncX; }

ITexture* CFont::GetTexture() const { return texture.get(); }

// --- CFontPolygon ---

CFontPolygon::~CFontPolygon() = default;

bool CFontPolygon::CreateBuffer() {
  if (TextDevice() == nullptr) {
    std::fprintf(stderr, "CFontPolygon::CreateBuffer: the text device is not set\n");
    ExitProcess(1);
  }
  // Top left, top right, bottom left, bottom right, the order a strip needs. The colour starts as
  // 0, which is fully transparent, so Fill has to follow before anything is drawn.
  vertices = {{{0.0f, 0.0f, 0.0f, 0u, 0.0f, 0.0f},
               {1.0f, 0.0f, 0.0f, 0u, 1.0f, 0.0f},
               {0.0f, -1.0f, 0.0f, 0u, 0.0f, 1.0f},
               {1.0f, -1.0f, 0.0f, 0u, 1.0f, 1.0f}}};
  return true;
}

bool CFontPolygon::Fill(std::uint32_t argb) {
  for (VertexPCT& v : vertices) v.color = argb;
  return true;
}

void CFontPolygon::DrawGlyph(ITexture* glyphTexture, const Matrix& world) {
  IGraphicsDevice* device = TextDevice();
  if (device == nullptr) return;
  // Every state changed below is read first, so text can be drawn in the middle of other
  // rendering. A state added to the set-up needs its own save here and restore at the end.
  const std::uint32_t lighting = device->GetRenderState(RenderState::Lighting);
  const std::uint32_t zEnable = device->GetRenderState(RenderState::ZEnable);
  const std::uint32_t blend = device->GetRenderState(RenderState::AlphaBlendEnable);
  const std::uint32_t cull = device->GetRenderState(RenderState::CullMode);
  const Matrix oldWorld = device->GetTransform(TransformType::World);
  ITexture* oldTexture = device->GetTexture(0);
  IShaderProgram* oldProgram = device->GetProgram();
  constexpr SamplerState kSamplers[] = {SamplerState::MinFilter, SamplerState::MagFilter, SamplerState::MipFilter,
                                        SamplerState::AddressU, SamplerState::AddressV};
  // Point sampling without mipmaps suits the one-to-one mapping of texels to pixels, and clamping
  // keeps the opposite edge of the glyph from bleeding in.
  constexpr std::uint32_t kGlyphSampling[] = {d3d::FilterPoint, d3d::FilterPoint, d3d::FilterNone, d3d::AddressClamp,
                                              d3d::AddressClamp};
  std::uint32_t oldSampling[std::size(kSamplers)];
  for (std::size_t i = 0; i < std::size(kSamplers); ++i) {
    oldSampling[i] = device->GetSamplerState(0, kSamplers[i]);
    device->SetSamplerState(0, kSamplers[i], kGlyphSampling[i]);
  }

  device->SetRenderState(RenderState::Lighting, 0);
  device->SetRenderState(RenderState::ZEnable, 0);
  // Only blending itself is switched on; the blend factors are whatever the device already has.
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::CullMode, d3d::CullNone);
  device->SetTransform(TransformType::World, world);
  device->SetProgram(nullptr);
  device->SetTexture(0, glyphTexture);
  device->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, vertices.data(), VertexFormat::PCT);

  device->SetTexture(0, oldTexture);
  device->SetProgram(oldProgram);
  device->SetTransform(TransformType::World, oldWorld);
  for (std::size_t i = 0; i < std::size(kSamplers); ++i) device->SetSamplerState(0, kSamplers[i], oldSampling[i]);
  device->SetRenderState(RenderState::CullMode, cull);
  device->SetRenderState(RenderState::AlphaBlendEnable, blend);
  device->SetRenderState(RenderState::ZEnable, zEnable);
  device->SetRenderState(RenderState::Lighting, lighting);
}

// --- CFontMgr ---

CFontMgr::~CFontMgr() = default;

bool CFontMgr::Create(std::int32_t cellHeight, std::int32_t weight, const std::string& face) {
  // The old font goes first, and the new parts reach the members only once both are ready. A
  // failed Create therefore leaves the manager empty, not with its previous font.
  Release();
  auto quad = std::make_unique<CFontPolygon>();
  // Ends the process when no text device is set, so PrepareTextState must come earlier.
  quad->CreateBuffer();
  quad->Fill(0xFFFFFFFF);
  auto font = std::make_unique<CFontFormat>();
  if (!font->Create(cellHeight, weight, face)) return false;
  polygon = std::move(quad);
  format = std::move(font);
  spaceCode = 0x8140;
  return true;
}

CFont* CFontMgr::DrawChar(std::int32_t code, std::int32_t x, std::int32_t y) {
  CFont* glyph = GetGlyph(code);
  if (glyph != nullptr && glyph->HasInk() && polygon != nullptr) {
    polygon->DrawGlyph(glyph->GetTexture(), glyph->ComputeMatrix(x, y));
  }
  // Returned even when nothing was drawn, so the caller can still read the advance. The manager
  // keeps ownership.
  return glyph;
}

void CFontMgr::DrawCodes(const std::vector<std::int32_t>& codes, std::int32_t x, std::int32_t y) {
  const std::int32_t lineHeight = GetHeight();
  std::int32_t penX = x;
  std::int32_t penY = y;
  for (std::int32_t code : codes) {
    CFont* glyph = GetGlyph(code);
    if (glyph == nullptr) return;
    // Tested after the glyph lookup, so a line feed also gets a cache entry, though its advance is
    // not used.
    if (code == '\n') {
      penX = x;
      penY += lineHeight;
      continue;
    }
    // Glyphs without ink (control codes, codes the font lacks) are invisible: no draw call.
    if (code != spaceCode && code != ' ' && code != '\t' && glyph->HasInk() && polygon != nullptr) {
      polygon->DrawGlyph(glyph->GetTexture(), glyph->ComputeMatrix(penX, penY));
    }
    // Spaces and tabs reach this line too: a tab moves the pen by its glyph's advance, not to a
    // tab stop.
    penX += glyph->GetAdvance();
  }
}

void CFontMgr::DrawText(std::string_view text, std::int32_t x, std::int32_t y) {
  DrawCodes(DecodeGlyphCodes(text), x, y);
}

void CFontMgr::SetColor(std::uint32_t argb) {
  // Has no effect before Create, and Create goes back to white, so a colour has to be set after
  // it.
  if (polygon != nullptr) polygon->Fill(argb);
}

std::int32_t CFontMgr::GetHeight() const { return format != nullptr ? format->height : 32; }

CFont* CFontMgr::CreateGlyph(std::int32_t code) {
  if (format == nullptr) return nullptr;
  auto glyph = std::make_unique<CFont>();
  // A failed glyph is not remembered, so the next use of the code tries again.
  if (!glyph->Init(format->font.get(), code)) return nullptr;
  CFont* made = glyph.get();
  glyphs.push_back(std::move(glyph));
  // The raw pointer stays valid while the vector grows, because only the owning pointers move.
  // Calling this directly for a cached code redirects the index to the new glyph and keeps the old
  // one alive until Release.
  index_[code] = made;
  return made;
}

CFont* CFontMgr::GetGlyph(std::int32_t code) {
  auto found = index_.find(code);
  if (found != index_.end()) return found->second;
  return CreateGlyph(code);
}

platform::IGlyphFont* CFontMgr::GetHFont() const { return format != nullptr ? format->font.get() : nullptr; }

void CFontMgr::Release() {
  // The index holds plain pointers into glyphs, so it is emptied before their owner.
  index_.clear();
  glyphs.clear();
  format.reset();
  polygon.reset();
}

std::int32_t CFontMgr::MeasureText(std::string_view text) {
  std::int32_t widest = 0;
  std::int32_t line = 0;
  for (std::int32_t code : DecodeGlyphCodes(text)) {
    if (code == '\n') {
      line = 0;
      continue;
    }
    CFont* glyph = GetGlyph(code);
    // Stops where DrawCodes would stop, so the result covers the part of the text that can be
    // drawn.
    if (glyph == nullptr) break;
    line += glyph->GetAdvance();
    // Updated after each glyph, so the last line counts without a closing newline. With advances
    // of 8, "AB", a newline and "C" measure 16.
    widest = std::max(widest, line);
  }
  return widest;
}

// --- the game's fonts and the text camera ---

CFontMgr& GetLargeFont() {
  static CFontMgr font;
  return font;
}

CFontMgr& GetSmallFont() {
  static CFontMgr font;
  return font;
}

bool CreateGameFonts() {
  const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  // The small font is not attempted when the large one fails; when only the small one fails, the
  // large one stays created.
  return GetLargeFont().Create(24, 500, face) && GetSmallFont().Create(16, 500, face);
}

void ReleaseGameFonts() {
  GetLargeFont().Release();
  GetSmallFont().Release();
}

TextDrawState& GetTextDrawState() {
  static TextDrawState state;
  return state;
}

void PrepareTextState(IGraphicsDevice* device, int width, int height) {
  TextDrawState& state = GetTextDrawState();
  // Starting from a fresh state also drops transforms saved for an earlier device.
  state = TextDrawState{};
  state.device = device;
  state.screenWidth = width;
  state.screenHeight = height;
}

void BeginTextDraw() {
  TextDrawState& ctx = GetTextDrawState();
  IGraphicsDevice* device = ctx.device;
  if (device == nullptr) return;
  // There is one slot for each transform, so Begin and Restore pairs must not be nested: a second
  // Begin would save the text camera over the caller's transforms.
  ctx.savedView = device->GetTransform(TransformType::View);
  ctx.savedProjection = device->GetTransform(TransformType::Projection);
  device->SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
  // One world unit is one pixel here, which ComputeMatrix relies on. The text plane at z 0 lies
  // 100 in front of the camera, inside the 0 to 1000 depth range.
  device->SetTransform(TransformType::Projection,
                       MatrixOrthoLH(static_cast<float>(ctx.screenWidth),
                                     static_cast<float>(ctx.screenHeight), 0.0f, 1000.0f));
}

void RestoreTextTransforms() {
  TextDrawState& ctx = GetTextDrawState();
  IGraphicsDevice* device = ctx.device;
  if (device == nullptr) return;
  // Writes back whatever was saved last, so it belongs after a BeginTextDraw on the same device.
  device->SetTransform(TransformType::View, ctx.savedView);
  device->SetTransform(TransformType::Projection, ctx.savedProjection);
}

namespace {
// Nothing reads these two constants; they exist for what their constructors do with the given
// stage and function. Both use the device-object stage because glyph textures and the text device
// pointer depend on the device.
const ProcessStateReset kGameFontsReset("game fonts", ResetStage::DeviceObjects, [] { ReleaseGameFonts(); });
const ProcessStateReset kTextStateReset("text state", ResetStage::DeviceObjects, [] { GetTextDrawState() = TextDrawState{}; });
}  // namespace
