#pragma once
// Triangle collision meshes: the faces and the distinct edges of a model, in model space, built
// once by the model table and read-only afterwards. Box and mesh colliders hand their probes to
// it with the owner's world matrix in the probe; queries bring the probe into model space with
// the inverse of that matrix and the answers back with the matrix.
//
// Faces are one-sided: a sphere behind a face plane or a segment running along the normal never
// hits it. Queries visit faces and edges in insertion order (a pushed sphere is tested against
// later faces at its moved centre), and the index below only skips items that cannot answer,
// so results are those of a scan of every item. A degenerate face (no unit normal: zero area,
// or corners that are not finite) has no surface and never answers a query.

#include <cstdint>
#include <vector>

#include "collision/probe.h"
#include "collision/point_index.h"
#include "collision/spatial_grid.h"
#include "model/collision_mesh_builder.h"

// Linear runs the plain scans (every face and edge, pairwise duplicate search); Indexed gives
// the same results through hashing and a uniform grid.
enum class CollisionSearch { Indexed, Linear };

// The edges of a mesh: every distinct triangle edge once.
class CollisionLine {
 public:
  struct CSegment {
    Vector3 start;
    Vector3 vector;  // end - start
  };

  explicit CollisionLine(CollisionSearch search = CollisionSearch::Indexed) : search_(search) {}
  virtual ~CollisionLine() = default;

  // Skipped when a stored segment has this start and vector, or the start start + vector (as
  // computed in float) and the vector -vector: the same edge seen from the neighbouring
  // triangle. Float == throughout (so -0 equals +0 and a NaN equals nothing).
  virtual void AddSegment(const Vector3& start, const Vector3& vector);
  // Pushes the sphere (centre, probe.radius), model space, out of every edge whose interior
  // passes closer than the radius, in order; sets probe.hit. Records no contact normals.
  virtual bool EdgeQuery(CShapeInfo& probe, Vector3& centre) const;

  const std::vector<CSegment>& Segments() const { return segments_; }
  // Builds the query index now rather than at the first query.
  void BuildIndex() const;

 private:
  friend class CollisionMesh;
  using PointIndex = collision_detail::PointIndex;
  // AddSegment with the start's number; the caller may know the number of the point the
  // segment ends at (endPoint, endId), which saves a search when start + vector rounds to it.
  void Add(const Vector3& start, const Vector3& vector, std::uint32_t startId, const Vector3& endPoint,
           std::uint32_t endId);
  // Whether a stored segment starts at the numbered point and has this vector.
  bool StoredFrom(std::uint32_t id, const Vector3& vector) const;

  CollisionSearch search_;
  std::vector<CSegment> segments_;
  // The duplicate searches (indexed): segments by the number of their start.
  PointIndex points_;                     // segment starts; a mesh numbers all its corners here
  std::vector<std::uint32_t> newestFrom_;  // per point: the newest segment starting there
  std::vector<std::uint32_t> olderFrom_;   // per segment: the one stored before it from the same start
  mutable collision_detail::SpatialGrid grid_;
  mutable std::vector<std::uint32_t> candidates_;
};

class CollisionMesh : public ICollisionMeshBuilder {
 public:
  struct CFace {
    Vector3 a, b, c;
    Vector3 n;  // unit((b - a) x (c - b))
  };

  explicit CollisionMesh(CollisionSearch search = CollisionSearch::Indexed) : search_(search), line_(search) {}
  ~CollisionMesh() override = default;

  // Appends the face and its edges (a, b - a), (b, c - b), (c, a - c), unless a face with
  // exactly these corners in this order is stored already.
  void AddFace(const Vector3& a, const Vector3& b, const Vector3& c) override;
  void Reserve(std::size_t faces) override;
  // Pushes the probe sphere out of faces, then edges; contact normals and points (world) for
  // each face that pushed; on a hit probe.position is the corrected centre.
  virtual bool SphereQuery(CShapeInfo& probe) const;
  // Cuts the probe segment at the nearest face it crosses against the normal: probe.axis
  // shortened, probe.hitNormal the world normal of the face that made that cut; position
  // unchanged. Without a cut the probe is left as it was.
  virtual bool SegmentQuery(CShapeInfo& probe) const;
  // SphereQuery for the sphere at position (world, in/out) instead of probe.position; faces
  // record contact normals only.
  virtual bool SphereQueryAt(CShapeInfo& probe, Vector3& position) const;
  // Tests the capsule's two end spheres: the first point, then the (possibly moved) first point
  // plus the axis.
  virtual bool CapsuleQuery(CShapeInfo& probe) const;

  const std::vector<CFace>& Faces() const { return faces_; }
  const CollisionLine& Line() const { return line_; }
  // Builds the query index now rather than at the first query.
  void BuildIndex() const;

 private:
  bool Find(const Vector3& a, const Vector3& b, const Vector3& c) const;
  // The corner's number in line_'s points; neighbouring faces share corners, so the last
  // face's are tried first.
  std::uint32_t CornerId(const Vector3& p);
  // Faces then edges against the sphere (centre, probe.radius) in model space.
  bool SpherePass(CShapeInfo& probe, Vector3& centre, const Matrix& world, const Matrix& normalMatrix,
                  bool points) const;

  CollisionSearch search_;
  std::vector<CFace> faces_;
  CollisionLine line_;
  // The duplicate search (indexed): faces by the numbers of their corners in line_'s points.
  struct FaceLink {
    std::uint32_t b, c;   // the numbers of corners b and c
    std::uint32_t older;  // the face stored before it with the same corner a
  };
  std::vector<std::uint32_t> newestAt_;  // per point: the newest face whose corner a it is
  std::vector<FaceLink> faceLinks_;
  Vector3 lastCorner_[3] = {};
  std::uint32_t lastId_[3] = {collision_detail::PointIndex::kNone, collision_detail::PointIndex::kNone,
                              collision_detail::PointIndex::kNone};
  std::vector<std::uint32_t> edgeEnd_;    // per face: the edge count after its edges (indexed search)
  mutable collision_detail::SpatialGrid grid_;  // faces, each with the edges it brought
  mutable std::vector<std::uint32_t> candidates_;
  mutable std::vector<std::uint32_t> edgeCandidates_;
  mutable std::vector<std::uint32_t> faceScratch_;
};

// Makes the model table build CollisionMesh objects for "mesh" and "box" models (given to its
// load by Game::Init).
class CCollisionMeshFactory : public ICollisionMeshFactory {
 public:
  std::unique_ptr<ICollisionMeshBuilder> NewMesh() const override { return std::make_unique<CollisionMesh>(); }
};
