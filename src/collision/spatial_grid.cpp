#include "collision/spatial_grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace collision_detail {

namespace {

constexpr std::size_t kMaxCells = std::size_t{1} << 22;
constexpr int kMaxDim = 4096;
// An item spanning more cells than this is tested by every query instead of filling the grid.
constexpr long long kMaxCellsPerItem = 4096;

long long CellsFor(const double extent[3], double h, int dims[3]) {
  long long total = 1;
  for (int i = 0; i < 3; ++i) {
    const double n = extent[i] > 0 ? std::ceil(extent[i] / h) : 1.0;
    dims[i] = static_cast<int>(std::clamp(n, 1.0, static_cast<double>(kMaxDim)));
    total *= dims[i];
  }
  return total;
}

bool Finite(const float box[6]) {
  bool finite = true;
  for (int i = 0; i < 6; ++i) finite &= std::isfinite(box[i]);
  return finite;
}

}  // namespace

void SpatialGrid::Clear() {
  if (built_) *this = SpatialGrid();
}

float* SpatialGrid::StartBuild(std::size_t count) {
  Clear();
  itemCount_ = count;
  itemBoxes_.resize(count * 6);
  return itemBoxes_.data();
}

void SpatialGrid::Build() {
  built_ = true;
  const std::size_t count = itemCount_;
  // Building a large grid costs mostly the fresh memory it touches: the boxes are kept once, as
  // floats, and everything below is computed from them.
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::size_t normal = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const float* b = &itemBoxes_[static_cast<std::size_t>(i) * 6];
    if (!Finite(b)) {
      // Infinite bounds reach everywhere; an empty box (lo above hi) nowhere.
      if (b[0] <= b[3]) always_.push_back(i);
      continue;
    }
    for (int a = 0; a < 3; ++a) {
      lo[a] = normal == 0 ? b[a] : std::min(lo[a], static_cast<double>(b[a]));
      hi[a] = normal == 0 ? b[a + 3] : std::max(hi[a], static_cast<double>(b[a + 3]));
    }
    ++normal;
  }
  if (normal == 0) return;

  double extent[3];
  for (int a = 0; a < 3; ++a) {
    origin_[a] = lo[a];
    bound_[a] = hi[a];
    extent[a] = hi[a] - lo[a];
  }
  // About one cell per item: the smallest cubic cell whose grid stays within that count.
  const std::size_t target = std::clamp<std::size_t>(normal, 1, kMaxCells);
  double top = std::max({extent[0], extent[1], extent[2]});
  if (!(top > 0)) top = 1.0;
  double low = top / kMaxDim;
  double high = top;
  for (int step = 0; step < 48; ++step) {
    const double mid = 0.5 * (low + high);
    int d[3];
    if (CellsFor(extent, mid, d) > static_cast<long long>(target)) {
      low = mid;
    } else {
      high = mid;
    }
  }
  cell_ = high;
  inverseCell_ = 1.0 / cell_;
  CellsFor(extent, cell_, dims_);
  const std::size_t cells = static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2];
  hasCells_ = true;

  // Counts into cellStart_[c + 1], starts by a running sum, then each cell's cursor runs from its
  // start to the next one's and the starts are shifted back into place.
  cellStart_.assign(cells + 1, 0);
  auto rangeOf = [&](std::uint32_t i, int r[6]) {
    const float* b = &itemBoxes_[static_cast<std::size_t>(i) * 6];
    const double blo[3] = {b[0], b[1], b[2]}, bhi[3] = {b[3], b[4], b[5]};
    CellRange(blo, bhi, r, r + 3);
  };
  auto gridded = [&](std::uint32_t i) { return Finite(&itemBoxes_[static_cast<std::size_t>(i) * 6]); };
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!gridded(i)) continue;
    int r[6];
    rangeOf(i, r);
    const long long span =
        static_cast<long long>(r[3] - r[0] + 1) * (r[4] - r[1] + 1) * (r[5] - r[2] + 1);
    if (span > kMaxCellsPerItem) {
      always_.push_back(i);
      continue;
    }
    for (int z = r[2]; z <= r[5]; ++z)
      for (int y = r[1]; y <= r[4]; ++y)
        for (int x = r[0]; x <= r[3]; ++x) ++cellStart_[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x + 1];
  }
  std::sort(always_.begin(), always_.end());
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  entries_.resize(cellStart_[cells]);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!gridded(i)) continue;
    int r[6];
    rangeOf(i, r);
    const long long span =
        static_cast<long long>(r[3] - r[0] + 1) * (r[4] - r[1] + 1) * (r[5] - r[2] + 1);
    if (span > kMaxCellsPerItem) continue;
    for (int z = r[2]; z <= r[5]; ++z)
      for (int y = r[1]; y <= r[4]; ++y)
        for (int x = r[0]; x <= r[3]; ++x) entries_[cellStart_[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x]++] = i;
  }
  for (std::size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
}

void SpatialGrid::CellRange(const double lo[3], const double hi[3], int from[3], int to[3]) const {
  // Clamped into the grid, then truncated: the floor of a number that is not negative.
  auto cellOf = [this](double v, int a) {
    v = (v - origin_[a]) * inverseCell_;
    const double last = dims_[a] - 1;
    if (!(v > 0.0)) return 0;
    return static_cast<int>(v < last ? v : last);
  };
  for (int a = 0; a < 3; ++a) {
    from[a] = cellOf(lo[a], a);
    to[a] = cellOf(hi[a], a);
  }
}

bool SpatialGrid::Overlaps(const double lo[3], const double hi[3]) const {
  for (int a = 0; a < 3; ++a) {
    if (hi[a] < origin_[a] || lo[a] > bound_[a]) return false;
  }
  return true;
}

// Whether the item's box, grown by the thickness, meets the segment from s to s + d: the slab
// test in double. Its rounding is far below the thickness, so it never turns away an item that
// the segment meets.
inline bool SpatialGrid::SegmentMeets(std::uint32_t item, const Segment& segment) const {
  const float* b = &itemBoxes_[static_cast<std::size_t>(item) * 6];
  double t0 = 0.0, t1 = 1.0;
  for (int a = 0; a < 3; ++a) {
    const double lo = static_cast<double>(b[a]) - segment.thickness;
    const double hi = static_cast<double>(b[a + 3]) + segment.thickness;
    if (segment.d[a] == 0.0) {
      if (segment.s[a] < lo || segment.s[a] > hi) return false;
      continue;
    }
    double ta = (lo - segment.s[a]) * segment.inverse[a], tb = (hi - segment.s[a]) * segment.inverse[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta - 1e-9);
    t1 = std::min(t1, tb + 1e-9);
    if (!(t0 <= t1)) return false;
  }
  return true;
}

void SpatialGrid::AddCells(const int from[3], const int to[3], RecentCells& recent) const {
  for (int z = from[2]; z <= to[2]; ++z) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int x = from[0]; x <= to[0]; ++x) {
        const auto c = static_cast<std::uint32_t>((static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x);
        if (recent.Seen(c)) continue;
        walkCells_.push_back(c);
      }
    }
  }
}

// The cells' lists, their entries and the entries' boxes lie all over memory: each stage starts
// loading what the next one reads for every cell at once, rather than waiting cell by cell.
void SpatialGrid::CollectAlong(const Segment& segment, std::vector<std::uint32_t>& out) const {
  for (std::uint32_t c : walkCells_) __builtin_prefetch(&cellStart_[c]);
  walkItems_.clear();
  for (std::uint32_t c : walkCells_) {
    const std::uint32_t begin = cellStart_[c], end = cellStart_[c + 1];
    if (begin != end) __builtin_prefetch(&entries_[begin]);
  }
  RecentItems recent;
  for (std::uint32_t c : walkCells_) {
    for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
      const std::uint32_t item = entries_[e];
      if (recent.Seen(item)) continue;
      __builtin_prefetch(&itemBoxes_[static_cast<std::size_t>(item) * 6]);
      walkItems_.push_back(item);
    }
  }
  for (std::uint32_t item : walkItems_) {
    if (SegmentMeets(item, segment)) out.push_back(item);
  }
}

void SpatialGrid::CollectCells(const int from[3], const int to[3], std::vector<std::uint32_t>& out) const {
  RecentItems recent;
  for (int z = from[2]; z <= to[2]; ++z) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int x = from[0]; x <= to[0]; ++x) {
        const std::size_t c = (static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x;
        for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
          const std::uint32_t item = entries_[e];
          if (!recent.Seen(item)) out.push_back(item);
        }
      }
    }
  }
}

// An item lies in several cells: the repeats go here, and the rest comes out in order.
void SpatialGrid::Finish(std::vector<std::uint32_t>& out) const {
  out.insert(out.end(), always_.begin(), always_.end());
  // Many candidates come out in order faster through a bitmap of all items than sorted.
  const std::size_t words = (itemCount_ + 63) / 64;
  if (out.size() >= 64 && out.size() * 4 >= words) {
    if (bits_.size() != words) bits_.assign(words, 0);
    for (std::uint32_t item : out) bits_[item >> 6] |= std::uint64_t{1} << (item & 63);
    out.clear();
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t word = bits_[w];
      bits_[w] = 0;
      while (word != 0) {
        out.push_back(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word))));
        word &= word - 1;
      }
    }
    return;
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool SpatialGrid::GatherBox(const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) const {
  out.clear();
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) return false;
  }
  if (hasCells_ && Overlaps(lo, hi)) {
    int from[3], to[3];
    CellRange(lo, hi, from, to);
    const double span = static_cast<double>(to[0] - from[0] + 1) * (to[1] - from[1] + 1) * (to[2] - from[2] + 1);
    const std::size_t cells = cellStart_.size() - 1;
    if (span * 2 > static_cast<double>(cells) && cells > 8) return false;
    CollectCells(from, to, out);
  }
  Finish(out);
  return true;
}

bool SpatialGrid::GatherSegment(const double s[3], const double d[3], double thickness,
                                std::vector<std::uint32_t>& out) const {
  out.clear();
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(s[a]) || !std::isfinite(d[a])) return false;
  }
  if (!std::isfinite(thickness)) return false;
  if (hasCells_) {
    // Clip the parameter range [0, 1] to the grid's bounds grown by the thickness.
    double t0 = 0.0, t1 = 1.0;
    bool inside = true;
    for (int a = 0; a < 3 && inside; ++a) {
      const double lo = origin_[a] - thickness, hi = bound_[a] + thickness;
      if (d[a] == 0.0) {
        inside = s[a] >= lo && s[a] <= hi;
        continue;
      }
      double ta = (lo - s[a]) / d[a], tb = (hi - s[a]) / d[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t1 < t0) inside = false;
    }
    if (inside) Walk(s, d, t0, t1, thickness, out);
  }
  Finish(out);
  return true;
}

// Steps cell by cell along the segment from t0 to t1 (a 3-D DDA in double) and collects, for
// each passage through a cell, the cells its box grown by the thickness touches. The passages
// cover [t0, t1] without gaps whatever the rounding of the stepping, so no item is missed.
void SpatialGrid::Walk(const double s[3], const double d[3], double t0, double t1, double thickness,
                       std::vector<std::uint32_t>& out) const {
  Segment segment;
  segment.thickness = thickness;
  for (int a = 0; a < 3; ++a) {
    segment.s[a] = s[a];
    segment.d[a] = d[a];
    segment.inverse[a] = d[a] != 0.0 ? 1.0 / d[a] : 0.0;
  }
  RecentCells recent;
  walkCells_.clear();
  int cell[3], step[3];
  double next[3], delta[3];
  for (int a = 0; a < 3; ++a) {
    const double p = s[a] + d[a] * t0;
    cell[a] = static_cast<int>(std::clamp(std::floor((p - origin_[a]) / cell_), 0.0, static_cast<double>(dims_[a] - 1)));
    if (d[a] > 0) {
      step[a] = 1;
      next[a] = (origin_[a] + (cell[a] + 1) * cell_ - s[a]) / d[a];
      delta[a] = cell_ / d[a];
    } else if (d[a] < 0) {
      step[a] = -1;
      next[a] = (origin_[a] + cell[a] * cell_ - s[a]) / d[a];
      delta[a] = -cell_ / d[a];
    } else {
      step[a] = 0;
      next[a] = std::numeric_limits<double>::infinity();
      delta[a] = 0;
    }
  }
  double t = t0;
  bool done = false;
  const long long limit = static_cast<long long>(dims_[0]) + dims_[1] + dims_[2] + 8;
  for (long long count = 0; count < limit; ++count) {
    int axis = 0;
    if (next[1] < next[axis]) axis = 1;
    if (next[2] < next[axis]) axis = 2;
    const double exit = std::min(std::max(next[axis], t), t1);
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      const double pa = s[a] + d[a] * t, pb = s[a] + d[a] * exit;
      lo[a] = std::min(pa, pb) - thickness;
      hi[a] = std::max(pa, pb) + thickness;
    }
    int from[3], to[3];
    CellRange(lo, hi, from, to);
    AddCells(from, to, recent);
    if (exit >= t1) {
      done = true;
      break;
    }
    t = exit;
    cell[axis] += step[axis];
    next[axis] += delta[axis];
    if (cell[axis] < 0 || cell[axis] >= dims_[axis]) break;
  }
  // Left the grid, or ran out of steps: the rest of the segment in one box.
  if (t < t1 && !done) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      const double pa = s[a] + d[a] * t, pb = s[a] + d[a] * t1;
      lo[a] = std::min(pa, pb) - thickness;
      hi[a] = std::max(pa, pb) + thickness;
    }
    if (Overlaps(lo, hi)) {
      int from[3], to[3];
      CellRange(lo, hi, from, to);
      AddCells(from, to, recent);
    }
  }
  CollectAlong(segment, out);
}

}  // namespace collision_detail
