#pragma once
// A uniform grid over the boxes of a mesh's faces or edges, used only to skip items that cannot
// possibly answer a query. It never decides a hit: callers run the exact test on every candidate
// in insertion order, so a result is the same as a scan of every item. Candidates are therefore
// a superset: boxes are grown by a margin far above the rounding of the exact tests, and items
// whose box cannot be trusted (not finite, too large) are candidates of every query.

#include <cstdint>
#include <vector>

namespace collision_detail {

// Relative size of the margin added to item boxes (to their coordinates' magnitude) and to
// query boxes; both are far above the few units of rounding of the exact tests.
constexpr double kRelativeMargin = 1e-4;
constexpr double kQueryMargin = 1e-5;

class SpatialGrid {
 public:
  // The boxes of items 0..count-1, to be filled before Build: lo xyz, hi xyz per item, floats
  // that hold everything the item's exact tests can reach. An item whose box runs from -inf to
  // +inf is a candidate of every query; one with an empty box (lo above hi) of none.
  float* StartBuild(std::size_t count);
  void Build();
  void Clear();
  bool Built() const { return built_; }

  // Candidates whose box meets [lo, hi], ascending, into out. False when the box covers so much
  // of the grid that scanning every item is cheaper (out is then left empty).
  bool GatherBox(const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) const;
  // Candidates within thickness of the segment from s to s + d, ascending. False as above, and
  // for a segment that is not finite.
  bool GatherSegment(const double s[3], const double d[3], double thickness, std::vector<std::uint32_t>& out) const;

  // False only when the item cannot meet the box [lo, hi] (float, for the per-item check
  // before an exact test).
  bool MayMeet(std::uint32_t item, const float lo[3], const float hi[3]) const {
    const float* b = &itemBoxes_[static_cast<std::size_t>(item) * 6];
    return !(hi[0] < b[0] || lo[0] > b[3] || hi[1] < b[1] || lo[1] > b[4] || hi[2] < b[2] || lo[2] > b[5]);
  }

  int Dim(int axis) const { return dims_[axis]; }

 private:
  void CellRange(const double lo[3], const double hi[3], int from[3], int to[3]) const;
  bool Overlaps(const double lo[3], const double hi[3]) const;
  void CollectCells(const int from[3], const int to[3], std::vector<std::uint32_t>& out) const;
  struct Segment {
    double s[3], d[3], inverse[3], thickness;
  };
  bool SegmentMeets(std::uint32_t item, const Segment& segment) const;
  // Numbers met lately (cells along a walk, items of neighbouring cells), by their low bits: a
  // cheap filter for most repeats. Finish removes the rest.
  template <std::size_t N>
  struct Recent {
    std::uint32_t seen[N];
    Recent() {
      for (std::uint32_t& s : seen) s = 0xFFFFFFFFu;
    }
    bool Seen(std::uint32_t n) {
      std::uint32_t& slot = seen[n % N];
      if (slot == n) return true;
      slot = n;
      return false;
    }
  };
  using RecentCells = Recent<64>;
  using RecentItems = Recent<256>;
  // The cells from..to not seen lately, onto walkCells_.
  void AddCells(const int from[3], const int to[3], RecentCells& recent) const;
  // The items of walkCells_ whose boxes the segment meets, repeats included.
  void CollectAlong(const Segment& segment, std::vector<std::uint32_t>& out) const;
  void Walk(const double s[3], const double d[3], double t0, double t1, double thickness,
            std::vector<std::uint32_t>& out) const;
  void Finish(std::vector<std::uint32_t>& out) const;

  bool built_ = false;
  std::size_t itemCount_ = 0;
  bool hasCells_ = false;
  double origin_[3] = {0, 0, 0};
  double bound_[3] = {0, 0, 0};
  double cell_ = 1.0;
  double inverseCell_ = 1.0;  // cells are found by multiplying: the same rounding for items and queries
  int dims_[3] = {1, 1, 1};
  std::vector<std::uint32_t> cellStart_;
  std::vector<std::uint32_t> entries_;
  std::vector<std::uint32_t> always_;
  std::vector<float> itemBoxes_;  // lo xyz, hi xyz per item
  mutable std::vector<std::uint64_t> bits_;
  mutable std::vector<std::uint32_t> walkCells_;  // scratch of the segment walks
  mutable std::vector<std::uint32_t> walkItems_;
};

}  // namespace collision_detail
