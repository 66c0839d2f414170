// Polygon fonts on the null device with the synthetic glyph source: code decoding, the glyph
// cache, pen movement and the text camera, checked through the draws the device recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "game/game_context.h"
#include "data/config.h"
#include "data/sjis.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "app/debug_text.h"
#include "render/font.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// Each test gets its own 640 x 480 null device and a 24-pixel font whose glyphs come from fonts_.
// The null device keeps a record of each draw, so the tests look at matrices, vertices and
// textures instead of pixels.
class FontNull : public testing::Test {
 protected:
  // The order matters. The process state is reset before the test's own pointers go into it, and
  // the font system has to be in place before Create, which fails without one.
  void SetUp() override {
    ResetProcessState();
    device_ = std::make_unique<platform::NullGraphicsDevice>(kW, kH);
    GameContext& ctx = GetGameContext();
    ctx.device = device_.get();
    PrepareTextState(device_.get(), kW, kH);
    platform::Get().fonts = &fonts_;
    ASSERT_TRUE(font_.Create(24, 500, Utf8ToSjis("ＭＳ ゴシック")));
  }
  // The glyphs are released while the device and the font source still exist, since fixture
  // members are destroyed only after TearDown has returned.
  void TearDown() override {
    font_.Release();
    ResetProcessState();
  }

  // The client pixel where a draw puts the quad's top-left texel, through world, the text
  // camera and D3D's half-pixel convention.
  static std::pair<int, int> TopLeftPixel(const platform::NullGraphicsDevice::DrawCall& draw) {
    // Matrices multiply row vectors, so world comes first. The point transformed below is the
    // quad's local origin, which means the draw's matrices have to carry the whole position.
    const Matrix wvp = draw.world * draw.view * draw.projection;
    const Vector4 clip = Vec3Transform({0, 0, 0}, wvp);
    // Clip x from -1 to 1 becomes 0 to 640, and y is flipped because clip space points up while
    // pixels count down. A glyph meant for pixel 13 has its quad edge at 12.5, and the half added
    // on return brings it back to 13.
    const float x = (clip.x / clip.w + 1.0f) * 0.5f * kW;
    const float y = (1.0f - clip.y / clip.w) * 0.5f * kH;
    // The quad's edge lies half a pixel before the first pixel centre it covers.
    return {static_cast<int>(std::lround(x + 0.5f)), static_cast<int>(std::lround(y + 0.5f))};
  }

  // Declared first and so destroyed last, after the font and the device.
  platform::NullFontSystem fonts_;
  std::unique_ptr<platform::NullGraphicsDevice> device_;
  CFontMgr font_;
};

// A result of 0 means that the code has no character. Shift_JIS takes its single bytes from JIS X
// 0201, hence the yen sign at 0x5C, the overline at 0x7E and half-width katakana at 0xB1. -1 and
// 0x10000 check both sides of the 16-bit range.
TEST(FontCodes, ShiftJisCodesBecomeTheCharactersTheyShow) {
  struct Case {
    std::int32_t code;
    char32_t character;
  } cases[] = {
      {'A', U'A'},           {0x5C, U'\u00A5'},    {0x7E, U'\u203E'},   {0x82A0, U'\u3042'},  // あ
      {0x8140, U'\u3000'},   {0xB1, U'\uFF71'},    {'\n', U'\n'},       {0x8A, 0},            // lone lead byte
      {0x8540, 0},           {0xF040, U'\uE000'},  {-1, 0},             {0x10000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphCharacter(c.code), c.character) << std::hex << c.code;
}

// A pair is stored as lead * 256 + trail, so the bytes 0x83 0x5C give 0x835C. The NUL case passes
// its length of 3 explicitly; without it the std::string would already end before the NUL and the
// decoder would not be tested.
TEST(FontCodes, DecodingPairsLeadBytesAndNeverReadsPastTheEnd) {
  struct Case {
    std::string text;
    std::vector<std::int32_t> codes;
  } cases[] = {
      {"A\nB", {'A', '\n', 'B'}},
      {Utf8ToSjis("ソ\\"), {0x835C, 0x5C}},  // 0x5C as a trail byte stays inside ソ
      {std::string("x\x82"), {'x', 0x82}},   // a lone lead byte at the end is a code of its own
      {std::string("a\0b", 3), {'a'}},       // the text ends at NUL
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeGlyphCodes(c.text), c.codes) << c.text;
}

TEST_F(FontNull, GlyphsAreMadeOncePerCodeAndKeptInCreationOrder) {
  BeginTextDraw();
  font_.DrawText("ABA", 0, 0);
  font_.DrawText("BA", 0, 30);
  RestoreTextTransforms();
  // Five characters over two calls need two glyphs. The second DrawText finds both in the cache,
  // so the source's own list below has one entry per code as well.
  ASSERT_EQ(font_.glyphs.size(), 2u);
  EXPECT_EQ(font_.glyphs[0]->code, 'A');
  EXPECT_EQ(font_.glyphs[1]->code, 'B');
  EXPECT_EQ(fonts_.rendered, (std::vector<char32_t>{U'A', U'B'}));
  // One draw for each visible character, cached or not: 3 + 2.
  EXPECT_EQ(device_->draws.size(), 5u);
  // The texture is white with the coverage as alpha, rows as wide as the black box padded to 4.
  const CFont& a = *font_.glyphs[0];
  EXPECT_EQ(a.width % 4, 0);
  EXPECT_GE(a.width, a.glyphMetrics.blackBoxX);
  // Textures of the null device keep their image in memory, so the texels can be read directly.
  const auto* texture = dynamic_cast<const platform::NullTexture*>(a.GetTexture());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->image.width, a.width);
  EXPECT_EQ(texture->image.PixelArgb(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(texture->image.PixelArgb(a.width - 1, 0), 0x00FFFFFFu);  // padding has no coverage
  EXPECT_TRUE(a.bitmap.empty());
}

// Eight codes give four draws: A, あ, B and C. The newline and the three blanks only move the pen.
TEST_F(FontNull, PenMovesByAdvancesAndNewlinesReturnToTheStartColumn) {
  BeginTextDraw();
  font_.DrawText(Utf8ToSjis("Aあ\nB　 \tC"), 10, 20);
  RestoreTextTransforms();
  // Spaces, full-width spaces and tabs advance without drawing.
  ASSERT_EQ(device_->draws.size(), 4u);
  // The ascent is taken from the font and not from a glyph, so glyphs of different heights share
  // one baseline.
  const int ascent = font_.GetHFont()->Metrics().ascent;
  // originX shifts the black box right from the pen, and originY is the height of its top above
  // the baseline. The top row is therefore the line's top plus the ascent minus originY.
  auto expect = [&](std::size_t i, int penX, int lineY, const CFont& glyph) {
    const auto [x, y] = TopLeftPixel(device_->draws[i]);
    EXPECT_EQ(x, penX + glyph.glyphMetrics.originX) << i;
    EXPECT_EQ(y, lineY + ascent - glyph.glyphMetrics.originY) << i;
  };
  expect(0, 10, 20, *font_.GetGlyph('A'));
  // A advances by 12, half the font height, so the pen stands at 10 + 12 = 22.
  expect(1, 22, 20, *font_.GetGlyph(0x82A0));
  // The newline returns the pen to x = 10 and adds the font height: 20 + 24 = 44.
  expect(2, 10, 44, *font_.GetGlyph('B'));
  // B 12, full-width space 24, space 12, tab: a space's half-width advance, 12.
  expect(3, 10 + 12 + 24 + 12 + 12, 44, *font_.GetGlyph('C'));
}

// The literals are split before B and C because a hex escape takes in every hex digit that follows
// it; joined up, \x40B would be a single escape.
TEST_F(FontNull, CodesTheFontLacksAdvanceWithoutStoppingTheText) {
  BeginTextDraw();
  // A private-use character, an undefined double-byte code and a lone lead byte at the end.
  font_.DrawText(std::string("A\xF0\x40" "B\x85\x40" "C\x82"), 0, 0);
  RestoreTextTransforms();
  ASSERT_EQ(device_->draws.size(), 3u);
  // The pen is at 36 after A (12) and the private-use character (24). The last 1 is the originX of
  // the synthetic glyph.
  EXPECT_EQ(TopLeftPixel(device_->draws[1]).first, 12 + 24 + 1);
  EXPECT_EQ(TopLeftPixel(device_->draws[2]).first, 12 + 24 + 12 + 24 + 1);
  // A lead byte on its own counts as a single-byte code, so it gets a half-width advance and,
  // unlike a glyph whose making failed, a real cache entry.
  EXPECT_EQ(font_.GetGlyph(0x82)->GetAdvance(), 12);
}

TEST_F(FontNull, AGlyphTheSourceCannotMakeEndsTheTextThere) {
  // This is a failure of the source, not a character the font lacks. GetGlyph then returns null,
  // which ends DrawText before C.
  fonts_.failCharacter = U'B';
  BeginTextDraw();
  font_.DrawText("ABC", 0, 0);
  RestoreTextTransforms();
  EXPECT_EQ(device_->draws.size(), 1u);
  EXPECT_EQ(font_.GetGlyph('B'), nullptr);
  // A alone is cached. The failed B leaves no entry, even after the second request above, and C
  // was not reached.
  EXPECT_EQ(font_.glyphs.size(), 1u);
}

TEST_F(FontNull, DrawCharDrawsWithoutAdvancingAndSetColorTintsLaterText) {
  // The colour is ARGB: half-opaque red. It goes into the vertices, so cached white glyph textures
  // can be reused for a new colour.
  font_.SetColor(0x80FF0000u);
  BeginTextDraw();
  ASSERT_NE(font_.DrawChar('A', 5, 5), nullptr);
  ASSERT_NE(font_.DrawChar('A', 5, 5), nullptr);
  RestoreTextTransforms();
  ASSERT_EQ(device_->draws.size(), 2u);
  EXPECT_EQ(TopLeftPixel(device_->draws[0]), TopLeftPixel(device_->draws[1]));
  // Reading the bytes as VertexPCT is right only for the PCT format, which is checked at the end
  // of this test.
  const auto* v = reinterpret_cast<const VertexPCT*>(device_->draws[0].vertices.data());
  EXPECT_EQ(v[0].color, 0x80FF0000u);
  EXPECT_EQ(device_->draws[0].type, PrimitiveType::TriangleStrip);
  EXPECT_EQ(device_->draws[0].format, VertexFormat::PCT);
}

TEST_F(FontNull, DrawingLeavesTheDeviceStatesAsTheyWere) {
  Matrix world = MatrixTranslation(1, 2, 3);
  // These values are set before BeginTextDraw so that the checks after RestoreTextTransforms can
  // tell restored states from changed ones.
  device_->SetTransform(TransformType::World, world);
  device_->SetRenderState(RenderState::Lighting, 1);
  device_->SetRenderState(RenderState::ZEnable, 1);
  device_->SetSamplerState(0, SamplerState::MagFilter, d3d::FilterLinear);
  BeginTextDraw();
  font_.DrawText("A", 0, 0);
  RestoreTextTransforms();
  ASSERT_EQ(device_->draws.size(), 1u);
  // The draw recorded the glyph's texture, yet stage 0 is empty again at the end, as it was before
  // the text.
  EXPECT_EQ(device_->draws[0].texture, font_.GetGlyph('A')->GetTexture());
  EXPECT_EQ(device_->GetTransform(TransformType::World), world);
  EXPECT_EQ(device_->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(device_->GetRenderState(RenderState::ZEnable), 1u);
  EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MagFilter), static_cast<std::uint32_t>(d3d::FilterLinear));
  EXPECT_EQ(device_->GetTexture(0), nullptr);
}

TEST_F(FontNull, TheDebugOverlayDrawsItsLinesAtTheTopLeftAndRestoresTheCamera) {
  ASSERT_TRUE(CreateGameFonts());
  EXPECT_EQ(GetLargeFont().GetHeight(), 24);
  EXPECT_EQ(GetSmallFont().GetHeight(), 16);
  EXPECT_EQ(fonts_.facesAsked.back(), "ＭＳ ゴシック");
  const Matrix view = MatrixLookAtLH({0, 3, -8}, {0, 0, 0}, {0, 1, 0});
  const Matrix projection = MatrixPerspectiveFovLH(0.785f, 4.0f / 3.0f, 0.1f, 1000.0f);
  struct Case {
    bool fps;
    bool key;
    // Each line has six visible characters, so both lines make 12 draws and the fps line alone
    // makes 6.
    std::size_t draws;
  } cases[] = {{true, true, 12}, {true, false, 6}, {false, false, 0}};
  GetGameContext().measuredFps = 30;
  GetGameContext().lastKeyDown = 65;  // "fps=30" and "key=65": six visible characters each
  for (const Case& c : cases) {
    GetConfig().fpsDisplay = c.fps;
    GetConfig().inputKeyCodeDisplay = c.key;
    // The device adds to its list, so it is emptied to count the draws of one case alone.
    device_->draws.clear();
    device_->SetTransform(TransformType::View, view);
    device_->SetTransform(TransformType::Projection, projection);
    DrawDebugOverlayText();
    ASSERT_EQ(device_->draws.size(), c.draws);
    EXPECT_EQ(device_->GetTransform(TransformType::View), view);
    EXPECT_EQ(device_->GetTransform(TransformType::Projection), projection);
  }
  GetConfig().fpsDisplay = false;
  GetConfig().inputKeyCodeDisplay = true;
  device_->draws.clear();
  DrawDebugOverlayText();
  ASSERT_FALSE(device_->draws.empty());
  const CFont& k = *GetLargeFont().GetGlyph('k');
  const int ascent = k.textMetrics.ascent;
  // With the fps line switched off the key line keeps its place on the second row. Its top is 24,
  // the large font's height, and its pen starts at x = 0.
  EXPECT_EQ(TopLeftPixel(device_->draws[0]), std::make_pair(k.glyphMetrics.originX, 24 + ascent - k.glyphMetrics.originY));
}

TEST_F(FontNull, WithoutAFontSystemOrADeviceNothingBreaks) {
  // The fixture's font_ was created in SetUp, so taking the font system away here affects only the
  // font created below.
  platform::Get().fonts = nullptr;
  CFontMgr none;
  EXPECT_FALSE(none.Create(24, 500, "x"));
  // A failed Create leaves the height at 32 and does not take over the 24 that was asked for.
  EXPECT_EQ(none.GetHeight(), 32);
  EXPECT_EQ(none.GetGlyph('A'), nullptr);
  none.DrawText("A", 0, 0);
  GetTextDrawState().device = nullptr;
  BeginTextDraw();
  RestoreTextTransforms();
  EXPECT_TRUE(device_->draws.empty());
}

}  // namespace
