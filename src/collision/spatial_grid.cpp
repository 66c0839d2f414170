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

// The largest float not above v (v finite).
float FloatAtMost(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) <= v) return f;
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  if (f > 0.0f) {
    --u;
  } else if (f < 0.0f) {
    ++u;
  } else {
    u = 0x80000001u;  // the negative float nearest zero
  }
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

void SpatialGrid::Clear() {
  if (built_) *this = SpatialGrid();
}

void SpatialGrid::Build(std::size_t count, const std::function<ItemBox(std::uint32_t)>& boxOf) {
  Clear();
  built_ = true;
  itemCount_ = count;
  // Building a large grid costs mostly the fresh memory it touches: the boxes are kept once, as
  // floats rounded outwards, and everything below is computed from them.
  itemBoxes_.resize(count * 6);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::size_t normal = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const ItemBox item = boxOf(i);
    float* b = &itemBoxes_[static_cast<std::size_t>(i) * 6];
    for (int a = 0; a < 3; ++a) {
      if (item.kind == ItemBox::Normal) {
        b[a] = FloatAtMost(item.lo[a]);
        b[a + 3] = -FloatAtMost(-item.hi[a]);
      } else if (item.kind == ItemBox::Always) {
        b[a] = -kInf;
        b[a + 3] = kInf;
      } else {
        b[a] = kInf;  // an empty box: meets nothing
        b[a + 3] = -kInf;
      }
    }
    if (item.kind == ItemBox::Always) always_.push_back(i);
    if (item.kind != ItemBox::Normal) continue;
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
  auto gridded = [&](std::uint32_t i) { return std::isfinite(itemBoxes_[static_cast<std::size_t>(i) * 6]); };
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
  for (int a = 0; a < 3; ++a) {
    const double f = std::floor((lo[a] - origin_[a]) * inverseCell_);
    const double t = std::floor((hi[a] - origin_[a]) * inverseCell_);
    from[a] = static_cast<int>(std::clamp(f, 0.0, static_cast<double>(dims_[a] - 1)));
    to[a] = static_cast<int>(std::clamp(t, 0.0, static_cast<double>(dims_[a] - 1)));
  }
}

bool SpatialGrid::Overlaps(const double lo[3], const double hi[3]) const {
  for (int a = 0; a < 3; ++a) {
    if (hi[a] < origin_[a] || lo[a] > bound_[a]) return false;
  }
  return true;
}

void SpatialGrid::NextStamp() const {
  // The marks are scratch of the queries, made at the first one.
  if (itemStamp_.size() != itemCount_) {
    itemStamp_.assign(itemCount_, 0);
    bits_.assign((itemCount_ + 63) / 64, 0);
    cellStamp_.assign(cellStart_.empty() ? 0 : cellStart_.size() - 1, 0);
    stamp_ = 0;
  }
  if (++stamp_ == 0) {
    std::fill(itemStamp_.begin(), itemStamp_.end(), 0);
    std::fill(cellStamp_.begin(), cellStamp_.end(), 0);
    stamp_ = 1;
  }
}

// Whether the item's box, grown by the thickness, meets the segment from s to s + d: the slab
// test in double. Its rounding is far below the thickness, so it never turns away an item that
// the segment meets.
bool SpatialGrid::SegmentMeets(std::uint32_t item, const Segment& segment) const {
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

void SpatialGrid::CollectAlong(const int from[3], const int to[3], const Segment& segment,
                               std::vector<std::uint32_t>& out) const {
  for (int z = from[2]; z <= to[2]; ++z) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int x = from[0]; x <= to[0]; ++x) {
        const std::size_t c = (static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x;
        if (cellStamp_[c] == stamp_) continue;
        cellStamp_[c] = stamp_;
        for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
          const std::uint32_t item = entries_[e];
          if (itemStamp_[item] == stamp_) continue;
          itemStamp_[item] = stamp_;
          if (SegmentMeets(item, segment)) out.push_back(item);
        }
      }
    }
  }
}

void SpatialGrid::CollectCells(const int from[3], const int to[3], std::vector<std::uint32_t>& out) const {
  for (int z = from[2]; z <= to[2]; ++z) {
    for (int y = from[1]; y <= to[1]; ++y) {
      for (int x = from[0]; x <= to[0]; ++x) {
        const std::size_t c = (static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x;
        if (cellStamp_[c] == stamp_) continue;
        cellStamp_[c] = stamp_;
        for (std::uint32_t e = cellStart_[c]; e < cellStart_[c + 1]; ++e) {
          const std::uint32_t item = entries_[e];
          if (itemStamp_[item] == stamp_) continue;
          itemStamp_[item] = stamp_;
          out.push_back(item);
        }
      }
    }
  }
}

void SpatialGrid::Finish(std::vector<std::uint32_t>& out) const {
  for (std::uint32_t item : always_) {
    if (itemStamp_[item] != stamp_) out.push_back(item);
  }
  // Many candidates come out in order faster through a bitmap of all items than sorted.
  if (out.size() >= 64 && out.size() * 4 >= bits_.size()) {
    for (std::uint32_t item : out) bits_[item >> 6] |= std::uint64_t{1} << (item & 63);
    out.clear();
    for (std::size_t w = 0; w < bits_.size(); ++w) {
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
}

bool SpatialGrid::GatherBox(const double lo[3], const double hi[3], std::vector<std::uint32_t>& out) const {
  out.clear();
  for (int a = 0; a < 3; ++a) {
    if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) return false;
  }
  NextStamp();
  if (hasCells_ && Overlaps(lo, hi)) {
    int from[3], to[3];
    CellRange(lo, hi, from, to);
    const double span = static_cast<double>(to[0] - from[0] + 1) * (to[1] - from[1] + 1) * (to[2] - from[2] + 1);
    if (span * 2 > static_cast<double>(cellStamp_.size()) && cellStamp_.size() > 8) return false;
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
  NextStamp();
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
    CollectAlong(from, to, segment, out);
    if (exit >= t1) return;
    t = exit;
    cell[axis] += step[axis];
    next[axis] += delta[axis];
    if (cell[axis] < 0 || cell[axis] >= dims_[axis]) break;
  }
  // Left the grid, or ran out of steps: the rest of the segment in one box.
  if (t < t1) {
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      const double pa = s[a] + d[a] * t, pb = s[a] + d[a] * t1;
      lo[a] = std::min(pa, pb) - thickness;
      hi[a] = std::max(pa, pb) + thickness;
    }
    if (Overlaps(lo, hi)) {
      int from[3], to[3];
      CellRange(lo, hi, from, to);
      CollectAlong(from, to, segment, out);
    }
  }
}

}  // namespace collision_detail
