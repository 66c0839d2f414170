// Weapons drawn at the owner's hand bones on the null device: which bone each hand slot asks
// for, the world matrix the model is drawn with (bone x owner, scale removed) and its shading
// pass, and the slots and cases that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "data/item_table.h"
#include "model/model_db.h"
#include "platform/null/null_backend.h"
#include "render/shader.h"
#include "world/equipment.h"
#include "world/status.h"
#include "test_support.h"

namespace {

constexpr float kQuarterTurn = 1.5707963f;

// An owner whose skeleton has the bones of the map, scaled, turned and moved, in a world that is
// scaled as well: the weapon must come out at unit scale all the same.
class ArmedOwner : public IStatusOwner {
 public:
  CEquipMgr* GetEquip() const override { return nullptr; }
  Vector3 GetPosition() const override { return {}; }
  float GetHeight() const override { return 0.0f; }
  Matrix GetWorldMatrix() const override { return MatrixScaling(1.5f, 1.5f, 1.5f) * MatrixTranslation(10, 0, 0); }
  bool FindBoneMatrix(const std::string& boneName, Matrix& out) const override {
    asked.push_back(boneName);
    const auto found = bones.find(boneName);
    if (found == bones.end()) return false;
    out = found->second;
    return true;
  }
  const std::string& GetPersonalId() const override { return id; }

  static Matrix Bone(float x, float y, float z) {
    return MatrixScaling(2, 2, 2) * MatrixRotationY(kQuarterTurn) * MatrixTranslation(x, y, z);
  }
  // Right hand at (1, 2, 3), left hand at (-1, 2, 3), in model space.
  void BothHands() {
    bones["Weapon_R"] = Bone(1, 2, 3);
    bones["Weapon_L"] = Bone(-1, 2, 3);
  }

  std::map<std::string, Matrix> bones;
  mutable std::vector<std::string> asked;
  std::string id = "hero";
};

class EquipmentDrawing : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    Write("fxfile/Lambert.fx",
          testing_support::ReadFile(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo" / "fxfile" / "Lambert.fx"));
    Write("model/sword/sword.dae", testing_support::ReadFile(std::string(MAHOROBA_FIXTURES) + "/collada/sword.dae"));
    Write("basic_data/model_db.txt",
          "begin\nid=sword\npath=sword\\sword.dae\nshading_pass=2\nend\n"
          "begin\nid=shield\npath=sword\\sword.dae\nend\n");
    Write("basic_data/item_db.txt",
          "begin\nname=Sword\nmodel_id=sword\nend\nbegin\nname=Shield\nmodel_id=shield\nend\n"
          "begin\nname=Armour\nmodel_id=sword\nend\nbegin\nname=Stick\nend\n");
    ASSERT_TRUE(GetItemDBMgr().Load());
    ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr));
    ASSERT_TRUE(ShaderMgr::Get().Init(device_, "Lambert.fx"));
    CEffect& effect = *ShaderMgr::Get().Effect();
    BeginWorldPass();
    for (int pass = 0; pass < effect.PassCount(); ++pass) {
      ASSERT_TRUE(effect.BeginPass(pass));
      passPrograms_.push_back(device_.GetProgram());
      effect.EndPass();
    }
  }
  void TearDown() override {
    EndShaderPass();
    DataRootTest::TearDown();
  }

  // The g_matWorld the program of a pass was last given.
  static Matrix WorldOf(IShaderProgram* program) {
    const std::vector<float> values = dynamic_cast<platform::NullShaderProgram&>(*program).Values("g_matWorld");
    Matrix m;
    if (values.size() != 16) {
      ADD_FAILURE() << "g_matWorld has " << values.size() << " values";
      return m;
    }
    std::copy(values.begin(), values.end(), &m.m[0][0]);
    return m;
  }
  // Unit axes turned a quarter about y, at the bone's place scaled by 1.5 and moved by 10 in x.
  static void ExpectWeaponWorld(const Matrix& world, float boneX) {
    const Matrix turn = MatrixRotationY(kQuarterTurn);
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 4; ++col) EXPECT_NEAR(world.m[row][col], turn.m[row][col], 1e-5f) << row << "," << col;
    }
    EXPECT_NEAR(world.m[3][0], boneX * 1.5f + 10.0f, 1e-5f);
    EXPECT_NEAR(world.m[3][1], 3.0f, 1e-5f);
    EXPECT_NEAR(world.m[3][2], 4.5f, 1e-5f);
    EXPECT_EQ(world.m[3][3], 1.0f);
  }

  platform::NullGraphicsDevice device_{320, 240};
  std::vector<IShaderProgram*> passPrograms_;
};

TEST_F(EquipmentDrawing, OnlyTheHandSlotsDrawAndEachAtItsOwnBone) {
  struct Case {
    const char* item;
    std::int32_t slot;
    std::vector<std::string> bones;
    std::vector<std::string> asked;
    bool drawn;
  } cases[] = {
      {"Sword", 0, {"Weapon_R"}, {"Weapon_R"}, true},
      {"Sword", 1, {"Weapon_L"}, {"Weapon_L"}, true},
      {"Sword", 0, {"Weapon_L"}, {"Weapon_R"}, false},  // the other hand's bone does not do
      {"Sword", 1, {"Weapon_R"}, {"Weapon_L"}, false},
      {"Sword", 2, {"Weapon_R", "Weapon_L"}, {}, false},
      {"Sword", 5, {"Weapon_R", "Weapon_L"}, {}, false},
      {"Sword", -1, {"Weapon_R", "Weapon_L"}, {}, false},
      {"Stick", 0, {"Weapon_R"}, {}, false},  // an item without a model
      {"----", 0, {"Weapon_R"}, {}, false},
  };
  for (const Case& c : cases) {
    ArmedOwner owner;
    for (const std::string& bone : c.bones) owner.bones[bone] = ArmedOwner::Bone(c.slot == 1 ? -1.0f : 1.0f, 2, 3);
    CEquip slot;
    slot.SetItem(c.item);
    device_.draws.clear();
    slot.DrawAttached(device_, owner, c.slot);
    EXPECT_EQ(owner.asked, c.asked) << c.item << " in " << c.slot;
    ASSERT_EQ(!device_.draws.empty(), c.drawn) << c.item << " in " << c.slot;
    if (!c.drawn) continue;
    for (const auto& draw : device_.draws) EXPECT_EQ(draw.program, passPrograms_.at(2)) << "the model's shading pass";
    ExpectWeaponWorld(WorldOf(device_.draws[0].program), c.slot == 1 ? -1.0f : 1.0f);
  }
}

TEST_F(EquipmentDrawing, TheWeaponsOfBothHandsAreDrawnAndNothingElse) {
  ArmedOwner owner;
  owner.BothHands();
  CEquipMgr equip;
  equip.SetItem(SlotRightHand, "Sword");  // pass 2
  equip.SetItem(SlotLeftHand, "Shield");  // pass 0
  equip.SetItem(SlotBody, "Armour");
  equip.SetItem(SlotHead, "Sword");
  equip.DrawWeapons(device_, owner);
  EXPECT_EQ(owner.asked, (std::vector<std::string>{"Weapon_R", "Weapon_L"}));
  ASSERT_FALSE(device_.draws.empty());
  // The sword's draws come first, the shield's after, each with its own pass.
  std::vector<IShaderProgram*> programs;
  for (const auto& draw : device_.draws) {
    if (programs.empty() || programs.back() != draw.program) programs.push_back(draw.program);
  }
  EXPECT_EQ(programs, (std::vector<IShaderProgram*>{passPrograms_.at(2), passPrograms_.at(0)}));
  EXPECT_EQ(device_.draws.size() % 2, 0u);  // the same model twice, nothing for body and head
  ExpectWeaponWorld(WorldOf(passPrograms_.at(2)), 1.0f);
  ExpectWeaponWorld(WorldOf(passPrograms_.at(0)), -1.0f);
}

}  // namespace
