/*
 * Reads a Collada skeleton with its key frames and vertex weights, poses the bones for a frame and
 * deforms vertices with the result. Loading goes from the bone tree to the keys and the weights,
 * because both of these are matched against the bones already read. Each frame, the keys give
 * local matrices, a walk from the root turns them into world and skin matrices, and these are
 * copied into one array in bone order. Skinning reads that array by bone index, so the pose update
 * has to come first, and the order of the bones is what ties keys, weights and matrices together.
 */
#include "model/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "data/report.h"
#include "data/sjis.h"
#include "model/model_scanner.h"

namespace {

// Shared as the skin matrix of vertices without influences and as the parent world matrix of the
// root.
const Matrix kIdentity;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertices and skinning

void CVertex::Skin(std::span<const CVertexWeight> influences, const CBoneMgr& skeleton) {
  if (influences.empty()) {
    position = bindPosition;
    skinMatrix = kIdentity;
    return;
  }
  // Cleared by hand because the blend must start from zero, whatever a default Matrix holds.
  Matrix sum;
  for (auto& row : sum.m) {
    for (float& e : row) e = 0.0f;
  }
  for (const CVertexWeight& influence : influences) {
    const Matrix& s = skeleton.GetSkinMatrix(static_cast<std::size_t>(influence.bone));
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) sum.m[r][c] += influence.weight * s.m[r][c];
    }
  }
  skinMatrix = sum;
  position = Vec3TransformCoord(bindPosition, sum);
}

// The scalar path, one vertex at a time through CVertex::Skin; CSkinStream::Skin must give the
// same bits.
void SkinPlain(std::vector<CVertex>& vertices, const CSkinStream& influences, const CBoneMgr& skeleton) {
  for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].Skin(influences.Influences(i), skeleton);
}

// The same operations in the same order as CVertex::Skin (so the results are bit-identical),
// over packed influences and the contiguous skin matrices, one matrix row per 4-float vector:
// each lane does exactly the scalar multiply and add of its element.
namespace {
typedef float Float4 __attribute__((vector_size(16)));

// Copied with memcpy, so the source row needs no 16-byte alignment and no pointer cast breaks
// aliasing rules.
inline Float4 LoadRow(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Blends the influences in [begin, end) for one vertex. An empty range means no influences, and
// the vertex then keeps its bind position.
inline void SkinOne(CVertex& v, const Matrix* skins, const CVertexWeight* influences, std::uint32_t begin, std::uint32_t end) {
  if (begin == end) {
    v.position = v.bindPosition;
    v.skinMatrix = kIdentity;
    return;
  }
  Float4 r0 = {0, 0, 0, 0}, r1 = r0, r2 = r0, r3 = r0;
  auto add = [&](const CVertexWeight& influence) {
    const float w = influence.weight;
    // Treats the matrix as 16 consecutive floats, row after row. The bone index is not checked
    // here: it must lie within the skin matrix array, as the indices from LoadVertexWeights do.
    const float* s = &skins[influence.bone].m[0][0];
    r0 += w * LoadRow(s);
    r1 += w * LoadRow(s + 4);
    r2 += w * LoadRow(s + 8);
    r3 += w * LoadRow(s + 12);
  };
  // The common counts unrolled; the sums stay in influence order.
  switch (end - begin) {
    case 4:
      add(influences[begin]), add(influences[begin + 1]), add(influences[begin + 2]), add(influences[begin + 3]);
      break;
    case 3:
      add(influences[begin]), add(influences[begin + 1]), add(influences[begin + 2]);
      break;
    case 2:
      add(influences[begin]), add(influences[begin + 1]);
      break;
    case 1:
      add(influences[begin]);
      break;
    default:
      for (std::uint32_t k = begin; k < end; ++k) add(influences[k]);
  }
  float* m = &v.skinMatrix.m[0][0];
  std::memcpy(m, &r0, 16);
  std::memcpy(m + 4, &r1, 16);
  std::memcpy(m + 8, &r2, 16);
  std::memcpy(m + 12, &r3, 16);
  const Vector3 p = v.bindPosition;
  // Lanes x, y, z, w of p x M: ((x m0 + y m1) + z m2) + m3, the scalar order.
  const Float4 h = p.x * r0 + p.y * r1 + p.z * r2 + r3;
  // Dividing by w also evens out weights that do not sum to 1: with affine matrices and weights
  // 0.5 and 0.25, w is 0.75 and the position is scaled by 1/0.75. A w of zero skips the division.
  if (h[3] == 0.0f) {
    v.position = {h[0], h[1], h[2]};
  } else {
    const float k = 1.0f / h[3];
    v.position = {h[0] * k, h[1] * k, h[2] * k};
  }
}

}  // namespace

// Uses the matrices the last CollectSkinMatrices stored, so the skeleton must be updated to the
// wanted frame beforehand.
void CSkinStream::Skin(std::vector<CVertex>& vertices, const CBoneMgr& skeleton) const {
  const Matrix* skins = skeleton.SkinMatrices().data();
  const CVertexWeight* influences = influences_.data();
  const std::uint32_t* first = first_.data();
  const std::size_t count = vertices.size();
  // Runs and vertices may differ in number; only the indices both have are read from first_.
  const std::size_t runs = first_.size() < count ? first_.size() : count;
  CVertex* out = vertices.data();
  std::size_t i = 0;
  // Every run but the last ends where the next begins; the last at the array's end.
  for (; i + 1 < runs; ++i) SkinOne(out[i], skins, influences, first[i], first[i + 1]);
  if (i < runs) {
    // With starts {0, 2, 5} and 6 influences the runs are [0,2), [2,5) and [5,6). If there are
    // only two vertices, the last one handled still ends at 5, not at the array's end.
    const std::uint32_t end = i + 1 < first_.size() ? first[i + 1] : static_cast<std::uint32_t>(influences_.size());
    SkinOne(out[i], skins, influences, first[i], end);
    ++i;
  }
  // Vertices past the last run have no influences, so the empty range puts them at their bind
  // position.
  for (; i < count; ++i) SkinOne(out[i], skins, influences, 0, 0);
}

// Fixed cost is two positions, a skin matrix and one run start; the influences are averaged over
// the vertices. The early return avoids dividing by zero.
double CSkinStream::BytesPerVertex(const std::vector<CVertex>& vertices) const {
  if (vertices.empty()) return 0.0;
  const double perVertex = sizeof(Vector3) * 2 + sizeof(Matrix) + sizeof(std::uint32_t);
  return perVertex + static_cast<double>(influences_.size() * sizeof(CVertexWeight)) / static_cast<double>(vertices.size());
}

// ---------------------------------------------------------------------------------------------
// Keys

void CPose::SetMatrix(const Matrix& m) {
  // Splits the matrix once at load so that Sample can interpolate the parts. Vectors are rows
  // here: translation sits in row 3, and the length of each axis row is its scale, so a row (0, 2,
  // 0) gives scale 2 and direction (0, 1, 0).
  matrix_ = m;
  translation_ = {m.m[3][0], m.m[3][1], m.m[3][2]};
  const Vector3 r1{m.m[0][0], m.m[0][1], m.m[0][2]};
  const Vector3 r2{m.m[1][0], m.m[1][1], m.m[1][2]};
  const Vector3 r3{m.m[2][0], m.m[2][1], m.m[2][2]};
  scale_ = {Vec3Length(r1), Vec3Length(r2), Vec3Length(r3)};
  const Vector3 n1 = Vec3Normalize(r1), n2 = Vec3Normalize(r2), n3 = Vec3Normalize(r3);
  // The quaternion conversion gets unit rows, since scale left in them would distort the rotation.
  Matrix rotation;
  rotation.m[0][0] = n1.x, rotation.m[0][1] = n1.y, rotation.m[0][2] = n1.z;
  rotation.m[1][0] = n2.x, rotation.m[1][1] = n2.y, rotation.m[1][2] = n2.z;
  rotation.m[2][0] = n3.x, rotation.m[2][1] = n3.y, rotation.m[2][2] = n3.z;
  rotation_ = QuaternionRotationMatrix(rotation);
}

// Takes the first key at or after t in stored order, which is the nearest one only while the times
// ascend. Null means t lies past the last key.
const CPose* CPoseMgr::FindNextKey(float t) const {
  for (const CPose& key : keys_) {
    if (key.GetTime() >= t) return &key;
  }
  return nullptr;
}

// Searches from the back, so among keys of equal time the last is found. Null means t lies before
// the first key.
const CPose* CPoseMgr::FindPrevKey(float t) const {
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it) {
    if (it->GetTime() <= t) return &*it;
  }
  return nullptr;
}

bool CPoseMgr::Sample(float t, Matrix& out) const {
  const CPose* prev = FindPrevKey(t);
  const CPose* next = FindNextKey(t);
  // A bone without keys cannot come from a loaded document (the reader refuses it).
  if (prev == nullptr && next == nullptr) return false;
  // Outside the keyed range the nearest end key is held, without extrapolation.
  if (prev == nullptr) {
    out = next->GetMatrix();
    return true;
  }
  if (next == nullptr) {
    out = prev->GetMatrix();
    return true;
  }
  const float d = next->GetTime() - prev->GetTime();
  // Happens when t hits a key exactly, as both searches then return a key of that time; dividing
  // by d would fail.
  if (d == 0.0f) {
    out = prev->GetMatrix();
    return true;
  }
  // Keys at 1.0 and 1.5 with t = 1.25 give f = 0.5.
  const float f = (t - prev->GetTime()) / d;
  const Vector3 translation = Vec3Lerp(prev->GetTranslation(), next->GetTranslation(), f);
  const Vector3 scale = Vec3Lerp(prev->GetScale(), next->GetScale(), f);
  const Quaternion rotation = QuaternionSlerp(prev->GetRotation(), next->GetRotation(), f);
  // Scale applies first, then rotation. The translation is written into row 3 afterwards, so
  // neither affects it.
  out = MatrixScaling(scale.x, scale.y, scale.z) * MatrixRotationQuaternion(rotation);
  out.m[3][0] = translation.x;
  out.m[3][1] = translation.y;
  out.m[3][2] = translation.z;
  return true;
}

// Replaces the keys with one per time, still without matrices; LoadMatrices must follow to fill
// them. A short array or one without times fails.
bool CPoseMgr::LoadTimes(CModelScanner& scanner) {
  if (!scanner.SeekLine("<source")) return false;
  scanner.ReadLine();
  std::vector<float>& times = ModelScratch().moreFloats;
  scanner.ContentFloats(times);
  std::string shortfall;
  if (!HoldsDeclaredCount(scanner, times.size(), "a key time array", shortfall)) return false;
  keys_.clear();
  keys_.reserve(times.size());
  for (float t : times) AddKey(t);
  return !keys_.empty();
}

bool CPoseMgr::LoadMatrices(CModelScanner& scanner) {
  if (!scanner.SeekLine("<source")) return false;
  scanner.ReadLine();
  CModelScratch& scratch = ModelScratch();
  std::vector<float>& floats = scratch.floats;
  scanner.ContentFloats(floats);
  std::string shortfall;
  if (!HoldsDeclaredCount(scanner, floats.size(), "a key matrix array", shortfall)) return false;
  // Each key needs 16 floats, and the division drops an incomplete matrix: 47 floats hold only 2.
  // Surplus matrices are ignored.
  if (floats.size() / 16 < keys_.size()) return false;
  for (std::size_t k = 0; k < keys_.size(); ++k) keys_[k].SetMatrix(ConvertColladaMatrix(&floats[16 * k]));
  return true;
}

// ---------------------------------------------------------------------------------------------
// The skeleton

CBoneMgr::CBoneMgr() : root_(std::make_unique<CBone>("RootBone")) {}

CBoneMgr::~CBoneMgr() = default;

// Stores the reciprocal so Update can turn frames into seconds by a product: at 30 fps, frame 15
// is 0.5 s.
void CBoneMgr::SetFrameRate(std::int32_t fps) {
  fps_ = fps;
  secondsPerFrame_ = 1.0f / static_cast<float>(fps);
}

// A null parent hangs the bone under the root. The list owns each bone through its own pointer, so
// the returned address survives later growth of the list.
CBone* CBoneMgr::AddBone(const std::string& name, CBone* parent) {
  if (parent == nullptr) parent = root_.get();
  bones_.push_back(std::make_unique<CBone>(name));
  CBone* bone = bones_.back().get();
  bone->SetParent(parent);
  if (parent->GetChild() == nullptr) {
    parent->SetChild(bone);
  } else {
    // Joins at the end of the sibling chain, keeping siblings in the order they were added.
    CBone* last = parent->GetChild();
    while (last->GetSibling() != nullptr) last = last->GetSibling();
    last->SetSibling(bone);
  }
  // Keeps one skin matrix slot per bone, under the same index.
  skinMatrices_.resize(bones_.size());
  return bone;
}

// The first node becomes no bone: its children hang directly under a new root. The old bones are
// destroyed, so pointers to them and their keys and offset matrices are gone, and animations and
// weights have to be loaded again.
bool CBoneMgr::LoadHierarchy(CModelScanner& scanner) {
  scanner.Rewind();
  if (!scanner.SeekLine("<library_visual_scenes>")) return false;
  if (!scanner.SeekLine("<node")) return false;
  scanner.ReadLine();  // the first node's transform: not used
  bones_.clear();
  root_ = std::make_unique<CBone>("RootBone");
  const bool ok = ReadChildren(scanner, root_.get(), 1);
  skinMatrices_.assign(bones_.size(), Matrix{});
  return ok;
}

// Reads nodes depth first, so bones_ ends up in document order with each parent before its
// children. The links between bones are set along the way.
bool CBoneMgr::ReadChildren(CModelScanner& scanner, CBone* parent, int depth) {
  CBone* previous = nullptr;
  // Only a node's end ends its children: the end of the file inside a node is a cut tree, which
  // would lose the bones after the cut.
  while (!scanner.IsEof()) {
    scanner.ReadLine();
    scanner.TrimLeadingSpaces();
    if (scanner.LineContains("</node")) return true;
    if (!scanner.LineContains("<node")) continue;
    // Top bones have depth 1, so kMaxBoneDepth levels are accepted and one more is refused. This
    // bounds the recursion here and in UpdateBoneMatrices.
    if (depth > kMaxBoneDepth) return false;
    bones_.push_back(std::make_unique<CBone>(scanner.GetQuoted("name")));
    CBone* bone = bones_.back().get();
    bone->SetParent(parent);
    if (previous == nullptr) {
      parent->SetChild(bone);
    } else {
      previous->SetSibling(bone);
    }
    scanner.ReadLine();  // the node's transform: not used
    // Consumes everything up to this node's own end tag, so the next node found in this loop is a
    // sibling.
    if (!ReadChildren(scanner, bone, depth + 1)) return false;
    previous = bone;
  }
  return false;
}

// Animations are matched by position, not by name: the first belongs to bones_[0], the next to
// bones_[1]. One missing animation fails the load.
bool CBoneMgr::LoadAnimations(CModelScanner& scanner) {
  scanner.Rewind();
  if (!scanner.SeekLine("<library_animations>")) return false;
  for (const auto& bone : bones_) {
    if (!scanner.SeekLine("<animation")) return false;
    if (!bone->GetPoseMgr().LoadTimes(scanner)) return false;
    if (!bone->GetPoseMgr().LoadMatrices(scanner)) return false;
  }
  return true;
}

void CBoneMgr::Update(float frame) {
  const float t = frame * secondsPerFrame_;
  for (const auto& bone : bones_) {
    Matrix m;
    // A bone without keys keeps its former local matrix.
    if (bone->GetPoseMgr().Sample(t, m)) bone->SetLocalMatrix(m);
  }
  UpdateBoneMatrices(root_.get(), kIdentity);
  CollectSkinMatrices();
}

void CBoneMgr::UpdateBoneMatrices(CBone* bone, const Matrix& parentWorld) {
  // Siblings in a loop, children by recursion: the depth is the tree's, bounded by the reader.
  for (CBone* b = bone; b != nullptr; b = b->GetSibling()) {
    // With row vectors the bone's own transform comes first, then the parent's.
    const Matrix world = b->GetLocalMatrix() * parentWorld;
    b->SetWorldMatrix(world);
    // The offset matrix takes a bind-pose point into the bone's space, and the world matrix
    // carries it to the current pose.
    b->SetSkinMatrix(b->GetOffsetMatrix() * world);
    UpdateBoneMatrices(b->GetChild(), world);
  }
}

// Must run after UpdateBoneMatrices, from which it copies. The packed array lets CSkinStream::Skin
// index matrices directly instead of following bone pointers.
void CBoneMgr::CollectSkinMatrices() {
  skinMatrices_.resize(bones_.size());
  for (std::size_t i = 0; i < bones_.size(); ++i) skinMatrices_[i] = bones_[i]->GetSkinMatrix();
}

// Linear search; of bones with the same name the first wins, as in FindBoneIndex.
CBone* CBoneMgr::FindBone(const std::string& name) const {
  for (const auto& bone : bones_) {
    if (bone->GetName() == name) return bone.get();
  }
  return nullptr;
}

std::int32_t CBoneMgr::FindBoneIndex(const std::string& name) const {
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i]->GetName() == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// A name without a bone is passed over here; LoadVertexWeights refuses such a joint only when a
// pair uses it.
void CBoneMgr::SetOffsetMatrix(const std::string& name, const Matrix& m) {
  if (CBone* bone = FindBone(name)) bone->SetOffsetMatrix(m);
}

// The root gets no line of its own and shows up only as a parent.
std::string CBoneMgr::Describe() const {
  auto name = [](const CBone* b) { return b != nullptr ? b->GetName() : std::string("null"); };
  std::string out;
  for (const auto& bone : bones_) {
    out += bone->GetName() + " parent=" + name(bone->GetParent()) + " child=" + name(bone->GetChild()) +
           " sibling=" + name(bone->GetSibling()) + "\n";
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The controller library

bool LoadVertexWeights(CModelScanner& scanner, std::size_t vertexCount, CBoneMgr& skeleton, CSkinStream& out,
                       std::string& reason) {
  // The sections are read in file order: joint names, inverse bind matrices, weights, counts,
  // pairs. A failure sets reason and may leave offset matrices already changed and out partly
  // filled, so the caller must discard the result.
  out.Clear();
  if (!scanner.SeekLine("<controller") || !scanner.SeekLine("<source")) {
    reason = "the controller has no joint source";
    return false;
  }
  scanner.ReadLine();
  const std::vector<std::string> joints = scanner.ContentWords();
  if (!HoldsDeclaredCount(scanner, joints.size(), "the joint name array", reason)) return false;

  if (!scanner.SeekLine("<source")) {
    reason = "the controller has no inverse bind matrices";
    return false;
  }
  scanner.ReadLine();
  CModelScratch& scratch = ModelScratch();
  std::vector<float>& floats = scratch.floats;
  scanner.ContentFloats(floats);
  if (!HoldsDeclaredCount(scanner, floats.size(), "the inverse bind matrix array", reason)) return false;
  // Stops at the last complete matrix, so joints beyond it keep the offset they had.
  for (std::size_t k = 0; k < joints.size() && 16 * (k + 1) <= floats.size(); ++k) {
    skeleton.SetOffsetMatrix(joints[k], ConvertColladaMatrix(&floats[16 * k]));
  }

  if (!scanner.SeekLine("<source")) {
    reason = "the controller has no weight source";
    return false;
  }
  scanner.ReadLine();
  std::vector<float>& weights = scratch.moreFloats;
  scanner.ContentFloats(weights);
  if (!HoldsDeclaredCount(scanner, weights.size(), "the weight array", reason)) return false;

  // The vertex count of <vertex_weights>, when the line is there before <vcount>.
  std::size_t declaredVertices = 0;
  bool vertexCounted = false;
  const std::size_t beforeWeights = scanner.Tell();
  if (scanner.SeekLine("<vertex_weights")) {
    vertexCounted = scanner.TagCount(declaredVertices);
  } else {
    // The line is optional: without it the search for <vcount> resumes from the remembered place
    // and no vertex count is checked.
    scanner.Seek(beforeWeights);
  }
  if (!scanner.SeekLine("<vcount>")) {
    reason = "the controller has no <vcount> line";
    return false;
  }
  std::vector<std::int32_t>& counts = scratch.ints;
  scanner.ContentInts(counts);
  if (vertexCounted && counts.size() < declaredVertices) {
    reason = "the <vcount> holds " + std::to_string(counts.size()) + " of the " + std::to_string(declaredVertices) +
             " vertices its <vertex_weights> declares";
    return false;
  }
  // The pairs are taken from the line directly after <vcount>.
  scanner.ReadLine();
  std::vector<std::int32_t>& pairs = scratch.moreInts;
  scanner.ContentInts(pairs);
  std::size_t declaredPairs = 0;
  // Negative counts add nothing, matching the loop below, which skips them like zeros.
  for (const std::int32_t n : counts) declaredPairs += n > 0 ? static_cast<std::size_t>(n) : 0;
  // A pair is two integers, so 7 integers hold 3 pairs and the odd one is ignored.
  if (pairs.size() / 2 < declaredPairs) {
    reason = "the <v> holds " + std::to_string(pairs.size() / 2) + " of the " + std::to_string(declaredPairs) +
             " joint and weight pairs its <vcount> declares";
    return false;
  }

  // The pairs come in vertex order and go straight into the one array, bounded by the pairs the
  // line holds.
  out.Reserve(std::min(counts.size(), vertexCount), pairs.size() / 2);
  // Differs from the -1 of FindBoneIndex, so "not looked up yet" and "no such bone" stay apart.
  constexpr std::int32_t kUnknown = -2;
  std::vector<std::int32_t> jointBones(joints.size(), kUnknown);
  // Sizes and data in locals: the appends below store through pointers the compiler cannot tell
  // from these vectors' own, and would make it load every size again for every pair.
  const std::int32_t* const pair = pairs.data();
  const std::size_t pairCount = pairs.size() / 2;
  const std::int32_t* const count = counts.data();
  const std::size_t countCount = counts.size();
  const float* const weight = weights.data();
  const std::size_t weightCount = weights.size();
  const std::size_t jointCount = joints.size();
  std::int32_t* const bones = jointBones.data();
  std::size_t vertex = 0;
  std::int64_t remaining = countCount == 0 ? 0 : count[0];
  for (std::size_t i = 0; i < pairCount; ++i) {
    // Moves on once a vertex has its pairs, passing vertices with none. With counts {2, 0, 1},
    // pairs 0 and 1 go to vertex 0 and pair 2 to vertex 2.
    while (vertex < countCount && remaining <= 0) {
      ++vertex;
      if (vertex < countCount) remaining = count[vertex];
    }
    if (vertex >= countCount) break;  // pairs after the last vertex
    const std::int32_t joint = pair[2 * i];
    const std::int32_t w = pair[2 * i + 1];
    if (joint < 0 || static_cast<std::size_t>(joint) >= jointCount) {
      reason = "joint index " + std::to_string(joint) + " has no joint name";
      return false;
    }
    // Each joint's bone is looked up once, at its first pair.
    std::int32_t& bone = bones[static_cast<std::size_t>(joint)];
    if (bone == kUnknown) bone = skeleton.FindBoneIndex(joints[static_cast<std::size_t>(joint)]);
    if (bone < 0) {
      ShowInfo(Utf8ToSjis("ボーンのインデックス取得に失敗"), "Collada loadVertexWeights()");
      reason = "joint " + SjisToUtf8(joints[static_cast<std::size_t>(joint)]) + " is no bone";
      return false;
    }
    if (w < 0 || static_cast<std::size_t>(w) >= weightCount) {
      reason = "weight index " + std::to_string(w) + " past the weight array";
      return false;
    }
    // Tested per pair, so surplus counts of zero do no harm; only a real influence past the
    // positions fails.
    if (vertex >= vertexCount) {
      reason = "influences for vertex " + std::to_string(vertex) + " past the position array";
      return false;
    }
    // The vertex number never falls from one call to the next, so the influences of a vertex
    // arrive together.
    out.Add(vertex, bone, weight[static_cast<std::size_t>(w)]);
    --remaining;
  }
  return true;
}
