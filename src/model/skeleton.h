#pragma once
// Skeletons, animation keys and skinning on the processor.
//
// A skeleton (CBoneMgr) is a tree of bones below a root named "RootBone"; the bone list holds the
// document's nodes below its first node in depth-first pre-order, and a bone index is a position
// in that list. Each bone keeps its keys (CPoseMgr), sampled at t = frame / fps seconds with
// translation and scale interpolated linearly and rotation by slerp. Posing combines the local
// matrices down the tree (world = local x parent world, skin = offset x world); skinning sums
// the skin matrices of a vertex's influences, all 16 elements, weights as read (not normalised),
// and transforms the bind position with the division by the fourth component.
//
// The readers (LoadHierarchy, LoadAnimations, LoadVertexWeights) scan the document through the
// model scanner; they fail instead of leaving a bone without keys, a key without its 16 floats,
// or an influence naming a joint, weight or vertex that does not exist.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/model_memory.h"
#include "core/geometry.h"
#include "core/math.h"

class CModelScanner;

// The deepest node nesting the hierarchy reader follows.
inline constexpr int kMaxBoneDepth = 256;

struct CVertexWeight {
  std::int32_t bone = 0;
  float weight = 0.0f;
};

class CBoneMgr;

// One position of the mesh. The hot fields (read and written every skinned frame) come first
// and lie together; no virtual table and no array of its own, so that a vertex costs what it
// holds: its influences are in the model's CSkinStream.
class CVertex {
 public:
  explicit CVertex(const Vector3& bind) : position(bind), bindPosition(bind) {}

  // The algorithm as written: sum of weight x skin matrix over the influences, then the point
  // transform with the division by w. A vertex without influences keeps its bind position.
  void Skin(std::span<const CVertexWeight> influences, const CBoneMgr& skeleton);
  const Vector3& GetPosition() const { return position; }
  const Matrix& GetSkinMatrix() const { return skinMatrix; }
  void ExpandBounds(Vector3& min, Vector3& max) const {
    if (position.x < min.x) min.x = position.x;
    if (position.y < min.y) min.y = position.y;
    if (position.z < min.z) min.z = position.z;
    if (position.x > max.x) max.x = position.x;
    if (position.y > max.y) max.y = position.y;
    if (position.z > max.z) max.z = position.z;
  }

  Vector3 position;
  Vector3 bindPosition;
  Matrix skinMatrix;
};

class CPose {
 public:
  explicit CPose(float time) : time_(time) {}
  virtual ~CPose() = default;
  // Stores the matrix and its decomposition (translation, scale, rotation).
  virtual void SetMatrix(const Matrix& m);
  const Matrix& GetMatrix() const { return matrix_; }
  float GetTime() const { return time_; }
  const Vector3& GetTranslation() const { return translation_; }
  const Vector3& GetScale() const { return scale_; }
  const Quaternion& GetRotation() const { return rotation_; }

 private:
  float time_;
  Matrix matrix_;
  Vector3 translation_;
  Vector3 scale_{1, 1, 1};
  Quaternion rotation_;
};

class CPoseMgr {
 public:
  virtual ~CPoseMgr() = default;
  // The bone's transform at t seconds; false (out untouched) only when there are no keys.
  virtual bool Sample(float t, Matrix& out) const;
  // One key per float of the time source; false when it is missing, empty or shorter than its count.
  virtual bool LoadTimes(CModelScanner& scanner);
  // 16 floats per key from the next source; false when it is missing, too short for the keys or
  // shorter than its count.
  virtual bool LoadMatrices(CModelScanner& scanner);
  void AddKey(float time) { keys_.emplace_back(time); }
  // First key with time >= t, scanning forward; null when none.
  const CPose* FindNextKey(float t) const;
  // First key with time <= t, scanning backward from the last; null when none.
  const CPose* FindPrevKey(float t) const;

  std::size_t KeyCount() const { return keys_.size(); }
  CPose& Key(std::size_t i) { return keys_[i]; }
  const CPose& Key(std::size_t i) const { return keys_[i]; }

 private:
  std::vector<CPose> keys_;
};

class CBone {
 public:
  explicit CBone(std::string name) : name_(std::move(name)) {}
  virtual ~CBone() = default;

  const Matrix& GetSkinMatrix() const { return skin_; }
  const Matrix& GetWorldMatrix() const { return world_; }
  const Matrix& GetLocalMatrix() const { return local_; }
  const Matrix& GetOffsetMatrix() const { return offset_; }
  CPoseMgr& GetPoseMgr() { return poses_; }
  const CPoseMgr& GetPoseMgr() const { return poses_; }
  const std::string& GetName() const { return name_; }
  CBone* GetParent() const { return parent_; }
  CBone* GetChild() const { return child_; }
  CBone* GetSibling() const { return sibling_; }
  void SetSkinMatrix(const Matrix& m) { skin_ = m; }
  void SetWorldMatrix(const Matrix& m) { world_ = m; }
  void SetLocalMatrix(const Matrix& m) { local_ = m; }
  void SetOffsetMatrix(const Matrix& m) { offset_ = m; }
  void SetName(const std::string& name) { name_ = name; }
  void SetParent(CBone* b) { parent_ = b; }
  void SetChild(CBone* b) { child_ = b; }
  void SetSibling(CBone* b) { sibling_ = b; }

 private:
  std::string name_;
  CBone* parent_ = nullptr;
  CBone* child_ = nullptr;
  CBone* sibling_ = nullptr;
  CPoseMgr poses_;
  Matrix skin_;
  Matrix world_;
  Matrix local_;
  Matrix offset_;
};

class CBoneMgr {
 public:
  CBoneMgr();
  CBoneMgr(const CBoneMgr&) = delete;
  CBoneMgr& operator=(const CBoneMgr&) = delete;
  virtual ~CBoneMgr();

  // The node tree of the visual scene (rewinds the file); false when the file ends inside it.
  virtual bool LoadHierarchy(CModelScanner& scanner);
  // One animation element per bone, in bone-list order (rewinds the file).
  virtual bool LoadAnimations(CModelScanner& scanner);
  // Poses every bone at the frame (t = frame x seconds per frame).
  virtual void Update(float frame);
  CBone* GetBone(std::size_t index) const { return bones_[index].get(); }
  CBone* FindBone(const std::string& name) const;
  std::size_t GetBoneCount() const { return bones_.size(); }
  std::int32_t FindBoneIndex(const std::string& name) const;
  const Matrix& GetSkinMatrix(std::size_t index) const { return bones_[index]->GetSkinMatrix(); }
  void SetOffsetMatrix(const std::string& name, const Matrix& m);
  // world = local x parent, skin = offset x world, down the children and along the siblings.
  void UpdateBoneMatrices(CBone* bone, const Matrix& parentWorld);
  // A bone appended to the list below parent (the root when null), after its last child.
  CBone* AddBone(const std::string& name, CBone* parent);
  // The tree as text, one bone a line: name, parent, child and sibling names ("null" for none).
  std::string Describe() const;

  CBone* GetRoot() const { return root_.get(); }
  void SetFrameRate(std::int32_t fps);
  std::int32_t GetFramesPerSecond() const { return fps_; }
  float GetSecondsPerFrame() const { return secondsPerFrame_; }

  // The skin matrices of all bones in list order, contiguous (refreshed by Update).
  const std::vector<Matrix>& SkinMatrices() const { return skinMatrices_; }

 private:
  bool ReadChildren(CModelScanner& scanner, CBone* parent, int depth);
  void CollectSkinMatrices();

  std::vector<std::unique_ptr<CBone>> bones_;
  std::unique_ptr<CBone> root_;
  float secondsPerFrame_ = 1.0f / 24.0f;
  std::int32_t fps_ = 24;
  std::vector<Matrix> skinMatrices_;
};

// ConvertColladaMatrix (16 floats in file order to a row-vector matrix with Y and Z swapped) is
// one of the geometry functions, in core/geometry.h.

// Every vertex's influences in one array, in vertex order, as the fast skinning kernel reads
// them: one allocation for the whole model instead of one per vertex. Vertex i's influences are
// influences_[first_[i], first_[i + 1]) (the last vertex's run ends at the array's end); a vertex
// past the runs has none. The kernel gives bit-identical results to CVertex::Skin.
class CSkinStream {
 public:
  void Clear() {
    first_.clear();
    influences_.clear();
  }
  // Empties the stream and makes room for that many vertices and influences.
  void Reserve(std::size_t vertices, std::size_t influences) {
    ReserveModelArray(first_, vertices);
    ReserveModelArray(influences_, influences);
  }
  // Gives the arrays to the next loads (model/model_memory.h) and empties the stream.
  void Keep() {
    KeepModelArray(first_);
    KeepModelArray(influences_);
  }
  // Appends an influence to the vertex. A vertex's influences are added one after another and
  // the vertices in order (the vertices skipped have none); false, nothing added, for a vertex
  // before the last one given.
  bool Add(std::size_t vertex, std::int32_t bone, float weight) {
    if (vertex + 1 < first_.size()) return false;
    while (first_.size() <= vertex) first_.push_back(static_cast<std::uint32_t>(influences_.size()));
    influences_.push_back({bone, weight});
    return true;
  }
  std::span<const CVertexWeight> Influences(std::size_t vertex) const {
    if (vertex >= first_.size()) return {};
    const std::size_t end = vertex + 1 < first_.size() ? first_[vertex + 1] : influences_.size();
    return {influences_.data() + first_[vertex], end - first_[vertex]};
  }
  // The vertices up to the last one with influences.
  std::size_t VertexCount() const { return first_.size(); }
  std::size_t InfluenceCount() const { return influences_.size(); }

  // Skins every vertex (positions and skin matrices) from the skeleton's current skin matrices;
  // the bone indices must be the skeleton's (the reader checks them).
  void Skin(std::vector<CVertex>& vertices, const CBoneMgr& skeleton) const;
  // Bytes read and written per vertex by Skin, on average.
  double BytesPerVertex(const std::vector<CVertex>& vertices) const;

 private:
  std::vector<std::uint32_t> first_;  // per vertex, the start of its run
  std::vector<CVertexWeight> influences_;
};

// The controller library: inverse bind matrices and every influence of the vertexCount vertices,
// into out (emptied first). False (after the "ボーンのインデックス取得に失敗" box for a joint that
// is no bone) on any fault.
bool LoadVertexWeights(CModelScanner& scanner, std::size_t vertexCount, CBoneMgr& skeleton, CSkinStream& out,
                       std::string& reason);

// The algorithm as written, over every vertex (the reference of CSkinStream::Skin).
void SkinPlain(std::vector<CVertex>& vertices, const CSkinStream& influences, const CBoneMgr& skeleton);
