// World objects as the factory makes them: the class of each kind and the refusals, the
// construction record's values, a character's height scaling and its facing, the placeholder
// without a model, and the light's source point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "data/config.h"
#include "script/script_mgr.h"
#include "world/world_test_util.h"
#include "vector_support.h"

namespace {

using world_test::Info;
using world_test::TriangleModel;
using world_test::WorldTest;

// The length of the upper three elements of a row. A rotation leaves it unchanged, so for a matrix
// made of scale, rotation and translation it gives the scale of that axis.
float RowLength(const Matrix& m, int row) {
  return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}


// The records differ in what the tests measure: modelled height against table height, a default
// angle, a light source, or no vertices at all. Their order matters too, since "tall" is expected
// at model index 0.
class WorldObjects : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    model_test::Doc empty;  // no vertices: its box is inside out, with a negative height
    empty.positions = "";
    empty.normals = "";
    empty.uvValues = "";
    std::string block = model_test::Block({"VERTEX", "NORMAL", "TEXCOORD"}, "");
    // The nine characters are count="1" with its quotes. If the block stopped containing them,
    // find would return npos and replace would throw, so the fixture would fail instead of loading
    // a wrong document.
    block.replace(block.find("count=\"1\""), 9, "count=\"0\"");
    empty.blocks = {block};
    LoadModels({
        {"tall", "tall.dae", TriangleModel(0, 2.0f), "height=1\nradius=0.4\nregist_class_id=npc\n"},
        {"short", "short.dae", TriangleModel(0, 0.5f), "regist_class_id=npc\n"},  // height 1.7
        {"empty", "empty.dae", empty.Text(), "height=1\n"},
        {"turned", "turned.dae", TriangleModel(0, 1.0f), "height=1\ndefault_angle_y=90\n"},
        {"lamp", "lamp.dae", TriangleModel(0, 1.0f), "regist_class_id=light\nlight_source=0,2,0\nlength=3\n"},
        {"DM_WarpBox", "warp.dae", TriangleModel(0, 1.0f), "regist_class_id=static\n"},
    });
  }
};

// The kind passed in decides the class, not the model's own record: "tall" is registered as npc
// and still becomes a NullObject or a StaticObject. Only "null" does without a known model.
TEST_F(WorldObjects, TheFactoryMakesTheClassOfEachKindAndRefusesTheRest) {
  struct Case {
    const char* kind;
    const char* modelId;
    const char* className;  // null: refused
  } cases[] = {
      {"null", "", "NullObject"},
      {"null", "missing", "NullObject"},
      {"null", "tall", "NullObject"},
      {"light", "lamp", "LightObject"},
      {"static", "tall", "StaticObject"},
      {"npc", "tall", "NPC"},
      {"player", "tall", "Player"},
      {"static", "missing", nullptr},
      {"npc", "missing", nullptr},
      {"player", "", nullptr},
      {"Static", "tall", nullptr},  // exact, case-sensitive
      {"warp_box", "DM_WarpBox", nullptr},
      {"", "tall", nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the count of one below belongs to this call alone.
    Boxes().boxes.clear();
    std::unique_ptr<IObject> object = ObjectFactory::Create(world_, Info(c.modelId), c.kind);
    if (c.className != nullptr) {
      ASSERT_NE(object, nullptr) << c.kind << " " << c.modelId;
      EXPECT_STREQ(object->ClassName(), c.className);
      EXPECT_TRUE(Boxes().boxes.empty());
      continue;
    }
    EXPECT_EQ(object, nullptr) << c.kind << " " << c.modelId;
    // Asserted, since the next lines index the first box.
    ASSERT_EQ(Boxes().boxes.size(), 1u) << c.kind << " " << c.modelId;
    EXPECT_EQ(Boxes().boxes[0].caption, "ObjectFactory::Create");
    // The message names the model id even where the kind was at fault: "Static" with "tall"
    // reports "tall", and an empty id leaves the text ending at the colon.
    EXPECT_EQ(Boxes().boxes[0].text, std::string("失敗\nオブジェクトの生成に失敗:") + c.modelId);
  }
  EXPECT_TRUE(world_.Objects().empty()) << "the factory never adds";
}

// A record without a class key counts as "static" and an unknown id gives an empty kind. The warp
// box's record says static as well, yet its id takes precedence over the table.
TEST_F(WorldObjects, TheKindOfAModelIdComesFromTheTableExceptForTheWarpBox) {
  EXPECT_EQ(ObjectKindOf("tall"), "npc");
  EXPECT_EQ(ObjectKindOf("empty"), "static");
  EXPECT_EQ(ObjectKindOf("missing"), "");
  EXPECT_EQ(ObjectKindOf("DM_WarpBox"), "warp_box");
  Boxes().boxes.clear();
  // The lookup's answer is fed straight to the factory, which has no class for "warp_box". Calling
  // the two in a row therefore gives null and one message box.
  EXPECT_EQ(ObjectFactory::Create(world_, Info("DM_WarpBox"), ObjectKindOf("DM_WarpBox")), nullptr);
  EXPECT_EQ(Boxes().boxes.size(), 1u);
}

// The scale is the table's height divided by the modelled height: 1 / 2 = 0.5 for "tall" and 1.7 /
// 0.5 = 3.4 for "short". With no vertices there is no usable height to divide by, so "empty" stays
// at 1.
TEST_F(WorldObjects, ACharacterStandsItsTableHeightTallAndNormalizeScaleRestoresIt) {
  struct Case {
    const char* modelId;
    float scale;
  } cases[] = {
      {"tall", 0.5f},   // 2 units modelled, 1 in the table
      {"short", 3.4f},  // 0.5 modelled, the table's default 1.7
      {"empty", 1.0f},  // nothing to measure: kept at 1
  };
  for (const char* kind : {"npc", "player"}) {
    for (const Case& c : cases) {
      ObjectInitInfo info = Info(c.modelId);
      info.scale = {2, 3, 4};  // replaced by the height's scale
      std::unique_ptr<IObject> object = ObjectFactory::Create(world_, info, kind);
      ASSERT_NE(object, nullptr);
      const std::string what = std::string(kind) + " " + c.modelId;
      EXPECT_FLOAT_EQ(object->GetScaleFactor(), c.scale) << what;
      // Checking all three rows shows that the scale is uniform and that nothing of the record's
      // 2, 3, 4 is left in an axis.
      for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(object->GetWorldMatrix(), row), c.scale, 1e-5f) << what;
      // The axes are stretched by different factors, so NormalizeScale has to bring each one back
      // by itself; a single common correction would leave them uneven.
      object->MultiplyScale(3, 0.5f, 7);
      object->NormalizeScale();
      for (int row = 0; row < 3; ++row) EXPECT_NEAR(RowLength(object->GetWorldMatrix(), row), c.scale, 1e-5f) << what;
    }
  }
}

// The npc model is created as "static" on purpose: a character would have its scale replaced by
// the height's, while scenery lets the record's 2 through.
TEST_F(WorldObjects, TheRecordsValuesReachTheObject) {
  Write("script/s.txt", "start\n");
  ObjectInitInfo info = Info("tall", "villager", {1, 2, 3});
  info.scale = {2, 2, 2};
  info.enable = false;
  info.display = false;
  info.scriptFileName = "s.txt";
  std::unique_ptr<IObject> scenery = ObjectFactory::Create(world_, info, "static");
  ASSERT_NE(scenery, nullptr);
  EXPECT_EQ(scenery->GetUniqueId(), "villager");
  EXPECT_EQ(scenery->GetModelId(), "tall");
  EXPECT_EQ(scenery->GetModelIndex(), 0);
  EXPECT_FALSE(scenery->IsEnabled());
  EXPECT_FALSE(scenery->IsDisplayed());
  EXPECT_FLOAT_EQ(scenery->GetRadius(), 0.4f);
  // The record of "tall" gives no length, so this is the default of 1.
  EXPECT_FLOAT_EQ(scenery->GetLength(), 1.0f);
  EXPECT_FLOAT_EQ(RowLength(scenery->GetWorldMatrix(), 0), 2.0f) << "scenery keeps the record's scale";
  testing_support::ExpectVec(scenery->GetPosition(), {1, 2, 3}, 1e-6f);
  // The size is that of the model as loaded: 1 wide, 2 high and flat in z. The object's scale of 2
  // is not in it.
  testing_support::ExpectVec(scenery->GetModelSize(), {1, 2, 0}, 1e-6f);
  ASSERT_TRUE(scenery->HasScript());
  // A fresh script starts with the object as both its owner and its current object, which is the
  // state it returns to when another current object is destroyed.
  EXPECT_EQ(scenery->GetScriptMgr()->GetOwner(), scenery.get());
  EXPECT_EQ(scenery->GetScriptMgr()->GetCurrentObject(), scenery.get());

  // The record is reused with just the script name changed, so the failed load is the one
  // difference from the object above.
  info.scriptFileName = "none.txt";
  Boxes().boxes.clear();
  std::unique_ptr<IObject> unscripted = ObjectFactory::Create(world_, info, "static");
  ASSERT_NE(unscripted, nullptr) << "a script that does not load leaves the object without one";
  EXPECT_FALSE(unscripted->HasScript());
}

TEST_F(WorldObjects, APlaceholderWithoutAModelHasTheNeutralValuesAndCollidesWithNothing) {
  // The kind "null" accepts the unknown id, and the object then answers with fixed values: radius
  // and length 1, and a unit cube centred on its origin.
  std::unique_ptr<IObject> marker = ObjectFactory::Create(world_, Info("missing", "marker", {0, 0, 5}), "null");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->GetModel(), nullptr);
  EXPECT_EQ(marker->GetModelIndex(), -1);
  EXPECT_FLOAT_EQ(marker->GetRadius(), 1.0f);
  EXPECT_FLOAT_EQ(marker->GetLength(), 1.0f);
  testing_support::ExpectVec(marker->GetModelSize(), {1, 1, 1}, 0.0f);
  testing_support::ExpectVec(marker->GetModelCenter(), {0, 0, 0}, 0.0f);
  testing_support::ExpectVec(marker->GetBoundsMin(), {-0.5f, -0.5f, -0.5f}, 0.0f);
  testing_support::ExpectVec(marker->GetBoundsMax(), {0.5f, 0.5f, 0.5f}, 0.0f);
  EXPECT_EQ(marker->GetCollisionMesh(), nullptr);
  CShapeInfo ray;
  ray.position = {0, 0, 0};
  // The segment runs 100 units along +z from the origin, right through the marker at depth 5, and
  // the sphere below sits exactly on it. Both would hit if the neutral bounds took part in
  // collision.
  ray.axis = {0, 0, 100};
  EXPECT_FALSE(marker->SegmentProbe(ray));
  CShapeInfo sphere;
  sphere.position = {0, 0, 5};
  EXPECT_FALSE(marker->SphereProbe(sphere));
}

TEST_F(WorldObjects, OnlyCharactersTurnByTheModelsDefaultAngle) {
  ObjectInitInfo info = Info("turned", "", {1, 2, 3});
  // The same record goes through all four kinds, so any difference in the matrix comes from the
  // class.
  for (const char* kind : {"npc", "player", "static", "null"}) {
    std::unique_ptr<IObject> object = ObjectFactory::Create(world_, info, kind);
    ASSERT_NE(object, nullptr);
    const Matrix posture = MatrixTranslation(1, 2, 3);  // the model is 1 tall: scale 1
    const bool character = object->IsMotionObject();
    // The rotation stands on the left because vectors are rows here: the object turns about its
    // own origin and is then moved. The other order would swing the position (1, 2, 3) around the
    // world's y axis. The table's 90 degrees appear as minus a quarter turn.
    const Matrix expected = character ? MatrixRotationY(-1.5707963f) * posture : posture;
    SCOPED_TRACE(kind);
    testing_support::ExpectMatrix(object->GetWorldMatrix(), expected);
    testing_support::ExpectMatrix(object->GetRotationMatrix(), expected);
  }
}

TEST_F(WorldObjects, ACharacterWithoutAMotionTableStandsStill) {
  // "tall" has no skeleton, so the table gave it no frame table: the character still works.
  std::unique_ptr<IObject> object = ObjectFactory::Create(world_, Info("tall"), "npc");
  ASSERT_NE(object, nullptr);
  // The cast to a reference throws if the object is not an NPC, so no null check is needed. The
  // controller belongs to the object and must not be used after it.
  MotionController& motion = dynamic_cast<NPC&>(*object).GetMotionController();
  EXPECT_TRUE(motion.IsMotion("idle"));
  for (int i = 0; i < 100; ++i) motion.Update();
  // There is no damage record to switch to, so the request must leave the controller on its idle
  // record.
  motion.Damage();
  EXPECT_TRUE(motion.IsMotion("idle")) << "the one record stands in for every motion";
}

TEST_F(WorldObjects, ACharacterUsesItsModelsMotionTable) {
  model_test::Doc doc;
  doc.tail = model_test::SkeletonTail(model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0),
                                      model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0));
  // The table is written into the model's own folder, and before LoadModels, which reads it along
  // with the model.
  Write("model/c/frame_info.txt", "begin\nmotion_id=idle\nrange=1,10\nend\nbegin\nmotion_id=damage\nrange=11,20\nend\n");
  world_test::ModelRecord animated{"animated", "c/c.dae", doc.Text(), ""};
  LoadModels({animated});
  std::unique_ptr<IObject> object = ObjectFactory::Create(world_, Info("animated"), "npc");
  ASSERT_NE(object, nullptr);
  MotionController& motion = dynamic_cast<NPC&>(*object).GetMotionController();
  // The same pointer, not an equal copy: the controller uses the frame table owned by the model
  // record, so that record has to outlive the character.
  EXPECT_EQ(motion.GetFrameMgr(), ModelDBCntr::Get().Find("animated")->frameMgr.get());
  // Unlike the character without a table, this one has a damage record and must change over to it.
  motion.Damage();
  EXPECT_TRUE(motion.IsMotion("damage"));
}

// The record gives radius 0.4 and height 1. The radius also serves as the speed limit and as the
// round shadow's radius, so changing it in the table alters all three.
TEST_F(WorldObjects, ACharactersRecordsFollowItsModel) {
  std::unique_ptr<IObject> object = ObjectFactory::Create(world_, Info("tall", "", {4, 5, 6}), "npc");
  ASSERT_NE(object, nullptr);
  auto& npc = dynamic_cast<NPC&>(*object);
  EXPECT_FLOAT_EQ(npc.GetRadius(), 0.4f);
  EXPECT_FLOAT_EQ(npc.GetHeight(), 1.0f);
  EXPECT_FLOAT_EQ(npc.GetDynamics().SpeedLimit(), 0.4f);
  EXPECT_FLOAT_EQ(npc.GetDynamics().Gravity(), GetConfig().gravity);
  testing_support::ExpectVec(npc.GetRoundShadowInfo().groundPosition, {4, 5, 6}, 1e-6f);
  EXPECT_FLOAT_EQ(npc.GetRoundShadowInfo().radius, 0.4f);
  EXPECT_FLOAT_EQ(npc.GetRoundShadowInfo().fadeHeight, 3.0f);
  // A new character has not been tested against any ground yet, so it starts as not standing on
  // it.
  EXPECT_FALSE(npc.IsOnGround());
  ASSERT_NE(npc.GetEquip(), nullptr);
  EXPECT_EQ(npc.GetStatus().owner, &npc);
  // Passing null must not leave the character without equipment, so other code may use GetEquip
  // without a check.
  npc.SetEquip(nullptr);
  EXPECT_NE(npc.GetEquip(), nullptr) << "a character always has an equipment";
}

TEST_F(WorldObjects, ALightShinesFromItsSourcePointThroughTheWorldMatrix) {
  ObjectInitInfo info = Info("lamp", "", {10, 0, 0});
  info.lightColor = {0.5f, 0.25f, 1, 1};
  info.attnDist = 7;
  info.lightPower = 2;
  info.lightEnabled = false;
  std::unique_ptr<IObject> object = ObjectFactory::Create(world_, info, "light");
  ASSERT_NE(object, nullptr);
  const ILightSource* light = object->AsLightSource();
  ASSERT_NE(light, nullptr);
  // The table's source point (0, 2, 0) is moved by the object's position (10, 0, 0). At 2 it lies
  // above the triangle, which is 1 high, so it cannot have come from the model's bounds.
  testing_support::ExpectVec(light->GetLightPosition(), {10, 2, 0}, 1e-5f);
  EXPECT_FLOAT_EQ(light->GetAttnDist(), 7.0f);
  EXPECT_FLOAT_EQ(light->GetLightPower(), 2.0f);
  EXPECT_FLOAT_EQ(light->GetLightColor().y, 0.25f);
  EXPECT_FALSE(light->IsLightEnabled());
  // Switched through the object and read back through the light interface, so both have to share
  // one state.
  object->SetLightOn(true);
  EXPECT_TRUE(light->IsLightEnabled());
  EXPECT_FLOAT_EQ(object->GetLength(), 3.0f);
  // The temporary object lives until the end of this statement, long enough for the call. Objects
  // of other kinds answer null here, so callers must test the result.
  EXPECT_EQ(ObjectFactory::Create(world_, Info("tall"), "static")->AsLightSource(), nullptr);
}

}  // namespace
