// The OpenGL device drawn for real under SDL's offscreen driver (Mesa), read back and probed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/gl_device.h"
#include "core/math.h"
#include "offscreen_support.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;
constexpr std::uint32_t kBlack = 0xFF000000;

// A fresh device (and so fresh states) per test.
class SdlGlDevice : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    device_->SetTransform(TransformType::World, Matrix{});
    device_->SetTransform(TransformType::View, Matrix{});
    device_->SetTransform(TransformType::Projection, testing_support::PixelsToClip(kW, kH));
    device_->Clear(kBlack, 1.0f);
  }

  // An axis-aligned rectangle in the projection's units, as a two-triangle strip that is
  // clockwise on screen.
  void Rect(float x0, float y0, float x1, float y1, std::uint32_t argb, float z = 0.5f) {
    const VertexPC v[4] = {{x0, y0, z, argb}, {x1, y0, z, argb}, {x0, y1, z, argb}, {x1, y1, z, argb}};
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PC);
  }

  static int CountNot(const Image& image, std::uint32_t argb) {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) n += image.PixelArgb(x, y) != argb ? 1 : 0;
    }
    return n;
  }

  void CheckDepth();
};

TEST_F(SdlGlDevice, ClearFillsTheWholeBufferWithTheArgbColour) {
  // Depth writes off must not keep Clear from clearing depth.
  device_->SetRenderState(RenderState::ZWriteEnable, 0);
  device_->Clear(0xFF336699, 1.0f);
  Image image = ReadBack();
  EXPECT_EQ(CountNot(image, 0xFF336699), 0);
  EXPECT_EQ(image.PixelArgb(0, 0), 0xFF336699u);
  EXPECT_FALSE(device_->GetRenderState(RenderState::ZWriteEnable));
  EXPECT_EQ(device_->Present(), PresentResult::Ok);
}

TEST_F(SdlGlDevice, CullModesCullByOnScreenWinding) {
  // (10,10) -> (30,10) -> (10,30) turns clockwise on a y-down screen.
  const VertexPC cw[3] = {{10, 10, 0.5f, 0xFFFF0000}, {30, 10, 0.5f, 0xFFFF0000}, {10, 30, 0.5f, 0xFFFF0000}};
  const VertexPC ccw[3] = {cw[0], cw[2], cw[1]};
  struct Case {
    std::uint32_t cull;
    bool cwDrawn;
    bool ccwDrawn;
  };
  const Case cases[] = {{d3d::CullCCW, true, false}, {d3d::CullCW, false, true}, {d3d::CullNone, true, true}};
  for (const Case& c : cases) {
    device_->SetRenderState(RenderState::CullMode, c.cull);
    for (const VertexPC* triangle : {cw, ccw}) {
      device_->Clear(kBlack, 1.0f);
      device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, VertexFormat::PC);
      bool drawn = ReadBack().PixelArgb(14, 14) == 0xFFFF0000;
      EXPECT_EQ(drawn, triangle == cw ? c.cwDrawn : c.ccwDrawn)
          << "cull " << c.cull << (triangle == cw ? " clockwise" : " counter-clockwise");
    }
  }
}

TEST_F(SdlGlDevice, AOnePixelQuadAroundAnIntegerPositionLightsExactlyThatPixel) {
  const int positions[][2] = {{0, 0}, {5, 7}, {kW - 1, kH - 1}, {kW - 1, 0}};
  for (const auto& p : positions) {
    device_->Clear(kBlack, 1.0f);
    const float x = static_cast<float>(p[0]);
    const float y = static_cast<float>(p[1]);
    Rect(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, 0xFFFFFFFF);
    Image image = ReadBack();
    EXPECT_EQ(image.PixelArgb(p[0], p[1]), 0xFFFFFFFFu) << p[0] << "," << p[1];
    EXPECT_EQ(CountNot(image, kBlack), 1) << p[0] << "," << p[1];
  }
}

TEST_F(SdlGlDevice, TheTextCameraCoversTheScreenExactlyWithHalfPixelQuads) {
  // The text projection: look-at from (0, 0, -100), orthographic W x H; pixel (x, y) is
  // (x - W/2, H/2 - y) in the text plane. D3D puts the quad's edges half a pixel outside.
  device_->SetTransform(TransformType::View, MatrixLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
  device_->SetTransform(TransformType::Projection, MatrixOrthoLH(kW, kH, 0, 1000));
  auto text = [](float x, float y) { return Vector3{x - kW / 2, kH / 2 - y, 0}; };
  // Clockwise on screen: top-left, top-right, bottom-left, bottom-right.
  const Vector3 corners[4] = {text(-0.5f, -0.5f), text(kW - 0.5f, -0.5f), text(-0.5f, kH - 0.5f),
                              text(kW - 0.5f, kH - 0.5f)};
  VertexPC v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, corners[i].z, 0xFF00FF00};
  device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PC);
  EXPECT_EQ(CountNot(ReadBack(), 0xFF00FF00), 0);

  // Shrunk by one pixel on every side, it leaves exactly the border untouched.
  device_->Clear(kBlack, 1.0f);
  const Vector3 inner[4] = {text(0.5f, 0.5f), text(kW - 1.5f, 0.5f), text(0.5f, kH - 1.5f), text(kW - 1.5f, kH - 1.5f)};
  for (int i = 0; i < 4; ++i) v[i] = {inner[i].x, inner[i].y, inner[i].z, 0xFF00FF00};
  device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PC);
  Image image = ReadBack();
  EXPECT_EQ(CountNot(image, kBlack), (kW - 2) * (kH - 2));
  EXPECT_EQ(image.PixelArgb(1, 1), 0xFF00FF00u);
  EXPECT_EQ(image.PixelArgb(0, 1), kBlack);
}

TEST_F(SdlGlDevice, ReadBackPutsTheTopRowFirst) {
  Rect(-0.5f, -0.5f, kW - 0.5f, 2.5f, 0xFFFFFFFF);  // rows 0..2
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(10, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image.PixelArgb(10, 2), 0xFFFFFFFFu);
  EXPECT_EQ(image.PixelArgb(10, 3), kBlack);
  EXPECT_EQ(image.PixelArgb(10, kH - 1), kBlack);
}

void SdlGlDevice::CheckDepth() {
  const std::uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
  Rect(0, 0, kW, kH, red, 0.5f);
  Rect(0, 0, kW, kH, green, 0.5f);  // equal depth passes
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), green);
  Rect(0, 0, kW, kH, blue, 0.6f);  // farther fails
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), green);
  Rect(0, 0, kW, kH, red, 0.4f);  // nearer passes
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), red);

  // Depth 0 is the near plane and 1 the far one: both drawn, and beyond them clipped.
  struct Case {
    float z;
    bool drawn;
  };
  const Case cases[] = {{0.0f, true}, {0.999f, true}, {-0.01f, false}, {1.01f, false}};
  for (const Case& c : cases) {
    device_->Clear(kBlack, 1.0f);
    Rect(0, 0, kW, kH, green, c.z);
    EXPECT_EQ(ReadBack().PixelArgb(8, 8) == green, c.drawn) << "z " << c.z;
  }

  // Without depth writes the nearer quad leaves the depth buffer as it was.
  device_->Clear(kBlack, 1.0f);
  device_->SetRenderState(RenderState::ZWriteEnable, 0);
  Rect(0, 0, kW, kH, red, 0.2f);
  device_->SetRenderState(RenderState::ZWriteEnable, 1);
  Rect(0, 0, kW, kH, blue, 0.3f);
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), blue);
  // With the depth test off everything is drawn, in order.
  device_->SetRenderState(RenderState::ZEnable, 0);
  Rect(0, 0, kW, kH, green, 0.9f);
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), green);
}

// Both ways of getting D3D's 0..1 clip depth: the context's clip control and the shader remap.
TEST_F(SdlGlDevice, DepthTestIsLessEqualOverZeroToOne) {
  for (bool remap : {false, true}) {
    SCOPED_TRACE(remap ? "shader remap" : "clip control");
    if (remap) {
      device_ = nullptr;
      SetUp();
      static_cast<platform::sdl::GlDevice&>(*device_).UseShaderDepthRemap();
    }
    CheckDepth();
  }
}

TEST_F(SdlGlDevice, AlphaBlendingFollowsSrcAndDestBlend) {
  device_->Clear(0xFF0000FF, 1.0f);
  device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device_->SetRenderState(RenderState::SrcBlend, d3d::BlendSrcAlpha);
  device_->SetRenderState(RenderState::DestBlend, d3d::BlendInvSrcAlpha);
  device_->SetRenderState(RenderState::ZEnable, 0);
  Rect(0, 0, kW, kH, 0x80FF0000);  // half-transparent red over blue
  std::uint32_t p = ReadBack().PixelArgb(8, 8);
  auto near = [](std::uint32_t value, int want) { return static_cast<int>(value) >= want - 2 && static_cast<int>(value) <= want + 2; };
  EXPECT_TRUE(near((p >> 16) & 0xFF, 128)) << std::hex << p;
  EXPECT_TRUE(near(p & 0xFF, 127)) << std::hex << p;
  EXPECT_EQ((p >> 8) & 0xFF, 0u) << std::hex << p;

  // ONE / ONE adds.
  device_->SetRenderState(RenderState::SrcBlend, d3d::BlendOne);
  device_->SetRenderState(RenderState::DestBlend, d3d::BlendOne);
  device_->Clear(0xFF400000, 1.0f);
  Rect(0, 0, kW, kH, 0xFF200010);
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), 0xFF600010u);

  // Blending off replaces. The back buffer keeps no alpha (D3D's is the display format,
  // X8R8G8B8), so pictures read back opaque.
  device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
  Rect(0, 0, kW, kH, 0x10123456);
  EXPECT_EQ(ReadBack().PixelArgb(8, 8), 0xFF123456u);
}

TEST_F(SdlGlDevice, EachVertexFormatDrawsItsColour) {
  const VertexPC pc[3] = {{0, 0, 0.5f, 0xFF112233}, {kW, 0, 0.5f, 0xFF112233}, {0, kH, 0.5f, 0xFF112233}};
  const VertexPCT pct[3] = {{0, 0, 0.5f, 0xFF445566, 0, 0}, {kW, 0, 0.5f, 0xFF445566, 1, 0}, {0, kH, 0.5f, 0xFF445566, 0, 1}};
  const VertexPNT pnt[3] = {{0, 0, 0.5f, 0, 0, -1, 0, 0}, {kW, 0, 0.5f, 0, 0, -1, 1, 0}, {0, kH, 0.5f, 0, 0, -1, 0, 1}};
  struct Case {
    VertexFormat format;
    const void* vertices;
    std::uint32_t colour;
  };
  const Case cases[] = {{VertexFormat::PC, pc, 0xFF112233},
                        {VertexFormat::PCT, pct, 0xFF445566},  // no texture yet: white
                        {VertexFormat::PNT, pnt, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    device_->Clear(kBlack, 1.0f);
    device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, c.vertices, c.format);
    EXPECT_EQ(ReadBack().PixelArgb(4, 4), c.colour) << static_cast<int>(c.format);
  }
}

TEST_F(SdlGlDevice, DrawsStreamedThroughFrameBuffersKeepTheirOwnVertices) {
  // Each frame interleaves the three formats (their strides put each draw at a different
  // alignment in the frame's buffer), one column each, and halfway through makes one draw larger
  // than the buffer so that it grows mid-frame. Frames alternate two buffers, so the fourth
  // reuses the second's.
  constexpr int kBigTriangles = 20000;  // 960 KB of PC vertices
  for (int frame = 0; frame < 4; ++frame) {
    device_->Clear(kBlack, 1.0f);
    auto colour = [frame](int x) {
      return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(frame * 60) << 8 | 0x30u;
    };
    for (int x = 0; x < kW; ++x) {
      const float x0 = static_cast<float>(x) - 0.5f;
      const float x1 = x0 + 1.0f;
      const float y1 = kH - 1.5f;  // the bottom row is the big draw's
      const std::uint32_t c = colour(x);
      switch (x % 3) {
        case 0: {
          const VertexPC v[4] = {{x0, -0.5f, 0.5f, c}, {x1, -0.5f, 0.5f, c}, {x0, y1, 0.5f, c}, {x1, y1, 0.5f, c}};
          device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PC);
          break;
        }
        case 1: {
          const VertexPCT v[4] = {
              {x0, -0.5f, 0.5f, c, 0, 0}, {x1, -0.5f, 0.5f, c, 1, 0}, {x0, y1, 0.5f, c, 0, 1}, {x1, y1, 0.5f, c, 1, 1}};
          device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PCT);
          break;
        }
        default: {
          const VertexPNT v[4] = {{x0, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {x1, -0.5f, 0.5f, 0, 0, -1, 1, 0},
                                  {x0, y1, 0.5f, 0, 0, -1, 0, 1}, {x1, y1, 0.5f, 0, 0, -1, 1, 1}};
          device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, VertexFormat::PNT);
          break;
        }
      }
      if (x == kW / 2) {
        // Degenerate triangles, then one that covers the bottom row.
        std::vector<VertexPC> big(static_cast<std::size_t>(kBigTriangles) * 3, VertexPC{0, 0, 0.5f, 0xFFFF0000});
        const std::uint32_t red = 0xFFFF0000;
        big[big.size() - 3] = {-1, kH - 1.5f, 0.5f, red};
        big[big.size() - 2] = {2 * kW, kH - 1.5f, 0.5f, red};
        big[big.size() - 1] = {-1, 2 * kH, 0.5f, red};
        device_->DrawPrimitiveUP(PrimitiveType::TriangleList, kBigTriangles, big.data(), VertexFormat::PC);
      }
    }
    const Image image = ReadBack();
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t want = x % 3 == 2 ? 0xFFFFFFFFu : colour(x);
      EXPECT_EQ(image.PixelArgb(x, 0), want) << "frame " << frame << ", column " << x;
      EXPECT_EQ(image.PixelArgb(x, kH - 2), want) << "frame " << frame << ", column " << x;
      EXPECT_EQ(image.PixelArgb(x, kH - 1), 0xFFFF0000u) << "frame " << frame << ", column " << x;
    }
    EXPECT_EQ(device_->Present(), PresentResult::Ok);
  }
}

TEST_F(SdlGlDevice, MatricesAreRowVectorAndTheViewportIsTopLeft) {
  // The world translation sits in the fourth row: p * World moves the pixel by (10, 4).
  device_->SetTransform(TransformType::World, MatrixTranslation(10, 4, 0));
  Rect(1.5f, 1.5f, 2.5f, 2.5f, 0xFFFFFFFF);  // pixel (2, 2) before the move
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(12, 6), 0xFFFFFFFFu);
  EXPECT_EQ(CountNot(image, kBlack), 1);

  // A viewport of the top-left quarter: the full-screen quad lands there only.
  device_->SetTransform(TransformType::World, Matrix{});
  device_->Clear(kBlack, 1.0f);
  Viewport quarter;
  quarter.width = kW / 2;
  quarter.height = kH / 2;
  device_->SetViewport(quarter);
  Rect(-0.5f, -0.5f, kW - 0.5f, kH - 0.5f, 0xFFFFFFFF);
  image = ReadBack();
  EXPECT_EQ(CountNot(image, kBlack), kW / 2 * kH / 2);
  EXPECT_EQ(image.PixelArgb(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(image.PixelArgb(kW / 2 - 1, kH / 2 - 1), 0xFFFFFFFFu);
  EXPECT_EQ(image.PixelArgb(kW / 2, kH / 2), kBlack);
}

TEST_F(SdlGlDevice, WireframeDrawsEdgesOnly) {
  device_->SetRenderState(RenderState::FillMode, d3d::FillWireframe);
  Rect(4.5f, 4.5f, 40.5f, 30.5f, 0xFFFFFFFF);
  Image image = ReadBack();
  EXPECT_EQ(image.PixelArgb(20, 28), kBlack) << "inside the rectangle but off its diagonal";
  EXPECT_GT(CountNot(image, kBlack), 0);
}

TEST_F(SdlGlDevice, BadDrawCallsDrawNothing) {
  const VertexPC v[3] = {{0, 0, 0.5f, 0xFFFFFFFF}, {kW, 0, 0.5f, 0xFFFFFFFF}, {0, kH, 0.5f, 0xFFFFFFFF}};
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 0, v, VertexFormat::PC);
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, -3, v, VertexFormat::PC);
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, nullptr, VertexFormat::PC);
  EXPECT_EQ(CountNot(ReadBack(), kBlack), 0);
}

}  // namespace
