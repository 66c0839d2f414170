// Skeleton readers, sampling, posing and skinning, with hand-checked numbers.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "model/collada.h"
#include "model/model_test_util.h"
#include "model/skeleton.h"
#include "vector_support.h"

using model_test::Doc;
using model_test::SkeletonTail;
using model_test::Translation;

namespace {

class Skeleton : public model_test::ModelTest {};

void ExpectNear(const Vector3& v, float x, float y, float z, float eps = 1e-6f) {
  testing_support::ExpectVec(v, {x, y, z}, eps);
}

// Builds a pose from time and matrix pairs. Key(i) is addressed by position, so list the times in
// ascending order to keep each matrix with its own time.
CPoseMgr KeysOf(std::initializer_list<std::pair<float, Matrix>> keys) {
  CPoseMgr poses;
  std::size_t i = 0;
  for (const auto& [time, m] : keys) {
    poses.AddKey(time);
    poses.Key(i++).SetMatrix(m);
  }
  return poses;
}

}  // namespace

TEST(ConvertColladaMatrix, TransposesAndSwapsYAndZ) {
  // Rows of the file matrix: column-vector form, translation (1, 2, 3) in the last column.
  const float f[16] = {11, 12, 13, 1, 21, 22, 23, 2, 31, 32, 33, 3, 0, 0, 0, 1};
  const Matrix m = ConvertColladaMatrix(f);
  // Each value names its file row and column. Transposing moves 23 from row 2, column 3 to row 3,
  // column 2; swapping the second and third axes on both sides then puts it at m[1][2]. The
  // translation ends up in the last row as (1, 3, 2).
  const float expected[4][4] = {{11, 31, 21, 0}, {13, 33, 23, 0}, {12, 32, 22, 0}, {1, 3, 2, 1}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], expected[r][c]) << r << "," << c;
  }
  // A point in file axes transformed by the file matrix equals the swapped point transformed here.
  const Vector3 p = Vec3TransformCoord({0.5f, 0.25f, 2.0f}, m);  // file point (0.5, 2, 0.25)
  // The second and third results use file rows 3 and 2, because y and z are swapped on output too.
  // The numbers are 33.75, 90.75 and 62.25, large enough to need a wider tolerance than the
  // default.
  ExpectNear(p, 11 * 0.5f + 12 * 2 + 13 * 0.25f + 1, 31 * 0.5f + 32 * 2 + 33 * 0.25f + 3,
             21 * 0.5f + 22 * 2 + 23 * 0.25f + 2, 1e-4f);
}

TEST(PoseSampling, KeysInterpolationAndClamping) {
  const Matrix a = MatrixTranslation(0, 0, 0);
  Matrix b = MatrixScaling(3, 1, 1);
  // Gives the scaling matrix a translation as well, so one sample shows that both parts are
  // interpolated.
  b.m[3][0] = 2;
  const Matrix c = MatrixTranslation(5, 0, 0);
  const CPoseMgr poses = KeysOf({{0.0f, a}, {1.0f, b}, {2.0f, c}});
  Matrix out;
  ASSERT_TRUE(poses.Sample(1.0f, out));  // an exact key: its matrix unchanged
  EXPECT_TRUE(out == b);
  ASSERT_TRUE(poses.Sample(0.5f, out));  // midway: translation (1,0,0), scale (2,1,1)
  EXPECT_NEAR(out.m[0][0], 2.0f, 1e-6f);
  EXPECT_NEAR(out.m[1][1], 1.0f, 1e-6f);
  EXPECT_NEAR(out.m[3][0], 1.0f, 1e-6f);
  ASSERT_TRUE(poses.Sample(-3.0f, out));  // before the first key, after the last: no extrapolation
  EXPECT_TRUE(out == a);
  ASSERT_TRUE(poses.Sample(9.0f, out));
  EXPECT_TRUE(out == c);
  // A pose without keys has nothing to sample and says so through the return value, which callers
  // must check before using the matrix.
  EXPECT_FALSE(CPoseMgr().Sample(0.0f, out));
}

TEST(PoseSampling, FrameRateScalesTheTimeline) {
  CBoneMgr skeleton;
  CBone* bone = skeleton.AddBone("B", nullptr);
  // The translation at each key equals its time, so the bone's x directly shows the time that was
  // sampled: 48 / 24 = 2 and 48 / 30 = 1.6.
  bone->GetPoseMgr().AddKey(0.0f);
  bone->GetPoseMgr().AddKey(4.0f);
  bone->GetPoseMgr().Key(0).SetMatrix(MatrixTranslation(0, 0, 0));
  bone->GetPoseMgr().Key(1).SetMatrix(MatrixTranslation(4, 0, 0));
  skeleton.Update(48.0f);  // 24 fps: t = 2 s
  EXPECT_NEAR(bone->GetWorldMatrix().m[3][0], 2.0f, 1e-5f);
  skeleton.SetFrameRate(30);  // t = 1.6 s
  skeleton.Update(48.0f);
  EXPECT_NEAR(bone->GetWorldMatrix().m[3][0], 1.6f, 1e-5f);
}

TEST(Skinning, InfluencesSumAllSixteenElements) {
  CBoneMgr skeleton;
  CBone* a = skeleton.AddBone("A", nullptr);
  CBone* b = skeleton.AddBone("B", nullptr);
  for (CBone* bone : {a, b}) bone->GetPoseMgr().AddKey(0.0f);
  a->GetPoseMgr().Key(0).SetMatrix(MatrixTranslation(2, 0, 0));
  b->GetPoseMgr().Key(0).SetMatrix(MatrixTranslation(0, 2, 0));
  // Skinning reads the posed bone matrices, so the skeleton must be updated before any vertex is
  // skinned.
  skeleton.Update(0.0f);

  struct Case {
    std::vector<CVertexWeight> weights;
    Vector3 expected;
  };
  // Bone A moves by 2 in x and bone B by 2 in y. For weights of 0.25 each, the blended matrix
  // takes (1, 2, 1) to (1, 1.5, 0.5) with w = 0.5, and dividing by w gives (2, 3, 1). This works
  // only because the last matrix column is weighted and summed as well.
  const Case cases[] = {
      {{{0, 0.5f}, {1, 0.5f}}, {2, 3, 1}},       // two halves: bind + (1, 1, 0)
      {{{0, 0.25f}, {1, 0.25f}}, {2, 3, 1}},     // sum 0.5: the division by w normalises
      {{{0, 1.0f}, {1, 1.0f}}, {2, 3, 1}},       // sum 2: likewise
      {{}, {1, 2, 1}},                           // no influence: the bind position
  };
  // A new vertex per case, so that no result builds on an earlier one.
  for (const Case& c : cases) {
    CVertex v({1, 2, 1});
    v.Skin(c.weights, skeleton);
    ExpectNear(v.GetPosition(), c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(Skinning, FastKernelIsBitIdenticalToTheAlgorithmAsWritten) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  CBoneMgr skeleton;
  CBone* parent = nullptr;
  for (int i = 0; i < 30; ++i) {
    // Every third bone starts a new chain, which gives ten chains of three bones, so parent
    // matrices enter the blend too.
    CBone* bone = skeleton.AddBone("b" + std::to_string(i), i % 3 == 0 ? nullptr : parent);
    bone->GetPoseMgr().AddKey(0.0f);
    bone->GetPoseMgr().Key(0).SetMatrix(MatrixRotationYawPitchRoll(u(rng), u(rng), u(rng)) *
                                        MatrixTranslation(u(rng), u(rng), u(rng)));
    bone->SetOffsetMatrix(MatrixTranslation(u(rng), u(rng), u(rng)));
    parent = bone;
  }
  skeleton.Update(0.0f);
  std::vector<CVertex> plain;
  CSkinStream stream;
  for (int i = 0; i < 5000; ++i) {
    plain.emplace_back(Vector3{u(rng) * 3, u(rng) * 3, u(rng) * 3});
    const int n = i % 6;  // 0..5 influences, weights summing to anything
    // Vertices are added in ascending order, and every sixth has no influence, so there are gaps
    // between the runs. Weights lie between 0 and 2 and are not normalised.
    for (int k = 0; k < n; ++k) stream.Add(static_cast<std::size_t>(i), static_cast<std::int32_t>(rng() % 30), u(rng) + 1.0f);
  }
  // Vertices past the last run (none of them has influences) as well.
  for (int i = 0; i < 7; ++i) plain.emplace_back(Vector3{u(rng), u(rng), u(rng)});
  // Copied before either kernel runs, so both start from the same bind positions.
  std::vector<CVertex> fast = plain;
  SkinPlain(plain, stream, skeleton);
  stream.Skin(fast, skeleton);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Compares bytes rather than values: == would let 0 and -0 pass as equal, while the fast
    // kernel has to match in every bit. The blended matrix is held to the same rule as the
    // position.
    ASSERT_EQ(std::memcmp(&plain[i].position, &fast[i].position, sizeof(Vector3)), 0) << i;
    ASSERT_EQ(std::memcmp(&plain[i].skinMatrix, &fast[i].skinMatrix, sizeof(Matrix)), 0) << i;
  }
}

TEST_F(Skeleton, ReadsHierarchyKeysAndWeightsFromTheDocument) {
  Doc doc;
  doc.tail = SkeletonTail(Translation(0, 0, 0) + " " + Translation(2, 0, 0),
                          Translation(0, 0, 0) + " " + Translation(0, 0, 4));
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  CBoneMgr* skeleton = model.GetBoneMgr();
  ASSERT_NE(skeleton, nullptr);
  ASSERT_EQ(skeleton->GetBoneCount(), 2u);
  // The root bone comes from the loader and is not counted: the document's two joints take indexes
  // 0 and 1, and its top node hangs below this extra bone.
  EXPECT_EQ(skeleton->GetRoot()->GetName(), "RootBone");
  EXPECT_EQ(skeleton->GetBone(0)->GetName(), "Root");
  EXPECT_EQ(skeleton->GetBone(1)->GetParent(), skeleton->GetBone(0));
  EXPECT_EQ(skeleton->GetBone(0)->GetPoseMgr().KeyCount(), 2u);
  ASSERT_EQ(model.Influences(1).size(), 2u);
  EXPECT_EQ(model.Influences(1)[1].bone, 1);
  EXPECT_EQ(model.Influences(1)[1].weight, 0.5f);

  // Frame 24 at 24 fps is t = 1: Root moved by file x 2, Child by file z 4 (loader y) on top.
  model.UpdateSkin(24.0f);
  ExpectNear(model.Vertices()[0].GetPosition(), 2, 0, 0);
  // Both influences carry Root's 2 in x, but only Child's half brings its 4 in y, so the vertex
  // moves by (2, 2, 0). The next vertex follows Child alone and gets the full 4.
  ExpectNear(model.Vertices()[1].GetPosition(), 3, 2, 0);
  ExpectNear(model.Vertices()[2].GetPosition(), 2, 4, 1);
  // The expanded arrays follow the skinned positions.
  const VertexPNT& corner = model.Materials()[0]->Vertices()[0];
  EXPECT_NEAR(corner.x, 2.0f, 1e-6f);
}

TEST_F(Skeleton, TwoTopLevelBonesAreSiblingsBelowTheRoot) {
  Doc doc;
  std::string tail = SkeletonTail(Translation(0, 0, 0) + " " + Translation(0, 0, 0),
                                  Translation(0, 0, 0) + " " + Translation(0, 0, 0));
  // Close Root before Child, so Child becomes Root's next sibling.
  const std::size_t child = tail.find("          <node id=\"Armature_Child\"");
  // The tail nests Child inside Root; an extra closing tag ahead of Child ends Root early.
  tail.insert(child, "        </node>\n");
  // Takes one closing tag away again at the end, so that opening and closing tags still balance.
  tail.erase(tail.rfind("        </node>\n"), std::string("        </node>\n").size());
  doc.tail = tail;
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  const CBoneMgr* s = model.GetBoneMgr();
  // Siblings are linked in document order, and the parent's child pointer names the first of them.
  EXPECT_EQ(s->GetBone(0)->GetSibling(), s->GetBone(1));
  EXPECT_EQ(s->GetBone(1)->GetParent(), s->GetRoot());
  EXPECT_EQ(s->GetRoot()->GetChild(), s->GetBone(0));
}

TEST_F(Skeleton, WeightWalkSkipsVerticesWithZeroCount) {
  Doc doc;
  // The counts 2, 0 and 1 split the index pairs, each a joint followed by a weight: vertex 0 takes
  // (0,0) and (1,1), vertex 1 takes none, and vertex 2 takes (1,3), which is bone 1 with weight 1.
  // A zero count must not advance through the pairs, or vertex 2 would read the spare (0,0) at the
  // end.
  doc.tail = SkeletonTail(Translation(0, 0, 0) + " " + Translation(0, 0, 0), Translation(0, 0, 0) + " " + Translation(0, 0, 0),
                          "2 0 1", "0 0 1 1 1 3 0 0");
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  ASSERT_EQ(model.Influences(0).size(), 2u);
  EXPECT_TRUE(model.Influences(1).empty());
  ASSERT_EQ(model.Influences(2).size(), 1u);
  EXPECT_EQ(model.Influences(2)[0].bone, 1);
  EXPECT_EQ(model.Influences(2)[0].weight, 1.0f);
}

TEST_F(Skeleton, FaultsFailTheLoad) {
  const std::string keys = Translation(0, 0, 0) + " " + Translation(0, 0, 0);
  struct Case {
    const char* what;
    std::string tail;
    // Whether the fault is also reported in a message box; the other faults only make the load
    // return false.
    bool box;
  };
  // Cuts out Child's whole animation element, from its opening tag up to the closing tag of the
  // enclosing one, so the document stays well formed.
  std::string unkeyed = SkeletonTail(keys, keys);
  unkeyed.erase(unkeyed.find("      <animation id=\"A-Child\">"),
                unkeyed.find("    </animation>\n  </library_animations>") - unkeyed.find("      <animation id=\"A-Child\">"));
  std::string noTimes = SkeletonTail(keys, keys);
  // 37 is the length of the replaced element. The empty one in its place leaves the animation
  // without times, and so without keys.
  noTimes.replace(noTimes.find("<float_array id=\"i\">0 1</float_array>"), 37, "<float_array id=\"i\"/>");
  // In the index faults the second number of a pair is the weight: "2 2" names joint 2 where only
  // 0 and 1 exist, and "1 9" names weight 9. Four counts of 1 give influences to a fourth vertex
  // that has no position.
  const Case cases[] = {
      {"a bone without its animation element", unkeyed, false},
      {"a key matrix with fewer than 16 floats", SkeletonTail(keys, Translation(0, 0, 0) + " 1 0 0"), false},
      {"a bone without keys", noTimes, false},
      {"a joint index with no joint name", SkeletonTail(keys, keys, "1 2 1", "0 0 0 1 2 2 1 3"), true},
      {"a weight index past the weights", SkeletonTail(keys, keys, "1 2 1", "0 0 0 1 1 9 1 3"), true},
      {"influences for a vertex past the positions", SkeletonTail(keys, keys, "1 1 1 1", "0 0 0 1 1 2 1 3"), true},
      {"a joint that is no bone", [&] {
         std::string t = SkeletonTail(keys, keys);
         // The search includes the bracket to hit the end of the name list, but only the ten
         // characters of the two names are replaced, so the tag stays whole.
         t.replace(t.find("Root Child<"), 10, "Root Other");
         return t;
       }(), true},
  };
  for (const Case& c : cases) {
    // Boxes add up over the cases, so they are cleared to let each case see only its own.
    Boxes().boxes.clear();
    Doc doc;
    doc.tail = c.tail;
    Collada model;
    EXPECT_FALSE(LoadText(model, doc.Text())) << c.what;
    // What a failed load leaves can still be posed without reading past its influences.
    model.UpdateSkin(1.0f);
    if (c.box) {
      ASSERT_FALSE(Boxes().boxes.empty()) << c.what;
      EXPECT_EQ(Boxes().boxes.back().caption, "Collada::Load") << c.what;
    } else {
      EXPECT_TRUE(Boxes().boxes.empty()) << c.what;
    }
  }
}

TEST_F(Skeleton, DeepNestingFailsInsteadOfExhaustingTheStack) {
  std::string nodes;
  // Each node opens inside the one before and none is closed, so a reader that recursed once per
  // level without a limit would overflow the stack here. The load has to give up and return false.
  for (int i = 0; i < 100000; ++i) nodes += "<node name=\"n\">\n<matrix/>\n";
  Doc doc;
  doc.tail = "  <library_animations>\n  </library_animations>\n  <library_visual_scenes>\n<node id=\"A\">\n<matrix/>\n" + nodes;
  Collada model;
  EXPECT_FALSE(LoadText(model, doc.Text()));
}
