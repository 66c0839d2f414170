// Collider outlines drawn for real (SDL offscreen driver, Mesa, the demo's Lambert.fx) over a lit
// backdrop: white lines through the projected outline vertices, the backdrop untouched away from
// them, and solid fill back on after the box has drawn in wireframe.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "collision/collider.h"
#include "core/geometry.h"
#include "render/device_geometry.h"
#include "render/shader.h"
#include "offscreen_support.h"

namespace {

using testing_support::Blue;
using testing_support::Green;
using testing_support::Red;

constexpr int kW = 160;
constexpr int kH = 120;

class StillOwner : public IColliderOwner {
 public:
  Vector3 GetPosition() const override { return {world.m[3][0], world.m[3][1], world.m[3][2]}; }
  Matrix GetWorldMatrix() const override { return world; }
  Matrix GetRotationMatrix() const override { return RemoveScale(world); }
  Vector3 GetBoundsMin() const override { return {-0.6f, 0.0f, -0.4f}; }
  Vector3 GetBoundsMax() const override { return {0.6f, 1.4f, 0.4f}; }
  const std::string& GetModelId() const override { return modelId; }
  const CollisionMesh* GetCollisionMesh() const override { return nullptr; }

  Matrix world;
  std::string modelId = "outline";
};

// Every id has the one record of these pictures.
class OneRecord : public IColliderRecords {
 public:
  bool Find(const std::string&, ColliderRecord& out) const override {
    out = {{0, 0.2f, 0}, {0, 1.3f, 0}, 0.7f};
    return true;
  }
};

class OutlineRender : public testing_support::OffscreenRenderTest<kW, kH> {
 protected:
  void SetUpScene() override {
    ASSERT_NO_FATAL_FAILURE(InitDemoShader("Lambert.fx"));
    device_->SetTransform(TransformType::View, MatrixLookAtLH({0.5f, 2.0f, -6.0f}, {0, 0.8f, 0}, {0, 1, 0}));
    device_->SetTransform(TransformType::Projection,
                          MatrixPerspectiveFovLH(0.8f, static_cast<float>(kW) / kH, 0.5f, 50.0f));
    device_->SetRenderState(RenderState::FillMode, d3d::FillSolid);
  }

  OneRecord records_;

  // A dark blue wall behind everything, lit by the ambient term alone.
  void DrawBackdrop() {
    device_->Clear(0xFF000000, 1.0f);
    UseFlatMaterial({0.1f, 0.2f, 0.5f, 1.0f}, 1.0f);
    CShaderRelay().Apply();
    SetObjectMatrices(Matrix{});
    const float s = 40.0f, z = 8.0f;
    const VertexPNT wall[4] = {{-s, s, z, 0, 0, -1, 0, 0},
                               {s, s, z, 0, 0, -1, 1, 0},
                               {-s, -s, z, 0, 0, -1, 0, 1},
                               {s, -s, z, 0, 0, -1, 1, 1}};
    BeginWorldPass();
    CEffect& effect = *ShaderMgr::Get().Effect();
    ASSERT_TRUE(effect.BeginPass(0));
    device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, wall, VertexFormat::PNT);
    effect.EndPass();
    EndShaderPass();
  }

  // The outline colour 0x80FFFFFF blended over the backdrop: half-way to white where one line
  // covers the pixel, nearer white where lines cross, never opaque white.
  static bool IsHalfWhite(std::uint32_t argb) {
    const int r = Red(argb), g = Green(argb), b = Blue(argb);
    return std::abs(r - (26 + 255) / 2) <= 4 && std::abs(g - (51 + 255) / 2) <= 4 && std::abs(b - (128 + 255) / 2) <= 4;
  }
  static bool IsWhite(std::uint32_t argb) {
    const int r = Red(argb), g = Green(argb), b = Blue(argb);
    const bool opaque = r == 255 && g == 255 && b == 255;
    return r >= (26 + 255) / 2 - 4 && g >= (51 + 255) / 2 - 4 && b >= (128 + 255) / 2 - 4 && !opaque;
  }
  static bool IsBackdrop(std::uint32_t argb) {
    const int r = Red(argb), g = Green(argb), b = Blue(argb);
    return std::abs(r - 26) <= 3 && std::abs(g - 51) <= 3 && std::abs(b - 128) <= 3;
  }
  // A line drawn through a point lights at least one pixel within a pixel of it, whichever way
  // the rasteriser rounds.
  static bool WhiteNear(const Image& image, float x, float y) {
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = cx + dx, py = cy + dy;
        if (px >= 0 && py >= 0 && px < image.width && py < image.height && IsWhite(image.PixelArgb(px, py))) return true;
      }
    }
    return false;
  }

};

// The outline vertices in world space, through the matrix each collider draws with.
std::vector<Vector3> WorldVertices(const COutlineShape& shape, const Matrix& matrix) {
  std::vector<Vector3> out;
  for (const VertexPC& v : shape.Vertices()) out.push_back(Vec3TransformCoord({v.x, v.y, v.z}, matrix));
  return out;
}

TEST_F(OutlineRender, EachOutlineDrawsWhiteLinesThroughItsProjectedVertices) {
  StillOwner owner;
  owner.world = MatrixRotationY(0.4f) * MatrixTranslation(0.3f, 0.0f, 0.5f);
  const Matrix rotation = owner.GetRotationMatrix();
  const Matrix world = owner.GetWorldMatrix();
  for (const char* word : {"sphere", "cylinder", "box", "capsule"}) {
    SCOPED_TRACE(word);
    auto collider = CreateCollider(&owner, word, records_);
    std::vector<Vector3> points;
    std::size_t vertexCount = 0;
    if (auto* sphere = dynamic_cast<SphereCollider*>(collider.get())) {
      points = WorldVertices(sphere->Shape(), rotation);
      vertexCount = 20;
    } else if (auto* cylinder = dynamic_cast<CylinderCollider*>(collider.get())) {
      points = WorldVertices(cylinder->Shape(), world);
      vertexCount = 18;
    } else if (auto* box = dynamic_cast<CBoxCollider*>(collider.get())) {
      points = WorldVertices(box->Shape(), world);
      vertexCount = 8;
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider.get())) {
      for (const COutlineShape* part : {static_cast<const COutlineShape*>(&capsule->Shape().EndA()),
                                        static_cast<const COutlineShape*>(&capsule->Shape().EndB()),
                                        static_cast<const COutlineShape*>(&capsule->Shape().Body())}) {
        const std::vector<Vector3> more = WorldVertices(*part, rotation);
        points.insert(points.end(), more.begin(), more.end());
      }
      vertexCount = 20 + 20 + 18;
    }
    ASSERT_EQ(points.size(), vertexCount);

    DrawBackdrop();
    BeginWorldPass();
    collider->DrawShape();
    EndShaderPass();
    Image image;
    ASSERT_TRUE(device_->ReadBackBuffer(image));
    ASSERT_EQ(image.width, kW);

    int seen = 0;
    for (const Vector3& p : points) {
      const Vector3 screen = WorldToScreen(*device_, p);
      ASSERT_NE(screen.x, kBehindCamera);
      ASSERT_TRUE(screen.x > 1 && screen.y > 1 && screen.x < kW - 2 && screen.y < kH - 2) << screen.x << "," << screen.y;
      EXPECT_TRUE(WhiteNear(image, screen.x, screen.y)) << "vertex at " << screen.x << "," << screen.y;
      ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(vertexCount));
    int halfWhite = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) halfWhite += IsHalfWhite(image.PixelArgb(x, y)) ? 1 : 0;
    }
    EXPECT_GT(halfWhite, 40) << "the lines are half transparent";
    // Far from every line the backdrop shows unchanged.
    for (const auto& corner : {std::pair{3, 3}, std::pair{kW - 4, 3}, std::pair{3, kH - 4}, std::pair{kW - 4, kH - 4}}) {
      EXPECT_TRUE(IsBackdrop(image.PixelArgb(corner.first, corner.second)))
          << std::hex << image.PixelArgb(corner.first, corner.second);
    }
    EXPECT_EQ(device_->GetRenderState(RenderState::FillMode), d3d::FillSolid);
  }
}

TEST_F(OutlineRender, AfterTheBoxATriangleIsFilledAgain) {
  StillOwner owner;
  auto box = CreateCollider(&owner, "box", records_);
  DrawBackdrop();
  BeginWorldPass();
  box->DrawShape();
  // A solid red triangle well away from the box, drawn with the outline pass's vertex format.
  SetObjectMatrices(Matrix{});
  const VertexPC triangle[3] = {{-3.0f, 2.6f, 1.0f, 0xFFFF0000u}, {-1.4f, 2.6f, 1.0f, 0xFFFF0000u},
                                {-3.0f, 1.0f, 1.0f, 0xFFFF0000u}};
  ASSERT_TRUE(ShaderMgr::Get().Effect()->BeginPass(2));
  device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, VertexFormat::PC);
  ShaderMgr::Get().Effect()->EndPass();
  EndShaderPass();
  Image image;
  ASSERT_TRUE(device_->ReadBackBuffer(image));
  // Its centroid, well inside: only a filled triangle covers it.
  const Vector3 centre = WorldToScreen(*device_, {(-3.0f - 1.4f - 3.0f) / 3, (2.6f + 2.6f + 1.0f) / 3, 1.0f});
  const std::uint32_t argb = image.PixelArgb(static_cast<int>(centre.x), static_cast<int>(centre.y));
  EXPECT_GE((argb >> 16) & 0xFF, 250u) << std::hex << argb;
  EXPECT_LE((argb >> 8) & 0xFF, 5u) << std::hex << argb;
  EXPECT_LE(argb & 0xFF, 5u) << std::hex << argb;
}

}  // namespace
