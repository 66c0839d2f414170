#pragma once
// The world's index of where its objects' colliders can answer, so that a probe is offered only
// to the colliders that may answer it, in list order, with the result of offering it to every
// object of the list: the same hits in the same order, the same contacts and the same corrected
// probe, bit for bit.
//
// Each entry holds its collider's reach (ColliderReach, collision/collider.h): a world box that
// a probe, grown by its radius, must meet for the collider to answer or to change it at all. The
// boxes are padded by kRelativePad times their largest coordinate, and each query by the same
// times its own: ten times the rounding that the colliders' tests promise, so rounding can never
// make a collider answer a probe that the index passed over. Boxes that are not finite, and
// colliders whose rounding cannot be bounded, are candidates of every probe.
//
// Probes change as they go: a sphere is pushed out by one collider and then tested by the next
// at its new centre, a segment is cut short. The walk therefore never trusts what it gathered
// for the probe as it was: whenever a collider moved, grew or cut the probe, the candidates after
// that collider are gathered afresh for the probe as it now stands. Every collider is asked with
// the probe exactly as the full scan would ask it, and every collider the full scan would find
// answering is a candidate at that moment.
//
// Box and mesh colliders also write the probe's matrix (their owner's world matrix) whether they
// answer or not; the walk ends by writing the matrix that the last of them in list order would
// have left there.
//
// Entries follow the objects: the object's posture and SetModel mark its entry stale, and every
// walk first takes the fresh reach of the stale entries, so the index is true at every probe
// even while the characters of one frame move one after another. Objects enter in list order
// (AddObject appends) and keep that order key.
//
// The boxes live in a uniform grid over the objects' centres, built when there are enough
// entries and built again when their number or spread has changed much; boxes that span many
// cells, and every box while the index is small, are checked one by one instead.

#include <cstdint>
#include <cstring>
#include <vector>

#include "collision/probe.h"

class IObject;

// Linear offers every probe to every object of the list (the plain scan); Indexed offers it only
// to the index's candidates, with the same results.
enum class WorldSearch { Indexed, Linear };

// The three probes: a sphere (position, radius), a capsule (position, position + axis, radius)
// and a segment (position, position + axis; the radius is not read).
enum class ProbeKind { Sphere, Capsule, Segment };

class CWorldIndex {
 public:
  // Relative size of the pads on entries and queries.
  static constexpr double kRelativePad = 1e-4;

  CWorldIndex() = default;
  CWorldIndex(const CWorldIndex&) = delete;
  CWorldIndex& operator=(const CWorldIndex&) = delete;

  // The object becomes the newest entry (last in list order), stale.
  void Insert(IObject& object);
  void Remove(IObject& object);
  // The object's posture or collider changed.
  void MarkStale(std::uint32_t slot);

  // Offers the probe, in list order, to every entry that may answer it and that accepts takes:
  // ask(object) asks the object's collider. accepts must not depend on the probe; neither may
  // add, remove or move objects.
  template <class Accepts, class Ask>
  void Walk(ProbeKind kind, CShapeInfo& probe, Accepts&& accepts, Ask&& ask);

  std::size_t Size() const { return entries_.size() - free_.size(); }
  // Whether the boxes are in a grid now (false while they are checked one by one).
  bool HasGrid() const { return gridOn_; }

 private:
  enum class Place : std::uint8_t { None, Cells, Large, Everywhere };
  struct Entry {
    IObject* object = nullptr;
    std::uint64_t order = 0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the padded box
    double gain[3] = {1, 1, 1};
    int cellLo[3] = {0, 0, 0}, cellHi[3] = {0, 0, 0};
    std::uint32_t stamp = 0;
    Place place = Place::None;
    bool boxed = false;  // a finite box: in the cells or the large list
    bool stale = false;
    bool outside = false;  // centre outside the grid's frame
    bool matrixForBodies = false;
    bool matrixForSegments = false;
  };
  // What of a probe decides where it can reach.
  struct Extent {
    float v[7];
    explicit Extent(const CShapeInfo& probe)
        : v{probe.position.x, probe.position.y, probe.position.z, probe.axis.x, probe.axis.y, probe.axis.z,
            probe.radius} {}
    bool operator==(const Extent& other) const { return std::memcmp(v, other.v, sizeof v) == 0; }
  };

  void Refresh();
  void Update(std::uint32_t slot);
  // Puts the entry in the cells, the large list, the everywhere list or nowhere, by its box.
  void Put(std::uint32_t slot, Place target);
  void Unplace(std::uint32_t slot);
  void SetMatrixFlags(std::uint32_t slot, bool bodies, bool segments);
  bool NeedsRebuild() const;
  void Rebuild();
  int CellOf(double x, int axis) const;
  // The candidates of the probe as it stands whose order is after `after`, sorted by order.
  void Gather(ProbeKind kind, const CShapeInfo& probe, std::uint64_t after, std::vector<std::uint32_t>& out);
  static bool Meets(ProbeKind kind, const Entry& e, const double s[3], const double t[3], const double lo[3],
                    const double hi[3], double radius, double pad);
  static bool SetsMatrix(const Entry& e, ProbeKind kind) {
    return kind == ProbeKind::Segment ? e.matrixForSegments : e.matrixForBodies;
  }
  // The matrix the last matrix-writing collider in list order leaves, when the walk did not ask it.
  template <class Accepts>
  void SettleMatrix(ProbeKind kind, CShapeInfo& probe, const IObject* lastAsked, Accepts& accepts) const;
  static Matrix WorldMatrixOf(const IObject& object);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> stale_;
  std::vector<std::uint32_t> large_;
  std::vector<std::uint32_t> everywhere_;
  std::vector<std::uint32_t> setters_;  // entries whose colliders write the matrix, by order
  std::uint64_t nextOrder_ = 0;
  std::uint32_t stamp_ = 0;
  std::size_t boxed_ = 0;
  std::size_t outside_ = 0;
  double maxGain_ = 1.0;  // over the boxed entries since the last build

  // The grid: dims_ cells of size cell_ from origin_, over the centres at the last build.
  bool gridOn_ = false;
  double origin_[3] = {0, 0, 0};
  double inverseCell_ = 1.0;
  int dims_[3] = {1, 1, 1};
  std::vector<std::vector<std::uint32_t>> cells_;
  std::size_t builtBoxed_ = 0;
  std::size_t builtLarge_ = 0;
  std::size_t builtOutside_ = 0;

  std::vector<std::uint32_t> walk_;  // the candidates of the walk (walks do not nest)
  std::vector<std::uint32_t> scratch_;
};

template <class Accepts, class Ask>
void CWorldIndex::Walk(ProbeKind kind, CShapeInfo& probe, Accepts&& accepts, Ask&& ask) {
  Refresh();
  Gather(kind, probe, 0, walk_);
  const IObject* lastSetter = nullptr;
  for (std::size_t k = 0; k < walk_.size(); ++k) {
    const Entry& entry = entries_[walk_[k]];
    IObject& object = *entry.object;
    if (!accepts(object)) continue;
    const Extent before(probe);
    ask(object);
    if (SetsMatrix(entry, kind)) lastSetter = &object;
    if (!(Extent(probe) == before)) {
      // Pushed or cut: what the probe may meet from here on is gathered for it as it now is.
      const std::uint64_t order = entry.order;
      Gather(kind, probe, order, walk_);
      k = static_cast<std::size_t>(-1);
    }
  }
  SettleMatrix(kind, probe, lastSetter, accepts);
}

template <class Accepts>
void CWorldIndex::SettleMatrix(ProbeKind kind, CShapeInfo& probe, const IObject* lastAsked, Accepts& accepts) const {
  for (std::size_t i = setters_.size(); i-- > 0;) {
    const Entry& entry = entries_[setters_[i]];
    if (!SetsMatrix(entry, kind) || !accepts(*entry.object)) continue;
    if (entry.object != lastAsked) probe.matrix = WorldMatrixOf(*entry.object);
    return;
  }
}
