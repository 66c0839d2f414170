// The world's draw on the recording null device: opaque objects in list order before transparent
// ones farthest first (NaN depths first, equal depths in list order), only objects both enabled
// and displayed, every character's shadow whatever it shows, and the outlines only when the
// configuration asks for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/config.h"
#include "world/world_test_util.h"

namespace {

using world_test::Info;
using world_test::TriangleModel;
using world_test::WorldTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class WorldDraw : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Each model's first vertex has its own x: 10 for "o1", 20 for "o2", 30, 40, 50 for the
    // transparent "t1" to "t3", 60 for the character.
    LoadModels({{"o1", "o1.dae", TriangleModel(10), ""},
                {"o2", "o2.dae", TriangleModel(20), ""},
                {"t1", "t1.dae", TriangleModel(30), "transparent=true\n"},
                {"t2", "t2.dae", TriangleModel(40), "transparent=true\n"},
                {"t3", "t3.dae", TriangleModel(50), "transparent=true\n"},
                {"chara", "chara.dae", TriangleModel(60), "height=1\nregist_class_id=npc\n"},
                {"ball", "ball.dae", TriangleModel(70), "collision_shape=sphere\n"}});
    UseDevice();
  }

  // The models drawn, by the x of their first vertex, in draw order.
  std::vector<int> ModelsDrawn() const {
    std::vector<int> drawn;
    for (const auto& draw : device_.draws) {
      if (draw.format != VertexFormat::PNT || draw.vertices.size() < sizeof(float)) continue;
      float x;
      std::memcpy(&x, draw.vertices.data(), sizeof x);
      drawn.push_back(static_cast<int>(std::lround(x)));
    }
    return drawn;
  }
  int CountDraws(PrimitiveType type, VertexFormat format) const {
    int n = 0;
    for (const auto& draw : device_.draws) n += draw.type == type && draw.format == format ? 1 : 0;
    return n;
  }
  // Places the object at view depth z (the view is the identity) and lets it take its depth.
  static void AtDepth(IObject* object, float z) {
    object->SetPosition(0, 0, z);
    object->PostUpdate();
  }
};

TEST_F(WorldDraw, OpaqueInListOrderThenTransparentFarthestFirst) {
  struct Case {
    const char* name;
    float t1, t2, t3;
    std::vector<int> transparentOrder;
  } cases[] = {
      {"far to near", 5, 20, 10, {40, 50, 30}},
      {"equal depths keep list order", 7, 7, 7, {30, 40, 50}},
      {"NaN counts as farthest", kNaN, 5, kNaN, {30, 50, 40}},
      {"NaN before the farthest number", 1e30f, kNaN, -1e30f, {40, 30, 50}},
      {"negative depths", -1, -3, -2, {30, 50, 40}},
  };
  for (const Case& c : cases) {
    world_.ClearObjects();
    // Opaque and transparent objects interleaved in the list; the opaque ones are far and near.
    AtDepth(Add("static", Info("t1")), c.t1);
    AtDepth(Add("static", Info("o1")), 100);
    AtDepth(Add("static", Info("t2")), c.t2);
    AtDepth(Add("static", Info("o2")), -50);
    AtDepth(Add("static", Info("t3")), c.t3);
    device_.draws.clear();
    world_.DrawObjects();
    std::vector<int> expected = {10, 20};
    expected.insert(expected.end(), c.transparentOrder.begin(), c.transparentOrder.end());
    EXPECT_EQ(ModelsDrawn(), expected) << c.name;
  }
  EXPECT_EQ(device_.GetRenderState(RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(device_.GetRenderState(RenderState::ZEnable), 1u);
}

TEST_F(WorldDraw, ManyNaNDepthsSortWithoutFault) {
  // An inconsistent comparison would let the sort run past the list; a strict weak order keeps
  // every object exactly once.
  for (int i = 0; i < 40; ++i) {
    const char* model = i % 3 == 0 ? "t1" : i % 3 == 1 ? "t2" : "t3";
    AtDepth(Add("static", Info(model)), i % 2 == 0 ? kNaN : static_cast<float>(i % 7));
  }
  world_.DrawObjects();
  const std::vector<int> drawn = ModelsDrawn();
  ASSERT_EQ(drawn.size(), 40u);
  // The first 20 draws are the NaN objects in list order: t1, t3, t2, t1, ...
  for (int k = 0; k < 20; ++k) {
    const int i = 2 * k;
    EXPECT_EQ(drawn[static_cast<std::size_t>(k)], 30 + 10 * (i % 3)) << k;
  }
}

TEST_F(WorldDraw, OnlyObjectsBothEnabledAndDisplayedAreDrawn) {
  struct Case {
    bool enable, display, drawn;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  for (const Case& c : cases) {
    world_.ClearObjects();
    ObjectInitInfo info = Info("o1");
    info.enable = c.enable;
    info.display = c.display;
    Add("static", info);
    Add("null", info);
    device_.draws.clear();
    world_.DrawObjects();
    EXPECT_EQ(ModelsDrawn(), c.drawn ? std::vector<int>({10, 10}) : std::vector<int>()) << c.enable << c.display;
  }
}

TEST_F(WorldDraw, AHiddenCharacterStillCastsItsShadowAndShowsAgainAtOnce) {
  IObject* npc = Add("npc", Info("chara"));
  npc->SetDisplay(false);
  world_.DrawObjects();
  EXPECT_TRUE(ModelsDrawn().empty());
  EXPECT_EQ(CountDraws(PrimitiveType::TriangleStrip, VertexFormat::PCT), 1) << "the round shadow";
  npc->SetDisplay(true);
  device_.draws.clear();
  world_.DrawObjects();
  EXPECT_EQ(ModelsDrawn(), std::vector<int>{60});
  EXPECT_EQ(CountDraws(PrimitiveType::TriangleStrip, VertexFormat::PCT), 1);
}

TEST_F(WorldDraw, OutlinesOnlyWithTheCollisionShapeFlag) {
  ObjectInitInfo hidden = Info("ball");
  hidden.display = false;  // outlines are drawn whatever the object shows
  Add("static", hidden);
  Add("static", Info("ball"));
  for (bool flag : {true, false}) {
    GetConfig().collisionShape = flag;
    device_.draws.clear();
    world_.DrawObjects();
    EXPECT_EQ(CountDraws(PrimitiveType::LineList, VertexFormat::PC), flag ? 2 : 0) << flag;
  }
}

TEST_F(WorldDraw, NothingIsDrawnWithoutADevice) {
  Add("static", Info("o1"));
  Add("npc", Info("chara"));
  shell_.device = nullptr;
  world_.DrawObjects();
  EXPECT_TRUE(device_.draws.empty());
}

}  // namespace
