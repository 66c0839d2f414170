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

#include "collision/collision.h"
#include "collision/exact_key_index.h"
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
  // The two searches a new segment needs: itself, and the same edge seen from the other end.
  struct Pending {
    Vector3 end, back;
    std::uint32_t same, reverse;  // hashes
    bool hasSame, hasReverse;     // false for a key with a NaN, which equals nothing
  };
  // Computes the hashes and starts loading their slots; AddPending then decides.
  void Prepare(const Vector3& start, const Vector3& vector, Pending& pending) const;
  void AddPending(const Vector3& start, const Vector3& vector, const Pending& pending);
  bool Stored(std::uint32_t hash, const Vector3& start, const Vector3& vector) const;

  CollisionSearch search_;
  std::vector<CSegment> segments_;
  collision_detail::ExactKeyIndex keys_;  // segments_ by (start, vector), for AddSegment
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
  // Pushes the probe sphere out of faces, then edges; contact normals and points (world) for
  // each face that pushed; on a hit probe.position is the corrected centre.
  virtual bool SphereQuery(CShapeInfo& probe) const;
  // Cuts the probe segment at the nearest face it crosses against the normal: probe.axis
  // shortened, probe.hitNormal the world normal of the last face crossed; position unchanged.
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
  // Faces then edges against the sphere (centre, probe.radius) in model space.
  bool SpherePass(CShapeInfo& probe, Vector3& centre, const Matrix& world, const Matrix& normalMatrix,
                  bool points) const;

  CollisionSearch search_;
  std::vector<CFace> faces_;
  CollisionLine line_;
  collision_detail::ExactKeyIndex keys_;  // faces_ by corners, for AddFace
  std::vector<std::uint32_t> edgeEnd_;    // per face: the edge count after its edges (indexed search)
  mutable collision_detail::SpatialGrid grid_;  // faces, each with the edges it brought
  mutable std::vector<std::uint32_t> candidates_;
  mutable std::vector<std::uint32_t> edgeCandidates_;
  mutable std::vector<std::uint32_t> faceScratch_;
};

// Makes the model loader build CollisionMesh objects for "mesh" and "box" models (Game::Init,
// before the model table loads).
void InstallCollisionMeshFactory();
