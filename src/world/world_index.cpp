/*
 * Keeps a box for each collider whose reach can be bounded and finds which colliders a probe might
 * touch. A moved object is only queued; the next walk calls Refresh, which reads the new reach
 * through Update, files the entry with Put and rebuilds the grid when needed. Gather then narrows
 * in two steps: the grid cells under the probe give slots, and Meets checks each one's box. Both
 * steps may let too many through but must not drop a collider that would answer. Slots are reused,
 * so list order comes from the order key.
 */
#include "world/world_index.h"

#include <algorithm>
#include <cmath>

#include "collision/collider.h"
#include "world/object.h"

namespace {

// Only so that boxes of exactly zero size still have an inside.
constexpr double kAbsolutePad = 1e-20;
// Fewer boxes than this are checked one by one: cheaper than any grid.
constexpr std::size_t kMinGridEntries = 32;
// A box over more cells than this is checked by every query instead of filling the cells.
constexpr long long kMaxCellsPerEntry = 64;
constexpr int kMaxDim = 1024;
constexpr std::size_t kMaxCells = std::size_t{1} << 20;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

Matrix CWorldIndex::WorldMatrixOf(const IObject& object) { return object.GetWorldMatrix(); }

void CWorldIndex::Insert(IObject& object) {
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e = Entry{};
  e.object = &object;
  // Orders start at 1 and are not reused, so a gather after 0 takes in every entry, and a new
  // object in an old slot still sorts last.
  e.order = ++nextOrder_;
  e.stale = true;
  stale_.push_back(slot);
  object.indexSlot_ = slot;
}

void CWorldIndex::Remove(IObject& object) {
  const std::uint32_t slot = object.indexSlot_;
  if (slot >= entries_.size() || entries_[slot].object != &object) return;
  // Both withdrawals read the entry, the first its order key and the second its place and cell
  // range, so they must come before the entry is wiped.
  SetMatrixFlags(slot, false, false);
  Unplace(slot);
  entries_[slot] = Entry{};
  free_.push_back(slot);
  object.indexSlot_ = IObject::kNoIndexSlot;
  if (Size() == 0) {
    // An emptied world (a scene change, a new game) starts the next one afresh.
    entries_.clear();
    free_.clear();
    stale_.clear();
    large_.clear();
    everywhere_.clear();
    cells_.clear();
    gridOn_ = false;
    boxed_ = outside_ = 0;
    maxGain_ = 1.0;
  }
}

void CWorldIndex::MarkStale(std::uint32_t slot) {
  Entry& e = entries_[slot];
  // Keeps an object that moves many times between two walks from being queued each time.
  if (e.stale) return;
  e.stale = true;
  stale_.push_back(slot);
}

void CWorldIndex::Refresh() {
  for (std::uint32_t slot : stale_) {
    // A slot freed (and perhaps taken again) since it was marked is fresh or marked anew.
    if (entries_[slot].object == nullptr || !entries_[slot].stale) continue;
    entries_[slot].stale = false;
    Update(slot);
  }
  stale_.clear();
  if (NeedsRebuild()) Rebuild();
}

void CWorldIndex::Update(std::uint32_t slot) {
  Entry& e = entries_[slot];
  const ColliderReach reach = e.object->GetCollider().Reach();
  // Set before the reach is judged, because a collider that can answer nowhere may still write the
  // probe's matrix.
  SetMatrixFlags(slot, reach.setsMatrixForBodies, reach.setsMatrixForSegments);
  if (reach.extent == ColliderReach::Extent::Nowhere) {
    Put(slot, Place::None);
    return;
  }
  if (reach.extent == ColliderReach::Extent::Box && Finite(reach.lo) && Finite(reach.hi) && Finite(reach.gain) &&
      std::isfinite(reach.slack)) {
    const double lo[3] = {reach.lo.x, reach.lo.y, reach.lo.z};
    const double hi[3] = {reach.hi.x, reach.hi.y, reach.hi.z};
    const double gain[3] = {reach.gain.x, reach.gain.y, reach.gain.z};
    double magnitude = 0.0;
    for (int a = 0; a < 3; ++a) magnitude = std::max({magnitude, std::fabs(lo[a]), std::fabs(hi[a])});
    // With a largest coordinate of 100 and no slack the pad is about 100 * 1e-4 = 0.01 on each
    // side. The min and max below also put a reversed box the right way round.
    const double pad = kRelativePad * magnitude + kAbsolutePad + std::fabs(static_cast<double>(reach.slack));
    for (int a = 0; a < 3; ++a) {
      e.lo[a] = std::min(lo[a], hi[a]) - pad;
      e.hi[a] = std::max(lo[a], hi[a]) + pad;
      e.gain[a] = std::fabs(gain[a]);
      maxGain_ = std::max(maxGain_, e.gain[a]);
    }
    Put(slot, Place::Cells);
    return;
  }
  Put(slot, Place::Everywhere);
}

// Clamps to the frame, so what lies beyond it falls in a border cell. Boxes and queries go through
// the same steps, which never reverse order, so ranges that overlap share a cell. The negated test
// also sends NaN to cell 0.
int CWorldIndex::CellOf(double x, int axis) const {
  const double c = std::floor((x - origin_[axis]) * inverseCell_);
  if (!(c >= 0.0)) return 0;
  if (c >= static_cast<double>(dims_[axis] - 1)) return dims_[axis] - 1;
  return static_cast<int>(c);
}

void CWorldIndex::Put(std::uint32_t slot, Place target) {
  Entry& e = entries_[slot];
  const bool boxed = target == Place::Cells || target == Place::Large;
  int from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
  bool outside = false;
  if (boxed) {
    target = Place::Large;
    if (gridOn_) {
      long long cells = 1;
      for (int a = 0; a < 3; ++a) {
        from[a] = CellOf(e.lo[a], a);
        to[a] = CellOf(e.hi[a], a);
        cells *= to[a] - from[a] + 1;
        const double centre = 0.5 * (e.lo[a] + e.hi[a]);
        if (centre < origin_[a] || centre > origin_[a] + dims_[a] / inverseCell_) outside = true;
      }
      // A box over 4 x 4 x 4 = 64 cells still goes in the grid; one over 5 x 4 x 4 = 80 stays in
      // the large list.
      if (cells <= kMaxCellsPerEntry) target = Place::Cells;
    }
    if (target == Place::Cells && e.place == Place::Cells && std::equal(from, from + 3, e.cellLo) &&
        std::equal(to, to + 3, e.cellHi)) {
      // Moved within its cells: only the box changed.
      if (e.outside != outside) {
        outside ? ++outside_ : --outside_;
        e.outside = outside;
      }
      return;
    }
  }
  Unplace(slot);
  e.place = target;
  e.boxed = boxed;
  e.outside = outside;
  if (boxed) ++boxed_;
  if (outside) ++outside_;
  switch (target) {
    case Place::Cells:
      std::copy(from, from + 3, e.cellLo);
      std::copy(to, to + 3, e.cellHi);
      for (int z = from[2]; z <= to[2]; ++z) {
        for (int y = from[1]; y <= to[1]; ++y) {
          for (int x = from[0]; x <= to[0]; ++x) {
            cells_[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x].push_back(slot);
          }
        }
      }
      break;
    case Place::Large:
      large_.push_back(slot);
      break;
    case Place::Everywhere:
      everywhere_.push_back(slot);
      break;
    case Place::None:
      break;
  }
}

void CWorldIndex::Unplace(std::uint32_t slot) {
  Entry& e = entries_[slot];
  // Fills the gap with the last slot, which is quick but scrambles the list; Gather sorts its
  // result for that reason.
  auto drop = [slot](std::vector<std::uint32_t>& list) {
    auto it = std::find(list.begin(), list.end(), slot);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
  };
  switch (e.place) {
    case Place::Cells:
      // Uses the cell range stored when the entry was placed. On a move, Update has already
      // overwritten the box, so a range worked out from it could miss cells that still hold the
      // slot.
      for (int z = e.cellLo[2]; z <= e.cellHi[2]; ++z) {
        for (int y = e.cellLo[1]; y <= e.cellHi[1]; ++y) {
          for (int x = e.cellLo[0]; x <= e.cellHi[0]; ++x) {
            drop(cells_[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x]);
          }
        }
      }
      break;
    case Place::Large:
      drop(large_);
      break;
    case Place::Everywhere:
      drop(everywhere_);
      break;
    case Place::None:
      break;
  }
  if (e.boxed) --boxed_;
  if (e.outside) --outside_;
  e.place = Place::None;
  e.boxed = false;
  e.outside = false;
}

void CWorldIndex::SetMatrixFlags(std::uint32_t slot, bool bodies, bool segments) {
  Entry& e = entries_[slot];
  const bool was = e.matrixForBodies || e.matrixForSegments;
  const bool now = bodies || segments;
  e.matrixForBodies = bodies;
  e.matrixForSegments = segments;
  // A slot is listed if either flag is set, so swapping one flag for the other changes nothing
  // here; SetsMatrix tells them apart later.
  if (was == now) return;
  auto byOrder = [this](std::uint32_t a, std::uint32_t b) { return entries_[a].order < entries_[b].order; };
  auto it = std::lower_bound(setters_.begin(), setters_.end(), slot, byOrder);
  if (now) {
    setters_.insert(it, slot);
  } else if (it != setters_.end() && *it == slot) {
    setters_.erase(it);
  }
}

// The grid starts at 32 boxes and is dropped below 16, so a count hovering near one limit does not
// rebuild at every walk. A grid built for 100 boxes is redone above 200 or below 25, or, with 100
// still there, once more than 41 centres lie outside a frame that began with none outside.
bool CWorldIndex::NeedsRebuild() const {
  if (!gridOn_) return boxed_ >= kMinGridEntries;
  if (boxed_ < kMinGridEntries / 2) return true;
  return boxed_ > 2 * builtBoxed_ || 4 * boxed_ < builtBoxed_ || large_.size() > 2 * builtLarge_ + 16 ||
         outside_ > builtOutside_ + boxed_ / 4 + 16;
}

void CWorldIndex::Rebuild() {
  std::vector<std::uint32_t> boxed;
  boxed.reserve(boxed_);
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    Entry& e = entries_[slot];
    if (!e.boxed) continue;
    boxed.push_back(slot);
    // The lists are emptied as a whole below, so the entries are reset by hand. Left as Cells, an
    // entry whose range came out the same would take Put's early return and never enter the new
    // cells.
    e.place = Place::None;
    e.boxed = false;
    e.outside = false;
  }
  large_.clear();
  for (std::vector<std::uint32_t>& cell : cells_) cell.clear();
  boxed_ = outside_ = 0;
  maxGain_ = 1.0;
  gridOn_ = boxed.size() >= kMinGridEntries;
  if (gridOn_) {
    // The frame spans the boxes' centres; a cell is at least as large as the middle box, and
    // there are about two cells per box.
    double lo[3], hi[3];
    std::vector<double> sizes;
    sizes.reserve(boxed.size());
    for (std::size_t i = 0; i < boxed.size(); ++i) {
      const Entry& e = entries_[boxed[i]];
      double size = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double centre = 0.5 * (e.lo[a] + e.hi[a]);
        lo[a] = i == 0 ? centre : std::min(lo[a], centre);
        hi[a] = i == 0 ? centre : std::max(hi[a], centre);
        size = std::max(size, e.hi[a] - e.lo[a]);
        maxGain_ = std::max(maxGain_, e.gain[a]);
      }
      sizes.push_back(size);
    }
    // The middle size, so one huge box cannot inflate every cell: of 1, 1, 2, 3 and 50 it takes 2.
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    const double extent[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    const double top = std::max({extent[0], extent[1], extent[2]});
    double cell = std::max(sizes[sizes.size() / 2], top / kMaxDim);
    if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
    const std::size_t target = std::clamp<std::size_t>(2 * boxed.size(), 64, kMaxCells);
    std::size_t total = 1;
    // Grows the cell until the count fits. With 32 boxes the target is 64: centres spread over 10
    // x 10 x 1 with cells of 1 give 100, then cells of 1.25 give 8 x 8 x 1 = 64 and the loop
    // stops.
    for (;;) {
      total = 1;
      for (int a = 0; a < 3; ++a) {
        dims_[a] = static_cast<int>(std::clamp(std::ceil(extent[a] / cell), 1.0, static_cast<double>(kMaxDim)));
        total *= static_cast<std::size_t>(dims_[a]);
      }
      if (total <= target) break;
      cell *= 1.25;
    }
    std::copy(lo, lo + 3, origin_);
    inverseCell_ = 1.0 / cell;
    cells_.resize(total);
  } else {
    cells_.clear();
  }
  // Put needs the new origin_, dims_ and inverseCell_, and turns Cells into Large by itself when
  // there is no grid.
  for (std::uint32_t slot : boxed) Put(slot, Place::Cells);
  builtBoxed_ = boxed_;
  builtLarge_ = large_.size();
  builtOutside_ = outside_;
}

bool CWorldIndex::Meets(ProbeKind kind, const Entry& e, const double s[3], const double t[3], const double lo[3],
                        const double hi[3], double radius, double pad) {
  if (kind != ProbeKind::Segment) {
    for (int a = 0; a < 3; ++a) {
      // Grows the probe's box by this entry's own gain. Pad aside, radius 1 with a gain of 2 at
      // position 5 reaches 7, so a box starting at 7.5 is passed over. A capsule is judged by the
      // box round it, which may admit too many.
      const double grow = radius * e.gain[a] + pad;
      if (hi[a] + grow < e.lo[a] || lo[a] - grow > e.hi[a]) return false;
    }
    return true;
  }
  // The segment from s to t against the box grown by the pad.
  double t0 = 0.0, t1 = 1.0;
  for (int a = 0; a < 3; ++a) {
    const double d = t[a] - s[a];
    const double low = e.lo[a] - pad;
    const double high = e.hi[a] + pad;
    if (d == 0.0) {
      if (s[a] < low || s[a] > high) return false;
      continue;
    }
    double ta = (low - s[a]) / d;
    double tb = (high - s[a]) / d;
    if (ta > tb) std::swap(ta, tb);
    // Narrows the shared stretch axis by axis: a segment from 0 to 10 is within 4 to 6 for 0.4 to
    // 0.6 of its length; if another axis allows only 0.7 to 0.9, nothing is left and it misses.
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

void CWorldIndex::Gather(ProbeKind kind, const CShapeInfo& probe, std::uint64_t after, std::vector<std::uint32_t>& out) {
  out.clear();
  const Vector3 start = probe.position;
  // The far end as the colliders compute it.
  const Vector3 end = kind == ProbeKind::Sphere ? start : start + probe.axis;
  const double s[3] = {start.x, start.y, start.z};
  const double t[3] = {end.x, end.y, end.z};
  const double radius = kind == ProbeKind::Segment ? 0.0 : std::fabs(static_cast<double>(probe.radius));
  double lo[3], hi[3];
  double magnitude = 0.0;
  bool finite = std::isfinite(radius);
  for (int a = 0; a < 3; ++a) {
    lo[a] = std::min(s[a], t[a]);
    hi[a] = std::max(s[a], t[a]);
    finite = finite && std::isfinite(s[a]) && std::isfinite(t[a]);
    magnitude = std::max({magnitude, std::fabs(s[a]), std::fabs(t[a])});
  }
  auto byOrder = [this](std::uint32_t a, std::uint32_t b) { return entries_[a].order < entries_[b].order; };
  if (!finite) {
    // No box holds such a probe: every collider that can answer at all is asked.
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
      const Entry& e = entries_[slot];
      if (e.object != nullptr && e.place != Place::None && e.order > after) out.push_back(slot);
    }
    std::sort(out.begin(), out.end(), byOrder);
    return;
  }
  // The cells to read are chosen before the entries in them are known, so the largest gain stands
  // in for all; Meets then applies each entry's own.
  const double reach = radius * maxGain_;
  const double pad = kRelativePad * (magnitude + reach) + kAbsolutePad;
  // The stamp marks entries this query has seen, as a box can be in many cells. Zero means never
  // seen, so when the counter wraps, all stamps are wiped and it restarts at 1.
  if (++stamp_ == 0) {
    for (Entry& e : entries_) e.stamp = 0;
    stamp_ = 1;
  }
  auto consider = [&](std::uint32_t slot) {
    Entry& e = entries_[slot];
    if (e.order <= after || e.stamp == stamp_) return;
    e.stamp = stamp_;
    if (Meets(kind, e, s, t, lo, hi, radius, pad)) out.push_back(slot);
  };
  bool gathered = !gridOn_;
  if (gridOn_) {
    int from[3], to[3];
    long long cells = 1;
    for (int a = 0; a < 3; ++a) {
      from[a] = CellOf(lo[a] - reach - pad, a);
      to[a] = CellOf(hi[a] + reach + pad, a);
      cells *= to[a] - from[a] + 1;
    }
    // A query over more cells than there are boxes (a long ray) reads the boxes instead.
    if (cells <= static_cast<long long>(std::max<std::size_t>(boxed_, 64))) {
      for (int z = from[2]; z <= to[2]; ++z) {
        for (int y = from[1]; y <= to[1]; ++y) {
          for (int x = from[0]; x <= to[0]; ++x) {
            for (std::uint32_t slot : cells_[(static_cast<std::size_t>(z) * dims_[1] + y) * dims_[0] + x]) {
              consider(slot);
            }
          }
        }
      }
      gathered = true;
    }
  }
  if (!gathered) {
    for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
      if (entries_[slot].place == Place::Cells) consider(slot);
    }
  }
  for (std::uint32_t slot : large_) consider(slot);
  // There is no box to check here, and no stamp is needed, since a slot is in this list once and
  // in no other.
  for (std::uint32_t slot : everywhere_) {
    if (entries_[slot].order > after) out.push_back(slot);
  }
  std::sort(out.begin(), out.end(), byOrder);
}
