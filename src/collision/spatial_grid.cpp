#include "collision/spatial_grid.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

void SpatialGrid::Clear() {
  if (built_) *this = SpatialGrid();
}

void SpatialGrid::Build(const std::vector<ItemBox>& items) {
  Clear();
  built_ = true;
  itemStamp_.assign(items.size(), 0);
  bits_.assign((items.size() + 63) / 64, 0);
  itemBoxes_.resize(items.size() * 6);
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < items.size(); ++i) {
    float* b = &itemBoxes_[i * 6];
    for (int a = 0; a < 3; ++a) {
      if (items[i].kind == ItemBox::Normal) {
        b[a] = std::nextafter(static_cast<float>(items[i].lo[a]), -kInf);
        b[a + 3] = std::nextafter(static_cast<float>(items[i].hi[a]), kInf);
      } else if (items[i].kind == ItemBox::Always) {
        b[a] = -kInf;
        b[a + 3] = kInf;
      } else {
        b[a] = kInf;  // an empty box: meets nothing
        b[a + 3] = -kInf;
      }
    }
  }
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  std::size_t normal = 0;
  for (const ItemBox& item : items) {
    if (item.kind != ItemBox::Normal) continue;
    for (int a = 0; a < 3; ++a) {
      lo[a] = normal == 0 ? item.lo[a] : std::min(lo[a], item.lo[a]);
      hi[a] = normal == 0 ? item.hi[a] : std::max(hi[a], item.hi[a]);
    }
    ++normal;
  }
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == ItemBox::Always) always_.push_back(i);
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
  CellsFor(extent, cell_, dims_);
  const std::size_t cells = static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2];
  hasCells_ = true;

  std::vector<std::uint32_t> counts(cells + 1, 0);
  std::vector<int> ranges(items.size() * 6, 0);
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ItemBox::Normal) continue;
    int* r = &ranges[i * 6];
    CellRange(items[i].lo, items[i].hi, r, r + 3);
    const long long span =
        static_cast<long long>(r[3] - r[0] + 1) * (r[4] - r[1] + 1) * (r[5] - r[2] + 1);
    if (span > kMaxCellsPerItem) {
      always_.push_back(i);
      r[0] = -1;
      continue;
    }
    for (int z = r[2]; z <= r[5]; ++z)
      for (int y = r[1]; y <= r[4]; ++y)
        for (int x = r[0]; x <= r[3]; ++x) ++counts[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x];
  }
  std::sort(always_.begin(), always_.end());
  cellStart_.assign(cells + 1, 0);
  for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] = cellStart_[c] + counts[c];
  entries_.resize(cellStart_[cells]);
  std::vector<std::uint32_t> fill(cellStart_.begin(), cellStart_.end() - 1);
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ItemBox::Normal) continue;
    const int* r = &ranges[i * 6];
    if (r[0] < 0) continue;
    for (int z = r[2]; z <= r[5]; ++z)
      for (int y = r[1]; y <= r[4]; ++y)
        for (int x = r[0]; x <= r[3]; ++x) entries_[fill[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x]++] = i;
  }
  cellStamp_.assign(cells, 0);
}

void SpatialGrid::CellRange(const double lo[3], const double hi[3], int from[3], int to[3]) const {
  for (int a = 0; a < 3; ++a) {
    const double f = std::floor((lo[a] - origin_[a]) / cell_);
    const double t = std::floor((hi[a] - origin_[a]) / cell_);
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
  if (++stamp_ == 0) {
    std::fill(itemStamp_.begin(), itemStamp_.end(), 0);
    std::fill(cellStamp_.begin(), cellStamp_.end(), 0);
    stamp_ = 1;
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
    CollectCells(from, to, out);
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
      CollectCells(from, to, out);
    }
  }
}

}  // namespace collision_detail
