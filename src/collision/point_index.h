#pragma once
// Numbers the distinct points a collision mesh is built from, for its duplicate searches. Points
// compare with float == (so -0 equals +0, and a point with a NaN equals nothing: it is never
// numbered and never found). A mesh has about half as many distinct corners as faces, so this
// table stays small enough to remain in cache while a large mesh is built, and everything else
// the searches read is found through the numbers: lists of recent faces and edges.

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math.h"

namespace collision_detail {

class PointIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The point's number, numbering it if it is new; kNone for a point with a NaN.
  std::uint32_t FindOrAdd(const Vector3& p) {
    std::uint32_t hash;
    if (!Hash(p, hash)) return kNone;
    if ((points_.size() + 1) * 8 > slots_.size() * 5) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.id == 0) {
        slot = {hash, static_cast<std::uint32_t>(points_.size() + 1)};
        points_.push_back(p);
        return slot.id - 1;
      }
      if (slot.hash == hash && Same(points_[slot.id - 1], p)) return slot.id - 1;
    }
  }

  // The point's number, or kNone when no equal point is numbered.
  std::uint32_t Find(const Vector3& p) const {
    std::uint32_t hash;
    if (slots_.empty() || !Hash(p, hash)) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.id == 0) return kNone;
      if (slot.hash == hash && Same(points_[slot.id - 1], p)) return slot.id - 1;
    }
  }

  std::size_t Count() const { return points_.size(); }
  const Vector3& Point(std::uint32_t id) const { return points_[id]; }

  static bool Same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t id;  // number + 1; 0 marks an empty slot
  };

  // False for a point with a NaN; -0 hashes as +0.
  static bool Hash(const Vector3& p, std::uint32_t& hash) {
    const float values[3] = {p.x, p.y, p.z};
    std::uint64_t bits[3];
    for (int i = 0; i < 3; ++i) {
      const float f = values[i];
      if (f != f) return false;
      std::uint32_t word = 0;
      if (f != 0.0f) std::memcpy(&word, &f, sizeof word);
      bits[i] = word;
    }
    std::uint64_t h = (bits[0] | bits[1] << 32) * 0x9E3779B97F4A7C15ull;
    h ^= (bits[2] ^ (h >> 29)) * 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 29;
    hash = static_cast<std::uint32_t>(h);
    return true;
  }

  // At most five eighths full, so that a search ends after a few neighbouring slots.
  void Grow() {
    std::vector<Slot> bigger(slots_.empty() ? 256 : slots_.size() * 2, Slot{0, 0});
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.id == 0) continue;
      std::size_t i = slot.hash & mask;
      while (bigger[i].id != 0) i = (i + 1) & mask;
      bigger[i] = slot;
    }
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::vector<Vector3> points_;
};

}  // namespace collision_detail
