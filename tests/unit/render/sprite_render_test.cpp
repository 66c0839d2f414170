// The sprite drawn for real: SDL's offscreen driver (Mesa) in-process, images decoded from PNG
// files by the real backend, the back buffer read and probed pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_context.h"
#include "app/transition.h"
#include "data/file_system.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "test_support.h"
#include "offscreen_support.h"

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
// Red, green and blue are all different (0x20, 0x40, 0x60), so swapped channels would show up in
// the blending results.
constexpr std::uint32_t kBack = 0xFF204060;  // what lies behind every sprite

// The colour rule is a plain function pointer, so a lambda passed here must not capture anything.
Image Make(int width, int height, std::uint32_t (*colour)(int x, int y)) {
  return testing_support::ArgbImage(width, height, colour);
}

// A different opaque colour for every texel of a small picture.
std::uint32_t Unique(int x, int y) {
  // Red counts columns and green counts rows in steps of 20, so a misplaced texel tells where it
  // came from: (2, 1) gives red 80 and green 60, which is 0xFF503C99. Coordinates must stay at 10
  // or below, since 40 + 11 * 20 = 260 would spill into the next channel.
  return 0xFF000000u | static_cast<std::uint32_t>(40 + x * 20) << 16 | static_cast<std::uint32_t>(40 + y * 20) << 8 | 0x99u;
}

class SpriteRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  // The backend and the data root come first, because Load writes files under that root and reads
  // them back through the backend.
  void SetUpScene() override {
    InstallBackend();
    SetDataRoot(dir_.root());
    ASSERT_TRUE(GetSprite().Create(device_.get()));
    device_->Clear(kBack, 1.0f);
  }

  // Writes the picture as a PNG under the data root and loads it as the game does.
  std::unique_ptr<CTexture> Load(const std::string& name, const Image& image, std::uint32_t key = 0) {
    // The picture makes a full trip through a PNG file, so decoding is tested along with drawing.
    // The path given to the loader uses a backslash, as the game's tables do. The caller owns the
    // texture and must keep it until its draws are done.
    std::filesystem::create_directories(dir_.path() / "image");
    EXPECT_TRUE(backend_->SavePng((dir_.path() / "image" / name).string(), image));
    auto texture = std::make_unique<CTexture>();
    EXPECT_TRUE(texture->LoadTexture(device_.get(), key, "image\\" + name)) << name;
    return texture;
  }

  // Pixels that differ from colour inside the box [x0, x1) x [y0, y1), and outside it.
  static std::pair<int, int> CountOff(const Image& image, int x0, int y0, int x1, int y1, std::uint32_t inside) {
    // The first count compares the box with the colour given, the second compares the rest with
    // kBack. Callers whose box holds several colours pass 0 for the colour and use the second
    // count alone.
    int in = 0;
    int out = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const bool within = x >= x0 && x < x1 && y >= y0 && y < y1;
        if (within && image.PixelArgb(x, y) != inside) ++in;
        if (!within && image.PixelArgb(x, y) != kBack) ++out;
      }
    }
    return {in, out};
  }

  // Blending may round differently from the expected integer arithmetic, so each colour channel
  // may be off by 2. Alpha is not compared.
  static void ExpectNear(std::uint32_t got, std::uint32_t want, const std::string& where) {
    for (int (*channel)(std::uint32_t) : {testing_support::Red, testing_support::Green, testing_support::Blue}) {
      EXPECT_NEAR(channel(got), channel(want), 2) << where << std::hex << " got " << got << " want " << want;
    }
  }

  testing_support::TempDir dir_;
};

TEST_F(SpriteRender, EveryTexelOfAnUnscaledDrawLandsOnItsOwnPixel) {
  auto texture = Load("unique.png", Make(5, 4, Unique));
  // Besides a place in the middle, the picture is put into the first and the last corner. At (155,
  // 116) its 5 x 4 texels end exactly at the edges of the 160 x 120 buffer, where a shift by one
  // pixel would cut off a row or a column.
  const int positions[][2] = {{10, 7}, {0, 0}, {kW - 5, kH - 4}};
  for (const auto& p : positions) {
    device_->Clear(kBack, 1.0f);
    GetSprite().Draw(texture->texture.get(), p[0], p[1], 0xFFFFFFFF);
    const Image image = ReadBack();
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 5; ++i) {
        // An exact match: with no scaling and white as the colour, neither filtering nor tinting
        // may change a texel.
        EXPECT_EQ(image.PixelArgb(p[0] + i, p[1] + j), Unique(i, j)) << p[0] << "," << p[1] << " texel " << i << "," << j;
      }
    }
    EXPECT_EQ(CountOff(image, p[0], p[1], p[0] + 5, p[1] + 4, 0).second, 0) << "outside the picture";
  }
}

TEST_F(SpriteRender, TheColourMultipliesTheTexelsAndItsAlphaBlendsOverWhatIsBehind) {
  auto white = Load("white.png", Make(4, 4, [](int, int) { return 0xFFFFFFFFu; }));
  struct Case {
    std::uint32_t color;
    std::uint32_t want;
  };
  // For 0x80FFFFFF the expected red is (32 + 255 + 1) / 2 = 144, the green 160 and the blue 176.
  // With an alpha of 0 the background stays as it is, although the colour is white.
  const Case cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF},
      {0xFF00FF00, 0xFF00FF00},
      {0xFF808080, 0xFF808080},
      // Half opacity: halfway between white and the background.
      {0x80FFFFFF, 0xFF000000u | ((0x20 + 0xFF + 1) / 2) << 16 | ((0x40 + 0xFF + 1) / 2) << 8 | (0x60 + 0xFF + 1) / 2},
      {0x00FFFFFF, kBack},
  };
  for (const Case& c : cases) {
    device_->Clear(kBack, 1.0f);
    GetSprite().Draw(white->texture.get(), 20, 20, c.color);
    // (21, 21) lies inside the 4 x 4 square that starts at (20, 20), away from its edges.
    ExpectNear(ReadBack().PixelArgb(21, 21), c.want, "colour " + std::to_string(c.color));
  }
}

TEST_F(SpriteRender, TheColourKeyMakesExactlyMatchingTexelsShowWhatLiesBehind) {
  // Texels: opaque black, (1, 0, 0), opaque white.
  const Image picture = Make(3, 1, [](int x, int) { return x == 0 ? 0xFF000000u : x == 1 ? 0xFF010000u : 0xFFFFFFFFu; });
  struct Case {
    std::uint32_t key;
    std::uint32_t want[3];
  };
  // The key is compared as a full ARGB value. A key of 0 switches keying off, which is why opaque
  // black survives the second case.
  const Case cases[] = {
      {0xFF000000, {kBack, 0xFF010000, 0xFFFFFFFF}},
      {0x00000000, {0xFF000000, 0xFF010000, 0xFFFFFFFF}},
      {0xFFFFFFFF, {0xFF000000, 0xFF010000, kBack}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case writes a file of its own, and the key is applied while loading, so the same
    // picture has to be loaded once per key.
    auto texture = Load("keyed" + std::to_string(n++) + ".png", picture, c.key);
    device_->Clear(kBack, 1.0f);
    GetSprite().Draw(texture->texture.get(), 30, 40, 0xFFFFFFFF);
    const Image image = ReadBack();
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(image.PixelArgb(30 + x, 40), c.want[x]) << std::hex << "key " << c.key << " texel " << x;
    }
  }
}

TEST_F(SpriteRender, APictureOfAnySizeIsDrawnAtExactlyItsSize) {
  // Neither 100 nor 37 is a power of two, so a texture padded or rescaled to such a size would
  // give a wrong extent here.
  auto texture = Load("odd.png", Make(100, 37, [](int, int) { return 0xFFFFFFFFu; }));
  EXPECT_EQ(texture->width, 100);
  EXPECT_EQ(texture->height, 37);
  GetSprite().Draw(texture->texture.get(), 7, 11, 0xFFFFFFFF);
  // The box ends are exclusive: 7 + 100 = 107 and 11 + 37 = 48. Both counts at 0 mean that no
  // pixel is lacking and none is extra.
  const auto [in, out] = CountOff(ReadBack(), 7, 11, 107, 48, 0xFFFFFFFF);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
}

TEST_F(SpriteRender, DrawPartShowsTheRequestedPieceUnscaled) {
  auto texture = Load("part.png", Make(6, 6, Unique));
  // The arguments are the target (50, 60), the size 3 x 2 and the source corner (2, 4). The piece
  // takes in the last two rows of the 6 x 6 picture.
  GetSprite().DrawPart(texture->texture.get(), 50, 60, 3, 2, 2, 4, 0xFFFFFFFF);
  const Image image = ReadBack();
  for (int j = 0; j < 2; ++j) {
    // Target pixel (i, j) shows source texel (2 + i, 4 + j), so every texel of the piece is
    // checked by its own colour.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(image.PixelArgb(50 + i, 60 + j), Unique(2 + i, 4 + j)) << i << "," << j;
  }
  EXPECT_EQ(CountOff(image, 50, 60, 53, 62, 0).second, 0);
}

// Four quadrant colours of a 2 x 2 picture.
std::uint32_t Quadrant(int x, int y) {
  // Indexed by row first: red and green on top, blue and yellow below. Both coordinates must be 0
  // or 1.
  static const std::uint32_t colours[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFF00}};
  return colours[y][x];
}

TEST_F(SpriteRender, DrawTransformedStretchesThePieceAndTurnsItAboutItsCentre) {
  auto texture = Load("quad.png", Make(2, 2, Quadrant));
  // Unturned: each texel becomes a 10 x 5 block of the 20 x 10 box at (30, 30), edges sharp.
  GetSprite().DrawTransformed(texture->texture.get(), 30, 30, 20, 10, 0, 0, 2, 2, 0, 0xFFFFFFFF);
  Image image = ReadBack();
  for (int y = 30; y < 40; ++y) {
    for (int x = 30; x < 50; ++x) {
      // Integer division turns a pixel into its texel: x = 39 gives 0 and x = 40 gives 1. Smoothed
      // edges would fail here, because each pixel must have one of the four pure colours.
      EXPECT_EQ(image.PixelArgb(x, y), Quadrant((x - 30) / 10, (y - 30) / 5)) << x << "," << y;
    }
  }
  EXPECT_EQ(CountOff(image, 30, 30, 50, 40, 0).second, 0);

  // Turned by 90 degrees about the box centre (40, 35): clockwise on screen, the box now spans
  // x 35..45 and y 25..45, and the top-left texel is at the top right.
  device_->Clear(kBack, 1.0f);
  // With y pointing down, a clockwise quarter turn takes an offset (dx, dy) from the centre to
  // (-dy, dx). The middle of the red block is at (-5, -2.5) and goes to (2.5, -5), the upper right
  // of the turned box.
  GetSprite().DrawTransformed(texture->texture.get(), 30, 30, 20, 10, 0, 0, 2, 2, 90, 0xFFFFFFFF);
  image = ReadBack();
  EXPECT_EQ(image.PixelArgb(42, 28), Quadrant(0, 0));  // top right
  EXPECT_EQ(image.PixelArgb(42, 42), Quadrant(1, 0));  // bottom right
  EXPECT_EQ(image.PixelArgb(37, 28), Quadrant(0, 1));  // top left
  EXPECT_EQ(image.PixelArgb(37, 42), Quadrant(1, 1));  // bottom left
  // x = 32 is inside the unturned box but left of the turned one, which starts at 35. The next
  // probe, at y = 23, is just above its top edge at 25.
  EXPECT_EQ(image.PixelArgb(32, 35), kBack);           // where the unturned box was
  EXPECT_EQ(image.PixelArgb(40, 23), kBack);

  // A piece of a larger picture: the source rectangle picks texel (1, 0) alone.
  device_->Clear(kBack, 1.0f);
  // One texel stretched to 8 x 8 has to be green throughout; colour from its neighbours would show
  // at the edges of the box.
  GetSprite().DrawTransformed(texture->texture.get(), 5, 5, 8, 8, 1, 0, 1, 1, 0, 0xFFFFFFFF);
  EXPECT_EQ(CountOff(ReadBack(), 5, 5, 13, 13, Quadrant(1, 0)), std::make_pair(0, 0));
}

TEST_F(SpriteRender, EveryStateTheSpriteChangesIsPutBack) {
  auto texture = Load("state.png", Make(2, 2, Quadrant));
  auto other = Load("other.png", Make(1, 1, Unique));
  IGraphicsDevice& d = *device_;
  // These settings are unsuitable for a flat, blended sprite, so it has to override them, and each
  // one that is not put back differs from the snapshot taken below.
  d.SetRenderState(RenderState::ZEnable, 1);
  d.SetRenderState(RenderState::ZWriteEnable, 1);
  d.SetRenderState(RenderState::CullMode, d3d::CullCCW);
  d.SetRenderState(RenderState::FillMode, d3d::FillWireframe);
  d.SetRenderState(RenderState::AlphaBlendEnable, 0);
  d.SetRenderState(RenderState::SrcBlend, d3d::BlendOne);
  d.SetRenderState(RenderState::DestBlend, d3d::BlendZero);
  d.SetRenderState(RenderState::Lighting, 1);
  d.SetSamplerState(0, SamplerState::MinFilter, d3d::FilterLinear);
  d.SetSamplerState(0, SamplerState::MagFilter, d3d::FilterLinear);
  d.SetSamplerState(0, SamplerState::MipFilter, d3d::FilterLinear);
  d.SetSamplerState(0, SamplerState::AddressU, d3d::AddressWrap);
  d.SetSamplerState(0, SamplerState::AddressV, d3d::AddressMirror);
  d.SetTransform(TransformType::World, MatrixTranslation(1, 2, 3));
  d.SetTransform(TransformType::View, MatrixRotationY(0.5f));
  d.SetTransform(TransformType::Projection, MatrixPerspectiveFovLH(0.8f, 4.0f / 3.0f, 0.1f, 100.0f));
  // A texture other than the sprite's own, so that restoring it can be told apart from leaving the
  // sprite's bound.
  d.SetTexture(0, other->texture.get());
  std::string log;
  // A program that paints everything magenta. If it stayed active during the sprite's draws, the
  // pixel read at the end would show it.
  auto magenta = d.CreateProgram("layout(location = 0) in vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n",
                                 "out vec4 colour;\nvoid main() { colour = vec4(1.0, 0.0, 1.0, 1.0); }\n", log);
  ASSERT_NE(magenta, nullptr) << log;
  d.SetProgram(magenta.get());

  std::vector<std::uint32_t> states;
  // The snapshot is read from the device after the changes above and covers each state up to
  // Count, including those that this test does not set.
  for (int s = 0; s < static_cast<int>(RenderState::Count); ++s) states.push_back(d.GetRenderState(static_cast<RenderState>(s)));
  std::vector<std::uint32_t> samplers;
  for (int s = 0; s < static_cast<int>(SamplerState::Count); ++s) samplers.push_back(d.GetSamplerState(0, static_cast<SamplerState>(s)));
  const Matrix world = d.GetTransform(TransformType::World);
  const Matrix view = d.GetTransform(TransformType::View);
  const Matrix projection = d.GetTransform(TransformType::Projection);

  // All three ways of drawing are run, so a state leaked by one of them is caught by the
  // comparison below.
  GetSprite().Draw(texture->texture.get(), 1, 1, 0xFFFFFFFF);
  GetSprite().DrawPart(texture->texture.get(), 1, 1, 1, 1, 0, 0, 0xFFFFFFFF);
  // Turned by 30 degrees about (3, 3), this 4 x 4 box just misses the centre of pixel (1, 1): the
  // offset (-1.5, -1.5) turns back to about (-2.05, -0.55), beyond the half-width of 2. That pixel
  // keeps the red texel of the two draws before.
  GetSprite().DrawTransformed(texture->texture.get(), 1, 1, 4, 4, 0, 0, 2, 2, 30, 0xFFFFFFFF);

  for (int s = 0; s < static_cast<int>(RenderState::Count); ++s) {
    EXPECT_EQ(d.GetRenderState(static_cast<RenderState>(s)), states[static_cast<std::size_t>(s)]) << "render state " << s;
  }
  for (int s = 0; s < static_cast<int>(SamplerState::Count); ++s) {
    EXPECT_EQ(d.GetSamplerState(0, static_cast<SamplerState>(s)), samplers[static_cast<std::size_t>(s)]) << "sampler " << s;
  }
  EXPECT_EQ(d.GetTransform(TransformType::World), world);
  EXPECT_EQ(d.GetTransform(TransformType::View), view);
  EXPECT_EQ(d.GetTransform(TransformType::Projection), projection);
  EXPECT_EQ(d.GetTexture(0), other->texture.get());
  EXPECT_EQ(d.GetProgram(), magenta.get());
  // The sprite drew solid textured quads with the built-in shader although a program, wireframe
  // and counter-clockwise culling were in force.
  EXPECT_EQ(ReadBack().PixelArgb(1, 1), Quadrant(0, 0));
}

TEST_F(SpriteRender, TheCurtainAtFullOpacityCoversEverythingDrawnBeforeIt) {
  std::filesystem::create_directories(dir_.path() / "basic_data");
  std::filesystem::create_directories(dir_.path() / "image");
  // The curtain is as large as the back buffer. Its colour is nearly black but not quite, so it
  // cannot be mistaken for a cleared or empty buffer.
  ASSERT_TRUE(backend_->SavePng((dir_.path() / "image" / "curtain.png").string(),
                                Make(kW, kH, [](int, int) { return 0xFF010203u; })));
  ASSERT_TRUE(backend_->SavePng((dir_.path() / "image" / "white.png").string(),
                                Make(50, 50, [](int, int) { return 0xFFFFFFFFu; })));
  // The curtain is registered under the id transition, while the white picture is there only to be
  // covered.
  dir_.Write("basic_data/image_db.txt",
             "begin\r\nid=transition\r\npath=image\\curtain.png\r\nend\r\n"
             "begin\r\nid=white\r\npath=image\\white.png\r\nend\r\neof\r\n");
  ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));

  // Drawn first, so that there is something besides the background for the curtain to hide.
  GetSprite().Draw(GetTexture("white"), 10, 10, 0xFFFFFFFF);
  GetGameContext().transitionAlpha = 255;
  DrawTransition();
  // The box is the entire buffer, so the first count alone decides: any white or background pixel
  // still showing would add to it.
  const auto [in, out] = CountOff(ReadBack(), 0, 0, kW, kH, 0xFF010203);
  EXPECT_EQ(in, 0);
  // No message box means that no image or id lookup failed along the way.
  EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
