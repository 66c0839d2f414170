// The real exporter's files (tests/fixtures/collada, see its README): counts, misreadings,
// failures, and the character posed against the exporting program's own skinned positions.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/process_state.h"
#include "data/data_test_util.h"
#include "data/file_system.h"
#include "model/collada.h"
#include "model/model_memory.h"
#include "platform/services.h"

namespace {

class ExporterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    SetDataRoot(std::string(MAHOROBA_FIXTURES) + "/collada");
  }
  void TearDown() override { ResetProcessState(); }
  static std::string Path(const std::string& name) { return GetDataRoot() + name; }
};

std::size_t Corners(const Collada& model) {
  std::size_t n = 0;
  for (const auto& m : model.Materials()) n += m->GetIndexCount();
  return n;
}

// Every array a load fills, as bytes.
template <class T>
void AppendBytes(std::string& out, const std::vector<T>& v) {
  out += std::to_string(v.size()) + ":";
  out.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

std::string Arrays(const Collada& model) {
  std::string out;
  for (const auto& m : model.Materials()) {
    AppendBytes(out, m->Vertices());
    AppendBytes(out, m->Indices());
  }
  for (const CVertex& v : model.Vertices()) out.append(reinterpret_cast<const char*>(&v.bindPosition), sizeof v.bindPosition);
  AppendBytes(out, model.Normals());
  AppendBytes(out, model.UVs());
  for (std::size_t i = 0; i < model.Vertices().size(); ++i) {
    const auto influences = model.Influences(i);
    out += std::to_string(influences.size()) + ":";
    out.append(reinterpret_cast<const char*>(influences.data()), influences.size_bytes());
  }
  return out;
}

template <class T>
void AppendRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything a load gives: the arrays, the materials, the bounds, the bones with their keys and
// offsets.
std::string Fingerprint(const Collada& model) {
  std::string out = Arrays(model);
  for (const auto& m : model.Materials()) {
    out += m->Name() + "|" + m->Id() + "|" + m->TextureFile() + "|";
    AppendRaw(out, m->Diffuse());
    AppendRaw(out, m->Emission());
  }
  AppendRaw(out, model.GetMin());
  AppendRaw(out, model.GetMax());
  if (const CBoneMgr* skeleton = model.GetBoneMgr()) {
    for (std::size_t b = 0; b < skeleton->GetBoneCount(); ++b) {
      const CBone* bone = skeleton->GetBone(b);
      out += bone->GetName() + "|" + std::to_string(bone->GetPoseMgr().KeyCount()) + "|";
      AppendRaw(out, bone->GetOffsetMatrix());
      for (std::size_t k = 0; k < bone->GetPoseMgr().KeyCount(); ++k) {
        AppendRaw(out, bone->GetPoseMgr().Key(k).GetTime());
        AppendRaw(out, bone->GetPoseMgr().Key(k).GetMatrix());
      }
    }
  }
  return out;
}

// The exporter's files cut short, loaded from a data root of their own.
class CutExporterFiles : public DataRootTest {
 protected:
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(MAHOROBA_FIXTURES) + "/collada/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Loads the first `cut` bytes of text as model\cut.dae (the folder exists).
  bool LoadCut(Collada& model, const std::string& text, std::size_t cut) {
    std::ofstream((root_ / "model" / "cut.dae").string(), std::ios::binary | std::ios::trunc).write(text.data(),
                                                                                                  static_cast<std::streamsize>(cut));
    return model.Load(GamePath("model\\cut.dae"));
  }
};

}  // namespace

TEST_F(ExporterFiles, LoadWithTheExpectedCounts) {
  struct Case {
    const char* file;
    std::size_t positions, normals, uvs, triangles, bones;
    Vector3 min, max;
  };
  const Case cases[] = {
      {"character.dae", 668, 395, 3852, 1284, 13, {-0.3348f, 0.0f, -0.17f}, {0.3348f, 1.77f, 0.12f}},
      {"static_two_materials_reordered.dae", 32, 8, 168, 56, 0, {-2.2f, 0.0f, -1.7f}, {2.2f, 4.0f, 1.7f}},
      {"static_no_uv.dae", 64, 42, 0, 120, 0, {-0.7f, 0.0f, -0.7f}, {0.7f, 2.2f, 0.7f}},
      {"sword.dae", 50, 12, 252, 84, 0, {-0.11f, -0.13f, -0.03f}, {0.11f, 0.895f, 0.03f}},
      {"ground.dae", 441, 441, 2400, 800, 0, {-10.0f, 0.0f, -10.0f}, {10.0f, 2.5f, 10.0f}},
      // Quads read as triangles, as the layout demands.
      {"variants\\character_polylist.dae", 668, 215, 2568, 856, 13, {-0.3348f, 0.0f, -0.17f}, {0.3348f, 1.77f, 0.12f}},
  };
  for (const Case& c : cases) {
    Collada model;
    ASSERT_TRUE(model.Load(Path(c.file))) << c.file;
    EXPECT_EQ(model.Vertices().size(), c.positions) << c.file;
    EXPECT_EQ(model.Normals().size(), c.normals) << c.file;
    EXPECT_EQ(model.UVs().size(), c.uvs) << c.file;
    EXPECT_EQ(Corners(model), 3 * c.triangles) << c.file;
    EXPECT_EQ(model.GetBoneMgr() != nullptr ? model.GetBoneMgr()->GetBoneCount() : 0u, c.bones) << c.file;
    EXPECT_NEAR(model.GetMin().x, c.min.x, 1e-4f) << c.file;
    EXPECT_NEAR(model.GetMin().y, c.min.y, 1e-4f) << c.file;
    EXPECT_NEAR(model.GetMin().z, c.min.z, 1e-4f) << c.file;
    EXPECT_NEAR(model.GetMax().x, c.max.x, 1e-4f) << c.file;
    EXPECT_NEAR(model.GetMax().y, c.max.y, 1e-4f) << c.file;
    EXPECT_NEAR(model.GetMax().z, c.max.z, 1e-4f) << c.file;
    model.UpdateSkin(30.0f);
  }
}

TEST_F(ExporterFiles, HouseMaterialsAndTheFailingOriginalOrder) {
  Collada original;
  EXPECT_FALSE(original.Load(Path("static_two_materials.dae")));  // images after effects
  Collada house;
  ASSERT_TRUE(house.Load(Path("static_two_materials_reordered.dae")));
  ASSERT_EQ(house.Materials().size(), 2u);
  EXPECT_EQ(house.Materials()[0]->Name(), "Walls");
  EXPECT_EQ(house.Materials()[0]->TextureFile(), "checker.png");
  EXPECT_EQ(house.Materials()[1]->Name(), "Roof");
  EXPECT_EQ(house.Materials()[1]->TextureFile(), "");
  EXPECT_NEAR(house.Materials()[1]->Diffuse().x, 0.6f, 1e-6f);
}

TEST_F(ExporterFiles, VariantsWithMissingAnimationsFail) {
  for (const char* file : {"variants\\character_parented.dae", "variants\\character_unkeyed_weapons.dae"}) {
    Collada model;
    EXPECT_FALSE(model.Load(Path(file))) << file;
  }
}

// The arrays of dropped models are kept for the next loads: what a load gives must not depend on
// what was loaded, dropped or failed before it on the same thread.
TEST_F(ExporterFiles, LoadsAfterDroppedAndFailedModelsGiveTheSameArrays) {
  const std::string files[] = {"character.dae", "sword.dae", "ground.dae"};
  std::vector<std::string> first;
  // A thread of its own has no kept arrays yet.
  std::thread([&] {
    for (const std::string& file : files) {
      Collada model;
      ASSERT_TRUE(model.Load(Path(file))) << file;
      first.push_back(Arrays(model));
    }
  }).join();
  ASSERT_EQ(first.size(), std::size(files));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(files); ++i) {
      {
        Collada failed;
        EXPECT_FALSE(failed.Load(Path("variants\\character_unkeyed_weapons.dae")));
      }
      Collada model;
      ASSERT_TRUE(model.Load(Path(files[i])));
      EXPECT_EQ(Arrays(model), first[i]) << files[i] << " round " << round;
      // Loaded again into the same model, after a failed load into it.
      EXPECT_FALSE(model.Load(Path("variants\\character_parented.dae")));
      ASSERT_TRUE(model.Load(Path(files[i])));
      EXPECT_EQ(Arrays(model), first[i]) << files[i] << " reloaded, round " << round;
    }
  }
}

TEST_F(ExporterFiles, AThreadsSpareArraysGoWithIt) {
  const std::size_t before = model_memory::liveSpareBytes.load();
  std::size_t held = 0;
  std::thread([&] {
    for (const char* file : {"character.dae", "ground.dae"}) {
      Collada model;
      ASSERT_TRUE(model.Load(Path(file))) << file;
    }
    held = model_memory::liveSpareBytes.load();
  }).join();
  EXPECT_GT(held, before) << "the dropped models' arrays were kept for the next loads";
  EXPECT_EQ(model_memory::liveSpareBytes.load(), before) << "the ended thread left spares behind";
}

TEST_F(ExporterFiles, GroundCollisionMeshFollowsTheHills) {
  Collada ground;
  ASSERT_TRUE(ground.Load(Path("ground.dae")));
  ground.CreateCollisionMesh(nullptr);
  const auto* mesh = dynamic_cast<const CTriangleList*>(ground.GetCollisionMesh());
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->faces.size(), 800u);
  const float hills[4][4] = {{-5, -4, 1.5f, 2.5f}, {4, 3, 2.5f, 3}, {6, -6, 0.8f, 1.5f}, {-6, 6, 1, 2}};
  for (const CVertex& v : ground.Vertices()) {
    const float x = v.bindPosition.x, y = v.bindPosition.z;  // Blender's y is the loader's z
    double h = 0;
    for (const auto& k : hills) h += k[2] * std::exp(-((x - k[0]) * (x - k[0]) + (y - k[1]) * (y - k[1])) / (k[3] * k[3]));
    EXPECT_NEAR(v.bindPosition.y, h, 1e-3) << x << "," << y;
  }
  ground.CreateBoxCollisionMesh(nullptr);
  EXPECT_EQ(dynamic_cast<const CTriangleList*>(ground.GetCollisionMesh())->faces.size(), 12u);
}

// The exporting program's own posed vertices and bone heads, Y and Z swapped, at whole frames.
TEST_F(ExporterFiles, CharacterPosesMatchTheExporter) {
  Collada character;
  ASSERT_TRUE(character.Load(Path("character.dae")));
  std::ifstream in(std::string(MAHOROBA_FIXTURES) + "/collada/character.expected.txt");
  std::string line;
  float posed = -1;
  int vertices = 0, bones = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    float frame;
    if (!(s >> kind >> frame) || (kind != "vert" && kind != "bone")) continue;
    if (frame != std::floor(frame)) continue;
    if (frame != posed) {
      character.UpdateSkin(frame);
      posed = frame;
    }
    if (kind == "vert") {
      std::size_t index;
      float x, y, z;
      s >> index >> x >> y >> z;
      ASSERT_LT(index, character.Vertices().size());
      const Vector3 p = character.Vertices()[index].GetPosition();
      EXPECT_NEAR(p.x, x, 1e-4f) << "frame " << frame << " vertex " << index;
      EXPECT_NEAR(p.y, z, 1e-4f) << "frame " << frame << " vertex " << index;
      EXPECT_NEAR(p.z, y, 1e-4f) << "frame " << frame << " vertex " << index;
      ++vertices;
    } else {
      std::string name;
      float x, y, z;
      s >> name >> x >> y >> z;
      const CBone* bone = character.GetBoneMgr()->FindBone(name);
      ASSERT_NE(bone, nullptr) << name;
      const Matrix& w = bone->GetWorldMatrix();
      EXPECT_NEAR(w.m[3][0], x, 1e-4f) << "frame " << frame << " bone " << name;
      EXPECT_NEAR(w.m[3][1], z, 1e-4f) << "frame " << frame << " bone " << name;
      EXPECT_NEAR(w.m[3][2], y, 1e-4f) << "frame " << frame << " bone " << name;
      ++bones;
    }
  }
  EXPECT_GT(vertices, 500);
  EXPECT_GT(bones, 100);
}

// A file cut short fails with a reason, or (cut after everything the model takes from it) loads
// the whole file's model: never one with fewer corners, vertices, weights or bones. The pillar
// is cut at every byte, the others at several places in every line.
TEST_F(CutExporterFiles, FailWithAReasonOrLoadTheWholeModel) {
  Write("model/checker.png", Fixture("checker.png"));
  struct Case {
    const char* file;
    bool everyByte;
    // A static model needs the document's end; the character loads whole from the end of its
    // armature's nodes on.
    bool someCutsLoad;
  };
  const Case cases[] = {{"static_no_uv.dae", true, false},
                        {"sword.dae", false, false},
                        {"static_two_materials_reordered.dae", false, false},
                        {"character.dae", false, true}};
  for (const Case& c : cases) {
    const std::string text = Fixture(c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    std::string want;
    {
      Collada whole;
      ASSERT_TRUE(LoadCut(whole, text, text.size())) << c.file;
      want = Fingerprint(whole);
    }
    std::vector<std::size_t> cuts;
    if (c.everyByte) {
      for (std::size_t cut = 1; cut < text.size(); ++cut) cuts.push_back(cut);
    } else {
      for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
        // At the line's start, inside its tag, inside its content and before its newline.
        const std::size_t tag = std::min(text.find_first_not_of(' ', begin), end);
        for (std::size_t cut : {begin, tag + 1, tag + 4, (begin + end) / 2, end - 1}) {
          if (cut > 0 && cut < text.size()) cuts.push_back(cut);
        }
        begin = end;
      }
    }
    // One capture for all the loads (a capture per load would take most of the time): a failed
    // load must have printed something, and all of them together one reason line each. Problems
    // are gathered, as a failure printed now would land in the capture.
    std::vector<std::string> problems;
    std::size_t loaded = 0, failed = 0;
    testing::internal::CaptureStdout();
    for (const std::size_t cut : cuts) {
      std::fflush(stdout);
      const off_t before = lseek(1, 0, SEEK_CUR);
      Collada model;
      if (LoadCut(model, text, cut)) {
        ++loaded;
        if (Fingerprint(model) != want) problems.push_back("cut at " + std::to_string(cut) + " loads another model");
        model.UpdateSkin(30.0f);
      } else {
        ++failed;
        std::fflush(stdout);
        if (lseek(1, 0, SEEK_CUR) == before) problems.push_back("cut at " + std::to_string(cut) + " fails silently");
      }
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    std::size_t reasons = 0;
    for (std::size_t at = printed.find("Collada::Load: "); at != std::string::npos;
         at = printed.find("Collada::Load: ", at + 1)) {
      ++reasons;
    }
    EXPECT_EQ(reasons, failed) << c.file << ": one reason line per failed load";
    for (std::size_t i = 0; i < problems.size() && i < 20; ++i) ADD_FAILURE() << c.file << " of " << text.size() << " bytes: " << problems[i];
    EXPECT_TRUE(problems.empty()) << c.file << ": " << problems.size() << " bad cuts";
    EXPECT_EQ(loaded > 0, c.someCutsLoad) << c.file << ": " << loaded << " of " << cuts.size() << " cuts load";
  }
}
