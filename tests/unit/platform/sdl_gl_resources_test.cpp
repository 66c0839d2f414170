// Textures, sampler states and effect programs of the OpenGL device, drawn for real under SDL's
// offscreen driver (Mesa), read back and probed.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/gl_device.h"
#include "core/math.h"
#include "test_support.h"
#include "offscreen_support.h"

namespace {

using testing_support::Blue;
using testing_support::Green;
using testing_support::Red;

// Besides the corner pixel at kW - 1, kH - 1, the tests draw as far as x = 53 and y = 23, so a
// smaller target would cut those quads off. The two sizes differ, which lets a swapped width and
// height show up.
constexpr int kW = 64;
constexpr int kH = 48;
constexpr std::uint32_t kBlack = 0xFF000000;

// Position and colour through one matrix, as an effect's simplest pass.
const char* const kColourVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 g_mat;
out vec4 vColor;
void main() {
  gl_Position = g_mat * vec4(aPosition, 1.0);
  vColor = aColor;
}
)";
const char* const kColourFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The tests place geometry in pixel coordinates, draw through device_, and compare single pixels
// of the image that ReadBack returns. Textures and programs stay owned by the test through
// unique_ptr; the device is handed raw pointers.
class SdlGlResources : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  // This projection serves built-in drawing only. A test that selects its own program must put the
  // same matrix into g_mat itself, or its pixel coordinates will not land on the same pixels.
  void SetUpScene() override {
    device_->SetTransform(TransformType::Projection, testing_support::PixelsToClip(kW, kH));
    device_->Clear(kBlack, 1.0f);
  }
  void TearDown() override {
    // One test destroys the device in its body, so there may be none left to ask. The check comes
    // before the base teardown, and it fails any test that leaves a GL error unread.
    if (device_ != nullptr) {
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    OffscreenRenderTest::TearDown();
  }

  std::unique_ptr<ITexture> Texture(const Image& image, bool mipmaps = false) {
    std::string error;
    auto texture = device_->CreateTexture(image, mipmaps, error);
    // A fatal ASSERT needs a function returning void, so a failure is only recorded here and null
    // goes back to the caller. Tests that dereference the result should assert on it first.
    EXPECT_NE(texture, nullptr) << error;
    return texture;
  }

  std::unique_ptr<IShaderProgram> Program(const char* vertex, const char* fragment) {
    std::string log;
    auto program = device_->CreateProgram(vertex, fragment, log);
    EXPECT_NE(program, nullptr) << log;
    return program;
  }

  // A PCT quad whose pixel area is [x, x + w) x [y, y + h) in D3D's pixel convention (edges on
  // half pixels), with texture coordinates u0..u1, v0..v1.
  void Quad(float x, float y, float w, float h, std::uint32_t argb, float u0 = 0, float v0 = 0, float u1 = 1,
            float v1 = 1) {
    // D3D puts pixel centres on whole numbers, so the edges move back by half a pixel. With x = 10
    // and w = 3 the quad runs from 9.5 to 12.5 and covers exactly the centres 10, 11 and 12.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
    // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal, so four vertices make two primitives.
    const VertexPCT v[4] = {{x0, y0, 0.5f, argb, u0, v0}, {x1, y0, 0.5f, argb, u1, v0},
                            {x0, y1, 0.5f, argb, u0, v1}, {x1, y1, 0.5f, argb, u1, v1}};
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PCT);
  }
  void PcQuad(float x, float y, float w, float h, std::uint32_t argb, float z = 0.5f) {
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x + w - 0.5f, y1 = y + h - 0.5f;
    const VertexPC v[4] = {{x0, y0, z, argb}, {x1, y0, z, argb}, {x0, y1, z, argb}, {x1, y1, z, argb}};
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PC);
  }

  // Sets stage 0 only, with one address mode for both axes. The states stay in force for later
  // draws, so a test that loops over filters or modes calls this again on each pass.
  void Sampler(std::uint32_t min, std::uint32_t mag, std::uint32_t mip, std::uint32_t address) {
    device_->SetSamplerState(0, SamplerState::MinFilter, min);
    device_->SetSamplerState(0, SamplerState::MagFilter, mag);
    device_->SetSamplerState(0, SamplerState::MipFilter, mip);
    device_->SetSamplerState(0, SamplerState::AddressU, address);
    device_->SetSamplerState(0, SamplerState::AddressV, address);
  }

};

// --- textures and samplers ---

TEST_F(SdlGlResources, AnUnscaledTextureLandsTexelForTexelOnPixels) {
  // Six different colours, none of them black: a swapped channel, a flipped row or a shifted
  // column changes at least one comparison, and the count of lit pixels below can rely on every
  // texel being visible.
  const std::vector<std::uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                             0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
  auto texture = Texture(testing_support::ArgbImage(3, 2, texels));
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->Width(), 3);
  EXPECT_EQ(texture->Height(), 2);
  device_->SetTexture(0, texture.get());
  // Linear filtering too: an unscaled draw samples texel centres exactly.
  for (std::uint32_t filter : {d3d::FilterPoint, d3d::FilterLinear}) {
    Sampler(filter, filter, d3d::FilterNone, d3d::AddressClamp);
    device_->Clear(kBlack, 1.0f);
    // Pixel 10 samples u = (10 - 9.5) / 3 = 1/6, the centre of the first of three texels, where a
    // linear filter gives its neighbours no weight.
    Quad(10, 20, 3, 2, 0xFFFFFFFF);
    Image image = ReadBack();
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(image.PixelArgb(10 + x, 20 + y), texels[static_cast<std::size_t>(y * 3 + x)])
            << "filter " << filter << " texel " << x << "," << y;
      }
    }
    // Counting over the whole target catches colour spilling outside the 3 x 2 area, which the
    // texel comparisons above cannot see.
    int lit = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) lit += image.PixelArgb(x, y) != kBlack ? 1 : 0;
    }
    EXPECT_EQ(lit, 6) << "filter " << filter;
  }
}

TEST_F(SdlGlResources, TheVertexColourModulatesTheTexture) {
  auto texture = Texture(testing_support::ArgbImage(2, 1, {0xFFFFFFFF, 0xFF80FFFF}));
  ASSERT_NE(texture, nullptr);
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
  device_->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
  // u = 0..0.5 over one pixel samples 0.25, the centre of texel 0. White times red stays red, and
  // alpha 0x80 over black leaves 255 * 128 / 255 = 128.
  Quad(4, 4, 1, 1, 0x80FF0000, 0.0f, 0.0f, 0.5f, 1.0f);  // the white texel, half-transparent red
  // Texel (128, 255, 255) times vertex colour (255, 128, 64) gives (128, 128, 64). The halved
  // channels sit on different sides, so neither factor alone could produce the result.
  Quad(8, 4, 1, 1, 0xFFFF8040, 0.5f, 0.0f, 1.0f, 1.0f);  // red 128 texel, opaque
  Image image = ReadBack();
  const std::uint32_t blended = image.PixelArgb(4, 4);
  EXPECT_NEAR(Red(blended), 128, 1);
  EXPECT_EQ(Green(blended), 0);
  EXPECT_EQ(Blue(blended), 0);
  const std::uint32_t tinted = image.PixelArgb(8, 4);
  EXPECT_NEAR(Red(tinted), 128, 1);
  EXPECT_NEAR(Green(tinted), 128, 1);
  EXPECT_NEAR(Blue(tinted), 64, 1);
}

TEST_F(SdlGlResources, WithoutATextureTheStageSamplesWhite) {
  Quad(4, 4, 2, 2, 0xFF336699);
  {
    // A black texel turns any vertex colour black, so the quad at x = 10 shows that the texture
    // really was in use, while those at 4 and 16 keep their colour because white is the neutral
    // factor.
    auto texture = Texture(testing_support::ArgbImage(1, 1, {0xFF000000}));
    device_->SetTexture(0, texture.get());
    Quad(10, 4, 2, 2, 0xFF336699);
    // Going while bound unbinds it: later draws see no texture, not a dead name.
  }
  EXPECT_EQ(device_->GetTexture(0), nullptr);
  Quad(16, 4, 2, 2, 0xFF336699);
  // PNT draws white times the texture.
  const VertexPNT pnt[3] = {{20.5f, 3.5f, 0.5f, 0, 0, 1, 0, 0},
                            {24.5f, 3.5f, 0.5f, 0, 0, 1, 1, 0},
                            {20.5f, 7.5f, 0.5f, 0, 0, 1, 0, 1}};
  // Pixel (21, 4) lies just inside the right-angled corner at (20.5, 3.5): 21 + 4 = 25, short of
  // the long edge where x + y = 28.
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, pnt, VertexFormat::PNT);
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(4, 4), 0xFF336699u);
  EXPECT_EQ(image.PixelArgb(10, 4), kBlack);
  EXPECT_EQ(image.PixelArgb(16, 4), 0xFF336699u);
  EXPECT_EQ(image.PixelArgb(21, 4), 0xFFFFFFFFu);
}

TEST_F(SdlGlResources, MagnificationIsPointOrLinear) {
  auto texture = Texture(testing_support::ArgbImage(2, 1, {0xFF000000, 0xFFFFFFFF}));
  device_->SetTexture(0, texture.get());
  // Two texels over 20 x 10 pixels: texel centres at pixels 5 and 15 of each row.
  for (std::uint32_t mag : {d3d::FilterPoint, d3d::FilterLinear}) {
    Sampler(d3d::FilterPoint, mag, d3d::FilterNone, d3d::AddressClamp);
    device_->Clear(0xFF0000FF, 1.0f);
    Quad(0, 0, 20, 10, 0xFFFFFFFF);
    Image image = ReadBack();
    // The texels are grey, so one channel is enough. Each texel covers ten pixels and the boundary
    // falls at 9.5, with pixels 8 and 11 on either side: point filtering must give pure black and
    // pure white there.
    const int left = Green(image.PixelArgb(8, 0));
    const int right = Green(image.PixelArgb(11, 0));
    if (mag == d3d::FilterPoint) {
      EXPECT_EQ(left, 0);
      EXPECT_EQ(right, 255);
    } else {
      // 8 lies 3.5 texel-widths/10 right of texel 0's centre: 0.35 of the way to white.
      EXPECT_NEAR(left, 89, 3);
      // Pixel 11 lies at 11.5 / 10 = 1.15 texels, 0.65 past the centre of texel 0, and 0.65 * 255
      // is about 166.
      EXPECT_NEAR(right, 166, 3);
      // Pixel 2 lies at 0.25 texels, left of the first centre. Wrapping would mix in a quarter of
      // the white texel from the far side; clamping keeps it black.
      EXPECT_EQ(Green(image.PixelArgb(2, 0)), 0);  // clamped at the edge
    }
  }
}

TEST_F(SdlGlResources, AddressModesRepeatMirrorOrClamp) {
  const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
  auto texture = Texture(testing_support::ArgbImage(2, 1, {red, blue}));
  device_->SetTexture(0, texture.get());
  struct Case {
    std::uint32_t address;
    std::uint32_t expected[6];
  };
  const Case cases[] = {
      {d3d::AddressWrap, {red, blue, red, blue, red, blue}},
      {d3d::AddressMirror, {red, blue, blue, red, red, blue}},
      {d3d::AddressClamp, {red, blue, blue, blue, blue, blue}},
  };
  for (const Case& c : cases) {
    Sampler(d3d::FilterPoint, d3d::FilterPoint, d3d::FilterNone, c.address);
    device_->Clear(kBlack, 1.0f);
    // u runs 0..3 over six pixels, so each pixel hits a texel centre: 0.25, 0.75, 1.25, 1.75,
    // 2.25, 2.75. At 1.25, wrapping reads 0.25 (red), mirroring reads 0.75 (blue), and clamping
    // holds the last texel (blue).
    Quad(0, 0, 6, 1, 0xFFFFFFFF, 0.0f, 0.0f, 3.0f, 1.0f);
    Image image = ReadBack();
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.PixelArgb(x, 0), c.expected[x]) << "address " << c.address << " x " << x;
  }
}

TEST_F(SdlGlResources, MipFiltersApplyOnlyToTexturesWithMipmaps) {
  // An 8 x 8 checkerboard drawn onto one pixel with point minification: its mipmaps average
  // to pink; level 0 alone gives one of its texels, and a mipmapped filter on a texture
  // without mipmaps must not sample black.
  std::vector<std::uint32_t> checker;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) checker.push_back((x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFFFF0000);
  }
  auto plain = Texture(testing_support::ArgbImage(8, 8, checker), false);
  auto mipmapped = Texture(testing_support::ArgbImage(8, 8, checker), true);
  // Eight texels onto one pixel is a reduction of 2^3, which selects level 3, the 1 x 1 average.
  // For the texture without mipmaps the device must leave the mip filter out, since GL treats a
  // texture lacking the levels its filter needs as incomplete.
  Sampler(d3d::FilterPoint, d3d::FilterPoint, d3d::FilterLinear, d3d::AddressWrap);

  device_->SetTexture(0, plain.get());
  Quad(2, 2, 1, 1, 0xFFFFFFFF);
  device_->SetTexture(0, mipmapped.get());
  Quad(6, 2, 1, 1, 0xFFFFFFFF);
  // The mipmapped texture stays bound and only the filter changes, so the third quad shows that
  // FilterNone goes back to level 0 even when smaller levels exist.
  device_->SetSamplerState(0, SamplerState::MipFilter, d3d::FilterNone);
  Quad(10, 2, 1, 1, 0xFFFFFFFF);
  Image image = ReadBack();

  const std::uint32_t fromPlain = image.PixelArgb(2, 2);
  EXPECT_EQ(Red(fromPlain), 255);  // white or red, never black
  EXPECT_TRUE(Green(fromPlain) == 0 || Green(fromPlain) == 255) << std::hex << fromPlain;
  const std::uint32_t fromMips = image.PixelArgb(6, 2);
  EXPECT_EQ(Red(fromMips), 255);
  EXPECT_NEAR(Green(fromMips), 128, 2);  // half the texels are white
  const std::uint32_t noMipFilter = image.PixelArgb(10, 2);
  EXPECT_EQ(Red(noMipFilter), 255);
  EXPECT_TRUE(Green(noMipFilter) == 0 || Green(noMipFilter) == 255) << std::hex << noMipFilter;
}

TEST_F(SdlGlResources, CreateTextureRefusesImagesItCannotHold) {
  GLint maxSize = 0;
  // The limit depends on the driver, so the oversized image is built from the queried value. Its
  // pixel buffer is complete, leaving the width as the sole reason for refusal.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  Image tooWide;
  tooWide.width = maxSize + 1;
  tooWide.height = 1;
  tooWide.rgba.assign(static_cast<std::size_t>(maxSize + 1) * 4, 0);
  Image shortRows = testing_support::ArgbImage(2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFF));
  // A 2 x 2 RGBA image needs 16 bytes and this one keeps 12; an upload that trusted the dimensions
  // would read past the end of the vector.
  shortRows.rgba.resize(3 * 4);  // three pixels of the four
  const struct {
    const char* name;
    Image image;
  } cases[] = {{"empty", Image{}}, {"negative", Image{-4, 2, std::vector<std::uint8_t>(32)}},
               {"short", shortRows}, {"too wide", tooWide}};
  // The negative case carries 4 * 2 * 4 = 32 bytes, so its size agrees with the dimensions apart
  // from the sign. Each refusal must also give a reason, not just a null pointer.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(device_->CreateTexture(c.image, false, error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST_F(SdlGlResources, TexturesAndProgramsMayOutliveTheirDevice) {
  auto texture = Texture(testing_support::ArgbImage(1, 1, {0xFFFFFFFF}));
  auto program = Program(kColourVertex, kColourFragment);
  device_->SetTexture(0, texture.get());
  device_->SetProgram(program.get());
  // Both objects are still selected when the device goes. From here on their methods and
  // destructors run without a device and must make do with that.
  device_.reset();
  const int location = program->UniformLocation("g_mat");
  EXPECT_EQ(location, -1);
  const float m[16] = {};
  // Location 0 is used instead of the -1 just returned, so the call cannot be dismissed on its
  // location alone.
  program->SetMatrices(0, m, 1);
  texture.reset();
  program.reset();
}

// --- programs ---

TEST_F(SdlGlResources, UniformLocationsAnswerForUsedUniformsOnly) {
  // GL drops uniforms that do not affect the output, which is why g_unused has no location.
  // Reading g_lights[3] keeps the array active up to its last element, so the value check below
  // has something to read.
  auto program = Program(R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 g_mat;
uniform vec4 g_lights[4];
uniform float g_unused;
void main() { gl_Position = g_mat * vec4(aPosition, 1.0) + g_lights[0] + g_lights[3]; }
)",
                         R"(
uniform vec3 g_colour;
uniform bool g_flag;
uniform int g_count;
out vec4 fragColor;
void main() { fragColor = vec4(g_colour, g_flag ? float(g_count) : 0.0); }
)");
  ASSERT_NE(program, nullptr);
  EXPECT_GE(program->UniformLocation("g_mat"), 0);
  EXPECT_EQ(program->UniformLocation("g_unused"), -1);
  EXPECT_EQ(program->UniformLocation("g_absent"), -1);
  EXPECT_EQ(program->UniformLocation(""), -1);
  const int lights = program->UniformLocation("g_lights");
  ASSERT_GE(lights, 0);
  // GL takes the bare name of an array to mean its first element.
  EXPECT_EQ(program->UniformLocation("g_lights[0]"), lights);
  EXPECT_NE(program->UniformLocation("g_lights[1]"), lights);

  // Values reach GL with the uniform's own type, and sets at -1 or past the end are harmless.
  const float fourLights[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
  // Five vec4s go to an array of four. The 99s form the fifth, which GL ignores, while g_lights[3]
  // takes floats 12 to 15, the values 13 to 16.
  program->SetVec4s(lights, fourLights, 5);
  const float colour[3] = {0.25f, 0.5f, 0.75f};
  program->SetFloats(program->UniformLocation("g_colour"), colour, 3);
  const int yes = 1, seven = 7;
  program->SetInts(program->UniformLocation("g_flag"), &yes, 1);
  program->SetInts(program->UniformLocation("g_count"), &seven, 1);
  program->SetFloats(-1, colour, 3);
  program->SetInts(-1, &yes, 1);
  program->SetMatrices(-1, fourLights, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  GLint name = 0;
  // Reading uniforms back needs the GL program name, which is taken here from the current program.
  // This test never calls SetProgram, so it counts on the setters having left their program
  // current.
  glGetIntegerv(GL_CURRENT_PROGRAM, &name);
  float got[4] = {};
  glGetUniformfv(static_cast<GLuint>(name), program->UniformLocation("g_lights[3]"), got);
  EXPECT_EQ(got[0], 13.0f);
  EXPECT_EQ(got[3], 16.0f);
  glGetUniformfv(static_cast<GLuint>(name), program->UniformLocation("g_colour"), got);
  EXPECT_EQ(got[2], 0.75f);
  GLint count = 0;
  glGetUniformiv(static_cast<GLuint>(name), program->UniformLocation("g_count"), &count);
  EXPECT_EQ(count, 7);
}

TEST_F(SdlGlResources, AMatrixUniformIsARowVectorD3DMatrix) {
  auto program = Program(kColourVertex, kColourFragment);
  ASSERT_NE(program, nullptr);
  // The screen matrix then 5 pixels right and 3 down, as D3D composes it: p * M.
  Matrix moved = testing_support::PixelsToClip(kW, kH);
  // With row vectors the translation sits in the fourth row. Clip space is 2 units wide, so 5
  // pixels are 5 * 2 / 64 = 0.15625; clip y points up while pixel y points down, so moving 3 down
  // subtracts 3 * 2 / 48 = 0.125.
  moved.m[3][0] += 5.0f * 2.0f / kW;
  moved.m[3][1] -= 3.0f * 2.0f / kH;
  // Sixteen floats stored row by row, read by GL as columns, form the transpose, so g_mat * p in
  // the shader equals D3D's p * M. A second transposition would lose the move.
  program->SetMatrices(program->UniformLocation("g_mat"), &moved.m[0][0], 1);
  device_->SetProgram(program.get());
  PcQuad(10, 10, 1, 1, 0xFF00FF00);
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(15, 13), 0xFF00FF00u);
  EXPECT_EQ(image.PixelArgb(10, 10), kBlack);
}

TEST_F(SdlGlResources, ProgramsLandPixelsAndDepthExactlyAsBuiltInDrawing) {
  auto program = Program(kColourVertex, kColourFragment);
  ASSERT_NE(program, nullptr);
  const Matrix screen = testing_support::PixelsToClip(kW, kH);
  program->SetMatrices(program->UniformLocation("g_mat"), &screen.m[0][0], 1);
  // The scene clears colour and depth itself, so each run starts alike and the images can be
  // compared byte for byte.
  auto scene = [&]() {
    device_->Clear(kBlack, 1.0f);
    device_->SetRenderState(RenderState::ZEnable, 1);
    // One-pixel quads at corners and inside; depth 0..1 is D3D's: -0.1 and 1.1 are clipped,
    // 1.0 passes LESSEQUAL against the cleared 1.0, a far quad behind a near one is hidden.
    PcQuad(0, 0, 1, 1, 0xFFFF0000);
    // The corner pixels are the first to vanish or shift if a program misses the half-pixel
    // correction that built-in drawing gets.
    PcQuad(kW - 1, kH - 1, 1, 1, 0xFFFF0000);
    PcQuad(7, 9, 1, 1, 0xFFFF0000);
    PcQuad(20, 20, 4, 4, 0xFF00FF00, -0.1f);
    PcQuad(30, 20, 4, 4, 0xFF00FF00, 1.1f);
    PcQuad(40, 20, 4, 4, 0xFF00FF00, 1.0f);
    PcQuad(50, 20, 4, 4, 0xFF0000FF, 0.3f);
    PcQuad(50, 20, 4, 4, 0xFFFFFFFF, 0.6f);
    return ReadBack();
  };
  // UseShaderDepthRemap is called on the concrete device, hence the cast from the interface.
  auto* gl = dynamic_cast<platform::sdl::GlDevice*>(device_.get());
  ASSERT_NE(gl, nullptr);
  // The plain mode must run first, as nothing here switches the remap off again. The program was
  // created before the switch, so the remap also has to reach programs that already exist. Under
  // GL's own -1..1 depth range the quad at -0.1 would be visible.
  for (bool remap : {false, true}) {
    if (remap) gl->UseShaderDepthRemap();
    device_->SetProgram(nullptr);
    const Image builtin = scene();
    device_->SetProgram(program.get());
    const Image effect = scene();
    EXPECT_EQ(builtin.rgba, effect.rgba) << (remap ? "shader depth remap" : "clip control");
    EXPECT_EQ(effect.PixelArgb(0, 0), 0xFFFF0000u);
    EXPECT_EQ(effect.PixelArgb(kW - 1, kH - 1), 0xFFFF0000u);
    EXPECT_EQ(effect.PixelArgb(7, 9), 0xFFFF0000u);
    EXPECT_EQ(effect.PixelArgb(8, 9), kBlack);
    EXPECT_EQ(effect.PixelArgb(21, 21), kBlack);
    EXPECT_EQ(effect.PixelArgb(31, 21), kBlack);
    EXPECT_EQ(effect.PixelArgb(41, 21), 0xFF00FF00u);
    EXPECT_EQ(effect.PixelArgb(51, 21), 0xFF0000FFu);
  }
}

TEST_F(SdlGlResources, ProgramsReadEveryFixedAttributeAndTheStageTextures) {
  // Attributes by name alone (no layout qualifiers) get the fixed locations too.
  auto program = Program(R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aTexCoord;
uniform mat4 g_mat;
out vec3 vNormal;
out vec2 vTexCoord;
void main() {
  gl_Position = g_mat * vec4(aPosition, 1.0);
  vNormal = aNormal;
  vTexCoord = aTexCoord;
}
)",
                         R"(
in vec3 vNormal;
in vec2 vTexCoord;
uniform sampler2D g_base;
uniform sampler2D g_second;
out vec4 fragColor;
void main() {
  fragColor = vec4(vNormal.x, texture(g_base, vTexCoord).g, texture(g_second, vTexCoord).b, 1.0);
}
)");
  ASSERT_NE(program, nullptr);
  const Matrix screen = testing_support::PixelsToClip(kW, kH);
  // Only the matrix is set. The sampler uniforms are left alone, so the program has to tie g_base
  // to stage 0 and g_second to stage 1 without help from the caller.
  program->SetMatrices(program->UniformLocation("g_mat"), &screen.m[0][0], 1);
  auto green = Texture(testing_support::ArgbImage(1, 1, {0xFF00FF00}));
  auto blue = Texture(testing_support::ArgbImage(1, 1, {0xFF0000FF}));
  device_->SetTexture(0, green.get());
  device_->SetTexture(1, blue.get());
  device_->SetProgram(program.get());
  // The normal's x feeds red, the first texture's green feeds green, and the second's blue feeds
  // blue. With the green and blue textures in place all three are 1, which gives white.
  const VertexPNT v[3] = {{3.5f, 3.5f, 0.5f, 1, 0, 0, 0.5f, 0.5f},
                          {9.5f, 3.5f, 0.5f, 1, 0, 0, 0.5f, 0.5f},
                          {3.5f, 9.5f, 0.5f, 1, 0, 0, 0.5f, 0.5f}};
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, VertexFormat::PNT);
  device_->SetTexture(1, nullptr);
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, VertexFormat::PNT);
  EXPECT_EQ(ReadBack().PixelArgb(4, 4), 0xFFFFFFFFu);  // stage 1 without a texture samples white
  device_->SetTexture(1, blue.get());
  device_->Clear(kBlack, 1.0f);
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, VertexFormat::PNT);
  EXPECT_EQ(ReadBack().PixelArgb(4, 4), 0xFFFFFFFFu);
  // Swapped, the blue texture has no green and the green one no blue, so only the normal's red is
  // left. This is the draw that tells the two stages apart.
  device_->SetTexture(0, blue.get());
  device_->SetTexture(1, green.get());
  device_->Clear(kBlack, 1.0f);
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, VertexFormat::PNT);
  EXPECT_EQ(ReadBack().PixelArgb(4, 4), 0xFFFF0000u);
}

TEST_F(SdlGlResources, SettingUniformsNeverChangesWhichProgramDraws) {
  // This fragment shader ignores the vertex colour. The quads below are green, so a red pixel
  // means this program drew it and a green one means another did.
  auto red = Program(kColourVertex, R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 0.0, 1.0); }
)");
  auto other = Program(kColourVertex, kColourFragment);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(other, nullptr);
  const Matrix screen = testing_support::PixelsToClip(kW, kH);
  red->SetMatrices(red->UniformLocation("g_mat"), &screen.m[0][0], 1);
  device_->SetProgram(red.get());
  PcQuad(2, 2, 1, 1, 0xFF00FF00);
  // Setting a uniform may require making that program current in GL, so the device has to bring
  // the selected one back before the next draw; pixel (4, 2) must still be red.
  other->SetMatrices(other->UniformLocation("g_mat"), &screen.m[0][0], 1);
  PcQuad(4, 2, 1, 1, 0xFF00FF00);
  device_->SetProgram(nullptr);
  PcQuad(6, 2, 1, 1, 0xFF00FF00);
  device_->SetProgram(other.get());
  other.reset();  // a program that goes while selected leaves the built-in shaders in force
  EXPECT_EQ(device_->GetProgram(), nullptr);
  PcQuad(8, 2, 1, 1, 0xFF0000FF);
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(2, 2), 0xFFFF0000u);
  EXPECT_EQ(image.PixelArgb(4, 2), 0xFFFF0000u);
  EXPECT_EQ(image.PixelArgb(6, 2), 0xFF00FF00u);
  EXPECT_EQ(image.PixelArgb(8, 2), 0xFF0000FFu);
}

TEST_F(SdlGlResources, CompileErrorsComeBackWithTheAuthorsLineNumbers) {
  struct Case {
    const char* name;
    std::string vertex;
    std::string fragment;
    std::vector<std::string> inLog;
  };
  const std::string goodVertex = kColourVertex;
  const std::string goodFragment = kColourFragment;
  // The shaders carry no version line, so whatever the device puts in front must not shift the
  // numbering. Mesa reports source:line(column): "0:3(" is the line using oops, and "0:5(" follows
  // one declaration and three blank lines. In the link case helper is declared but never defined,
  // so both stages compile and only linking fails.
  const Case cases[] = {
      {"vertex", "in vec3 aPosition;\nvoid main() {\n  gl_Position = vec4(aPosition, 1.0) + oops;\n}\n",
       goodFragment, {"vertex", "0:3("}},
      {"fragment", goodVertex, "out vec4 fragColor;\n\n\n\nvoid main() { fragColor = undefinedThing; }\n",
       {"fragment", "0:5("}},
      {"both", "void main() { gl_Position = bad1; }", "void main() { bad2 = 1; }",
       {"vertex", "bad1", "fragment", "bad2"}},
      {"link", goodVertex, "in vec4 vColor;\nout vec4 fragColor;\nvoid helper();\nvoid main() { helper(); }\n",
       {"link"}},
  };
  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(device_->CreateProgram(c.vertex, c.fragment, log), nullptr) << c.name;
    // Every fragment listed must occur in the log. The "both" case therefore requires the fragment
    // shader to be compiled and reported even after the vertex shader has failed.
    for (const std::string& part : c.inLog) EXPECT_NE(log.find(part), std::string::npos) << c.name << ": " << log;
    // glGetError clears what it returns, so checking inside the loop pins a leftover error on the
    // case that caused it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
  }
}

}  // namespace
