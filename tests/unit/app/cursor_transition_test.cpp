// The cursor image and the transition curtain on the null backend: which image, where, in
// which colour, and when nothing is drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "app/cursor_image.h"
#include "game/game_context.h"
#include "app/transition.h"
#include "data/data_test_util.h"
#include "game/title_screen.h"
#include "render/image_table.h"
#include "render/sprite.h"

namespace {

// Fixture that draws on a null graphics device with a table of five one-row images, whose widths 1
// to 5 follow the order of the id list.
class CursorTransition : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // Set before the table is loaded, since the Load call below takes its device from the context.
    GetGameContext().device = &device_;
    std::string table;
    int size = 1;
    for (const char* id : {"search_cursor", "found_cursor", "select_cursor", "transition", "title"}) {
      Image image;
      image.width = size;
      image.height = 1;
      // Four bytes per pixel, all 255: opaque white.
      image.rgba.assign(static_cast<std::size_t>(size) * 4, 255);
      Write(std::string("image/") + id + ".png", "bytes");
      // The file written above holds only dummy bytes; the pixels are registered with the null
      // backend under the resolved host path.
      Backend().images[ResolveDataPath(GetDataRoot() + "image/" + id + ".png")] = image;
      table += std::string("begin\r\nid=") + id + "\r\npath=image\\" + id + ".png\r\nend\r\n";
      ++size;  // each image its own width, so a draw tells which one it was
    }
    Write("basic_data/image_db.txt", table);
    ASSERT_TRUE(GetImageDBMgr().Load(GetGameContext().device));
    ASSERT_TRUE(GetSprite().Create(&device_));
  }
  // The cast is valid only while the installed backend is a NullBackend.
  platform::NullBackend& Backend() { return *static_cast<platform::NullBackend*>(platform::Get().backend); }

  // The quad of the one draw made: its texture's width, its screen corner, its colour.
  struct Drawn {
    int imageWidth;
    float x, y;
    std::uint32_t color;
  };
  Drawn Only() {
    EXPECT_EQ(device_.draws.size(), 1u);
    // EXPECT_EQ does not end the function, so an empty list must return here before element 0 is
    // read.
    if (device_.draws.empty()) return {0, 0, 0, 0};
    const auto& call = device_.draws[0];
    VertexPCT first;
    // Only the first vertex is read, as the quad's corner; the draw's world matrix then takes it
    // to its screen position.
    std::memcpy(&first, call.vertices.data(), sizeof first);
    const Vector3 corner = Vec3TransformCoord({first.x, first.y, first.z}, call.world);
    return {call.texture->Width(), corner.x, corner.y, first.color};
  }

  platform::NullGraphicsDevice device_{640, 480};
};

TEST_F(CursorTransition, EachCursorKindDrawsItsImageAtItsOffsetInItsColour) {
  struct Case {
    int kind;
    int imageWidth;  // 1 search, 2 found, 3 select
    // Offset from the pointer in pixels, used for both x and y.
    int dx;
    std::uint32_t color;
  };
  // With the pointer at (100, 50), kinds 0 and 1 are expected at (92, 42) with alpha 0x80, about
  // half opaque, and kind 2 at exactly (100, 50), fully opaque.
  const Case cases[] = {{0, 1, -8, 0x80FFFFFF}, {1, 2, -8, 0x80FFFFFF}, {2, 3, 0, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    // Only expects exactly one draw, so those of the previous kind must go first.
    device_.draws.clear();
    GetGameContext().cursorKind = c.kind;
    Backend().Input().MovePointer({100, 50});
    DrawCursorImage();
    const Drawn d = Only();
    EXPECT_EQ(d.imageWidth, c.imageWidth) << "kind " << c.kind;
    EXPECT_EQ(d.x, 100.0f + static_cast<float>(c.dx)) << "kind " << c.kind;
    EXPECT_EQ(d.y, 50.0f + static_cast<float>(c.dx)) << "kind " << c.kind;
    EXPECT_EQ(d.color, c.color) << "kind " << c.kind;
  }
}

TEST_F(CursorTransition, OtherCursorKindsDrawNothingAndLookNothingUp) {
  GetImageDBMgr().Clear();  // a lookup now would end the process
  // The values -1 and 3 lie just outside the drawn kinds 0 to 2, and 100 lies far outside.
  for (int kind : {-1, 3, 100}) {
    GetGameContext().cursorKind = kind;
    DrawCursorImage();
  }
  EXPECT_TRUE(device_.draws.empty());
}

TEST_F(CursorTransition, TheCurtainIsTheTransitionImageAtTheOriginWithTheAlphaAsOpacity) {
  for (int alpha : {1, 20, 255}) {
    device_.draws.clear();
    GetGameContext().transitionAlpha = alpha;
    DrawTransition();
    const Drawn d = Only();
    // "transition" is the fourth id in SetUp, so its image is 4 wide.
    EXPECT_EQ(d.imageWidth, 4);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    // The alpha goes into the top byte over white: 20 is 0x14, which gives 0x14FFFFFF.
    EXPECT_EQ(d.color, (static_cast<std::uint32_t>(alpha) << 24) | 0xFFFFFFu) << alpha;
  }
  // At 0 nothing is drawn and "transition" is not even needed.
  GetImageDBMgr().Clear();
  device_.draws.clear();
  GetGameContext().transitionAlpha = 0;
  DrawTransition();
  EXPECT_TRUE(device_.draws.empty());
}

TEST_F(CursorTransition, TheTitleDrawsTheWholeTitleImageUntinted) {
  SetUpTitle();
  DrawTitle();
  const Drawn d = Only();
  // "title" is the fifth id in SetUp, so a width of 5 identifies it.
  EXPECT_EQ(d.imageWidth, 5);
  EXPECT_EQ(d.x, 0.0f);
  EXPECT_EQ(d.y, 0.0f);
  EXPECT_EQ(d.color, 0xFFFFFFFFu);
}

TEST_F(CursorTransition, WithoutASpriteOrATextureNothingIsDrawnOrReported) {
  // These three calls test a null texture while the sprite still exists; the draws after Release
  // test the opposite case, loaded images without a sprite.
  GetSprite().Draw(nullptr, 0, 0, 0xFFFFFFFF);
  GetSprite().DrawPart(nullptr, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF);
  GetSprite().DrawTransformed(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0xFFFFFFFF);
  GetSprite().Release();
  // Kind 2 and alpha 255 would each produce a draw with a live sprite, so an empty list shows the
  // effect of the release.
  GetGameContext().cursorKind = 2;
  GetGameContext().transitionAlpha = 255;
  DrawCursorImage();
  DrawTransition();
  DrawTitle();
  EXPECT_TRUE(device_.draws.empty());
  EXPECT_TRUE(Boxes().boxes.empty());
}

TEST_F(CursorTransition, CreatingTheSpriteWithoutADeviceFailsWithItsBox) {
  // A local sprite is used, so the failed creation does not touch the shared one that SetUp made.
  CSprite sprite;
  EXPECT_FALSE(sprite.Create(nullptr));
  // Asserted rather than expected, because the next lines read element 0.
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].text, "スプライトの作成に失敗しました");
  EXPECT_EQ(Boxes().boxes[0].caption, "");
}

}  // namespace
