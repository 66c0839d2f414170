#pragma once
// A flat open-addressing index over the items of a vector the caller owns (faces or segments),
// for the duplicate searches while a collision mesh is built. A key is a run of floats compared
// with ==: -0 and +0 hash alike, and a key holding a NaN equals nothing, so it is never stored
// and never found. Slots hold only a hash and an item index (8 bytes): building a large mesh
// costs mostly the fresh memory it touches, so the table stays small and the caller compares the
// item itself when the hashes agree.

#include <cstdint>
#include <cstring>
#include <vector>

namespace collision_detail {

class ExactKeyIndex {
 public:
  // False for a key with a NaN.
  template <std::size_t N>
  static bool Hash(const float (&values)[N], std::uint32_t& hash) {
    std::uint32_t bits[N];
    for (std::size_t i = 0; i < N; ++i) {
      const float f = values[i];
      if (f != f) return false;
      bits[i] = 0;
      if (f != 0.0f) std::memcpy(&bits[i], &f, sizeof bits[i]);
    }
    // Pairs of words through independent multiplications, then one final mix.
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < N; i += 2) {
      const std::uint64_t word = bits[i] | (i + 1 < N ? std::uint64_t{bits[i + 1]} << 32 : 0);
      h ^= (word ^ (i * 0x9E3779B97F4A7C15ull)) * (0xD6E8FEB86659FD93ull + 2 * i);
      h = (h << 23) | (h >> 41);
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 29;
    hash = static_cast<std::uint32_t>(h);
    return true;
  }

  // Starts loading the hash's first slot, so that a later search or insertion does not wait.
  void Prefetch(std::uint32_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }

  // Whether an item with this hash satisfies same(index).
  template <class Same>
  bool Contains(std::uint32_t hash, Same same) const {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.item == 0) return false;
      if (slot.hash == hash && same(slot.item - 1)) return true;
    }
  }

  void Insert(std::uint32_t hash, std::uint32_t index) {
    if ((count_ + 1) * 8 > slots_.size() * 5) Grow();
    Place(slots_, {hash, index + 1});
    ++count_;
  }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t item;  // index + 1; 0 marks an empty slot
  };

  static void Place(std::vector<Slot>& slots, Slot slot) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots[i].item != 0) i = (i + 1) & mask;
    slots[i] = slot;
  }

  // At most five eighths full, so that a miss ends after a few neighbouring slots.
  void Grow() {
    std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2, Slot{0, 0});
    for (const Slot& slot : slots_) {
      if (slot.item != 0) Place(bigger, slot);
    }
    slots_.swap(bigger);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace collision_detail
