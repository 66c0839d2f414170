// The model table: keys, defaults, finishing a record and the neutral lookups.

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_test_util.h"
#include "data/file_system.h"
#include "platform/services.h"
#include "model/model_db.h"
#include "test_support.h"

namespace {

// Gives each test a data root holding a static model, sword.dae, and an animated one,
// character.dae, so a table text written by the test finds real files to load. The paths in those
// texts are relative to the model folder: sword\sword.dae is the file written below as
// model/sword/sword.dae.
class ModelTable : public DataRootTest {
 protected:
  void SetUp() override {
    // This override hides the base SetUp, so the base has to be called by hand, and before the
    // first Write.
    DataRootTest::SetUp();
    const std::string fixtures = std::string(MAHOROBA_FIXTURES) + "/collada/";
    Write("model/sword/sword.dae", testing_support::ReadFile(fixtures + "sword.dae"));
    Write("model/chara/character.dae", testing_support::ReadFile(fixtures + "character.dae"));
    // An animated model needs this file in its own folder; FailuresStopTheLoad loads the same
    // character from a folder without it and expects a failure.
    Write("model/chara/frame_info.txt", testing_support::ReadFile(fixtures + "frame_info.txt"));
  }

};

}  // namespace

TEST_F(ModelTable, KeysDefaultsAndLookups) {
  // Three records, which must stay in this order for the index check. The first names itself with
  // model_id and the others with id, and radius=3 stands between an end and the next begin on
  // purpose.
  Write("basic_data/model_db.txt",
        "begin\r\nmodel_id=sword\r\npath=sword\\sword.dae\r\ncollision_shape=box\r\ntransparent=TRUE\r\n"
        "camera_collision=false\r\npos=1,2,3\r\nlight_source=0,4,0\r\nshading_pass=2\r\nend\r\n"
        "radius=3\r\n"
        "begin\r\nid=hero\r\npath=chara\\character.dae\r\nfps=30\r\ncollision_shape=capsule\r\nheight=1.5\r\n"
        "regist_class_id=player\r\nend\r\n"
        "begin\r\nid=mesh\r\npath=sword\\sword.dae\r\ncollision_shape=mesh\r\nend\r\neof\r\n");
  ModelDBCntr& table = ModelDBCntr::Get();
  ASSERT_TRUE(table.Load(nullptr));
  ASSERT_EQ(table.Count(), 3u);
  const ModelDB* sword = table.Find("sword");
  ASSERT_NE(sword, nullptr);
  // The text says TRUE in capitals, and that does not count as true.
  EXPECT_FALSE(sword->transparent);
  EXPECT_FALSE(sword->cameraCollision);
  // The record never mentions this key, so the value is the default.
  EXPECT_TRUE(sword->charaCollision);
  EXPECT_EQ(sword->pos.y, 2.0f);
  EXPECT_EQ(table.GetRadius("sword"), 3.0f);  // a key after "end" still reaches the record
  // Two different fallbacks: a record without a height has 1.7, while an id that is not in the
  // table gets the neutral 1.0.
  EXPECT_EQ(table.GetHeight("sword"), 1.7f);
  EXPECT_EQ(table.GetHeight("missing"), 1.0f);
  EXPECT_EQ(table.GetLength("missing"), 1.0f);
  EXPECT_EQ(table.GetRegistClassId("sword"), "static");
  EXPECT_EQ(table.GetRegistClassId("hero"), "player");
  // This id has no record either, yet it has a class of its own; other unknown ids give an empty
  // string, and a record without the key gives static.
  EXPECT_EQ(table.GetRegistClassId("DM_WarpBox"), "warp_box");
  EXPECT_EQ(table.GetRegistClassId("missing"), "");
  EXPECT_EQ(table.GetShadingPass("sword"), 2);
  EXPECT_EQ(table.GetLightSource("sword").y, 4.0f);
  EXPECT_EQ(table.GetLightSource("missing").y, 0.0f);
  // Indices follow the order of the file from 0: sword 0, hero 1, mesh 2.
  EXPECT_EQ(table.IndexOf("hero"), 1);
  EXPECT_EQ(table.IndexOf("missing"), -1);

  EXPECT_NE(sword->model->GetCollisionMesh(), nullptr);  // box
  // A box has six sides of two triangles, hence 12; the mesh shape takes 84 triangles from the
  // same sword.dae.
  EXPECT_EQ(dynamic_cast<const CTriangleList*>(sword->model->GetCollisionMesh())->faces.size(), 12u);
  EXPECT_EQ(dynamic_cast<const CTriangleList*>(table.Find("mesh")->model->GetCollisionMesh())->faces.size(), 84u);
  EXPECT_EQ(table.GetModel("hero")->GetCollisionMesh(), nullptr);  // a capsule is the object's collider
  EXPECT_EQ(table.GetFrameMgr("sword"), nullptr);

  // fps 30: frame 45 is 1.5 s into the timeline.
  const CFrameMgr* frames = table.GetFrameMgr("hero");
  ASSERT_NE(frames, nullptr);
  EXPECT_EQ(frames->Count(), 6u);
  EXPECT_FLOAT_EQ(table.GetModel("hero")->GetBoneMgr()->GetSecondsPerFrame() * 45.0f, 1.5f);
}

TEST_F(ModelTable, FailuresStopTheLoad) {
  // One table text that must fail, with the number of records that remain afterwards. Records
  // finished before the failure stay: in the first case a is complete when b turns out to have no
  // path, so 1 is kept.
  struct Case {
    const char* what;
    const char* text;
    std::size_t kept;
  };
  const Case cases[] = {
      {"an id without a path", "begin\nid=a\npath=sword\\sword.dae\nend\nbegin\nid=b\nend\n", 1},
      {"a model that fails", "begin\nid=a\npath=sword\\none.dae\nend\n", 0},
      {"an animated model without frame_info.txt", "begin\nid=a\npath=sword\\character.dae\nend\n", 0},
  };
  // Puts the character where no frame_info.txt lies, so the third case fails for the missing
  // frames and not for a missing model.
  Write("model/sword/character.dae", testing_support::ReadFile(std::string(MAHOROBA_FIXTURES) + "/collada/character.dae"));
  for (const Case& c : cases) {
    Write("basic_data/model_db.txt", c.text);
    EXPECT_FALSE(ModelDBCntr::Get().Load(nullptr)) << c.what;
    // There is no Clear between the cases: the count going from 1 to 0 also shows that a load
    // drops the records of the load before it.
    EXPECT_EQ(ModelDBCntr::Get().Count(), c.kept) << c.what;
  }
  // With no table file at all the load must also fail, and tell the user in a message box.
  std::filesystem::remove(root_ / "basic_data/model_db.txt");
  EXPECT_FALSE(ModelDBCntr::Get().Load(nullptr));
  EXPECT_EQ(Boxes().boxes.back().caption, "ModelDBCntr::Load");
}

// A factory whose meshes say where they came from.
class TaggedMeshes : public ICollisionMeshFactory {
 public:
  // Adds nothing to CTriangleList; its type alone lets a dynamic_cast tell these meshes from those
  // of another factory.
  class Mesh : public CTriangleList {};
  std::unique_ptr<ICollisionMeshBuilder> NewMesh() const override { return std::make_unique<Mesh>(); }
};

TEST_F(ModelTable, CollisionMeshesComeFromTheFactoryGivenToTheLoad) {
  Write("basic_data/model_db.txt",
        "begin\nid=box\npath=sword\\sword.dae\ncollision_shape=box\nend\n"
        "begin\nid=mesh\npath=sword\\sword.dae\ncollision_shape=mesh\nend\n"
        "begin\nid=none\npath=sword\\sword.dae\ncollision_shape=sphere\nend\neof\n");
  const TaggedMeshes meshes;
  ModelDBCntr& table = ModelDBCntr::Get();
  ASSERT_TRUE(table.Load(nullptr, &meshes));
  const auto* box = dynamic_cast<const TaggedMeshes::Mesh*>(table.GetModel("box")->GetCollisionMesh());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->faces.size(), 12u);
  const auto* mesh = dynamic_cast<const TaggedMeshes::Mesh*>(table.GetModel("mesh")->GetCollisionMesh());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->faces.size(), 84u);
  // A sphere, like the capsule above, leaves the model without a collision mesh, even with a
  // factory given.
  EXPECT_EQ(table.GetModel("none")->GetCollisionMesh(), nullptr);
}

// The demo game's models, made by tools/make_collada.py, load through its table.
TEST(DemoModels, LoadThroughTheTable) {
  // This test has no fixture, so it installs the null platform and sets the data root itself, and
  // empties the shared table at its end.
  platform::InstallNull();
  SetDataRoot(std::string(MAHOROBA_SOURCE_DIR) + "/demo");
  ModelDBCntr& table = ModelDBCntr::Get();
  ASSERT_TRUE(table.Load(nullptr));
  for (const char* id : {"hero", "goblin"}) {
    const CBoneMgr* bones = table.GetModel(id)->GetBoneMgr();
    ASSERT_NE(bones, nullptr) << id;
    // A bone or frame that is not found gives a negative index, so 0 or more means it exists.
    EXPECT_GE(bones->FindBoneIndex("Weapon_R"), 0) << id;
    EXPECT_GE(bones->FindBoneIndex("Weapon_L"), 0) << id;
    const CFrameMgr* frames = table.GetFrameMgr(id);
    for (const char* motion : {"idle", "walk", "walk_sideways", "run", "jump", "freefall", "attack", "damage", "dead"}) {
      EXPECT_GE(frames->FindFrame(motion, "", ""), 0) << id << " " << motion;
    }
    EXPECT_NEAR(table.GetModel(id)->GetMin().y, 0.0f, 1e-4f) << id;  // feet on the ground
  }
  EXPECT_EQ(table.GetModel("lamp")->Materials()[1]->Name(), table.GetEmissionMaterialName("lamp"));
  EXPECT_NE(table.GetModel("ground")->GetCollisionMesh(), nullptr);
  EXPECT_EQ(table.GetModel("house")->Materials()[0]->TextureFile(), "wall.png");
  EXPECT_NEAR(table.GetModel("sword")->GetMax().y, 0.895f, 1e-4f);  // the blade along +Y
  table.Clear();
}
