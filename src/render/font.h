#pragma once
// Polygon fonts: every text of the game, Japanese and ASCII in Shift-JIS, drawn as textured
// quads in screen space.
//
// A font manager owns one font of the platform's glyph source, one shared unit quad and a cache
// of glyphs: the first use of a code asks the glyph source for its coverage bitmap and makes a
// white texture with that coverage as alpha, kept until the manager goes. The game has two
// managers, large (24 px) and small (16 px), both weight 500 in "ＭＳ ゴシック".
//
// Text drawing protocol: BeginTextDraw saves the device's view and projection in the game
// context and sets a screen-space camera; any number of DrawText / DrawCodes / DrawChar calls
// on either manager follow; then RestoreTextTransforms puts the saved transforms back
// (CTextDrawScope does both). Positions are client pixels, naming the top-left corner of the
// first line; each line is the font's height below the last.
//
// Codes are one byte, or lead byte x 256 + trail byte for a double-byte character. 0x5C shows
// as a yen sign and 0x7E as an overline, half-width, as Japanese Windows fonts draw them (a
// font that has them only full-width has them narrowed to its ASCII cell). A code the font
// lacks draws nothing and advances like a space of its width (half for one byte, full for two),
// so it never stops the text. This subsystem draws through platform/graphics_device.h and gets
// glyphs through platform/glyph_source.h; it never includes SDL, OpenGL or FreeType.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/glyph_source.h"
#include "platform/graphics_device.h"
#include "core/math.h"

// The Unicode character a glyph code shows; 0 when Shift-JIS defines none for it.
char32_t GlyphCharacter(std::int32_t code);
// The codes of a Shift-JIS string: a lead byte with a byte after it makes one code of two
// bytes; a lone lead byte at the end is a code of its own. The text ends at a NUL byte.
std::vector<std::int32_t> DecodeGlyphCodes(std::string_view text);

// The font of the glyph source (GDI's logical font).
class CFontFormat {
 public:
  CFontFormat();
  CFontFormat(const CFontFormat&) = delete;
  CFontFormat& operator=(const CFontFormat&) = delete;
  virtual ~CFontFormat();

  // A font of the platform's font system; face is Shift-JIS. False (with a line on standard
  // output) only when no font at all can be opened.
  virtual bool Create(std::int32_t height, std::int32_t weight, const std::string& face);

  std::unique_ptr<platform::IGlyphFont> font;
  std::int32_t height = 24;  // the cell height, also the line height
  std::int32_t weight = 0;
  std::string face;          // Shift-JIS; "ＭＳ Ｐゴシック" until Create
};

// One glyph of one code.
class CFont {
 public:
  CFont() = default;
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  virtual ~CFont();

  // The texture from the bitmap (white, coverage as alpha); frees the bitmap.
  virtual bool CreateTexture();
  // Reads the metrics and the bitmap of code from font, then makes the texture. False only
  // when the glyph source fails for the code or the texture cannot be made.
  virtual bool Init(platform::IGlyphFont* font, std::int32_t code);
  // The world matrix that puts the unit quad on the glyph's black box for a line whose
  // top-left corner is the client pixel (x, y).
  virtual Matrix ComputeMatrix(std::int32_t x, std::int32_t y) const;
  // The pen advance in pixels.
  virtual std::int32_t GetAdvance() const;
  virtual ITexture* GetTexture() const;
  // Whether the glyph has any ink to draw.
  bool HasInk() const { return ink_; }

  std::int32_t code = 0;
  platform::TextMetrics textMetrics;
  platform::GlyphMetrics glyphMetrics;
  std::int32_t width = 0;   // black-box width rounded up to a multiple of 4
  std::int32_t height = 0;  // black-box height
  std::unique_ptr<ITexture> texture;
  std::int32_t grayLevels = platform::kGlyphGrayLevels;
  std::vector<std::uint8_t> bitmap;  // coverage 0..16, width x height; empty after CreateTexture

 private:
  bool ink_ = false;
};

// The shared unit quad: (0, 0)-(1, -1) at z 0, texture (0, 0)-(1, 1), as a triangle strip.
class CFontPolygon {
 public:
  CFontPolygon() = default;
  CFontPolygon(const CFontPolygon&) = delete;
  CFontPolygon& operator=(const CFontPolygon&) = delete;
  virtual ~CFontPolygon();

  // Lays out the quad. Without a text device the game cannot draw text: the process ends
  // with exit code 1.
  virtual bool CreateBuffer();
  // The vertex colour (ARGB) that modulates the texture.
  virtual bool Fill(std::uint32_t argb);
  // One glyph with alpha blending, without lighting, depth test or culling; the states it
  // changes are put back afterwards.
  virtual void DrawGlyph(ITexture* texture, const Matrix& world);

  std::array<VertexPCT, 4> vertices{};
};

class CFontMgr {
 public:
  CFontMgr() = default;
  CFontMgr(const CFontMgr&) = delete;
  CFontMgr& operator=(const CFontMgr&) = delete;
  virtual ~CFontMgr();

  // The quad (white) and the font; face is Shift-JIS. False when no font can be opened.
  virtual bool Create(std::int32_t height, std::int32_t weight, const std::string& face);
  // One glyph at (x, y) without advancing; null when the glyph cannot be made.
  virtual CFont* DrawChar(std::int32_t code, std::int32_t x, std::int32_t y);
  // Codes in order from (x, y); 10 starts a new line at x; spaces (32, 0x8140) and tabs (9)
  // advance without drawing. A code whose glyph cannot be made ends the text there.
  virtual void DrawCodes(const std::vector<std::int32_t>& codes, std::int32_t x, std::int32_t y);
  // A Shift-JIS string, decoded as DecodeGlyphCodes does.
  virtual void DrawText(std::string_view text, std::int32_t x, std::int32_t y);
  // The colour (ARGB) of the text drawn from now on.
  virtual void SetColor(std::uint32_t argb);
  // The line height: the font's height, 32 without a font.
  virtual std::int32_t GetHeight() const;
  // A new glyph for code, added to the cache; null when it cannot be made.
  virtual CFont* CreateGlyph(std::int32_t code);
  // The cached glyph of code, made on first use.
  virtual CFont* GetGlyph(std::int32_t code);
  virtual platform::IGlyphFont* GetHFont() const;

  // Forgets the font, the quad and every glyph (textures included).
  void Release();
  bool IsCreated() const { return format != nullptr; }
  // The width in pixels of the longest line of a Shift-JIS string.
  std::int32_t MeasureText(std::string_view text);

  std::unique_ptr<CFontFormat> format;
  std::unique_ptr<CFontPolygon> polygon;
  std::vector<std::unique_ptr<CFont>> glyphs;  // in creation order, never evicted
  std::int32_t spaceCode = 0x8140;

 private:
  std::unordered_map<std::int32_t, CFont*> index_;
};

// The game's two fonts (Game::Init creates them once the text state is prepared).
CFontMgr& GetLargeFont();
CFontMgr& GetSmallFont();
// Large: 24 px, small: 16 px, both weight 500, face "ＭＳ ゴシック". False when either fails.
bool CreateGameFonts();
// Both fonts back to their state before CreateGameFonts (before the device goes, and in tests).
void ReleaseGameFonts();

// Where text is drawn: the device, the client size the text camera spans, and the view and
// projection that BeginTextDraw saves and RestoreTextTransforms puts back.
struct TextDrawState {
  IGraphicsDevice* device = nullptr;
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  Matrix savedView;
  Matrix savedProjection;
};
TextDrawState& GetTextDrawState();
// Text goes to device, on a text screen of width x height; the saved transforms start as identity.
void PrepareTextState(IGraphicsDevice* device, int width, int height);

// Saves the device's view and projection in the text state and sets the text camera: a
// left-handed look-at from (0, 0, -100) to the origin and an orthographic projection of the
// text screen size, so pixel (x, y) is (x - W/2, H/2 - y) on the text plane. Nothing while the
// text device is unset.
void BeginTextDraw();
// Puts the saved view and projection back on the text device.
void RestoreTextTransforms();

// BeginTextDraw for the life of the scope, RestoreTextTransforms at its end.
class CTextDrawScope {
 public:
  CTextDrawScope() { BeginTextDraw(); }
  ~CTextDrawScope() { RestoreTextTransforms(); }
  CTextDrawScope(const CTextDrawScope&) = delete;
  CTextDrawScope& operator=(const CTextDrawScope&) = delete;
};
