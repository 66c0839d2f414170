#pragma once
// The arrays of dropped models, kept for the models loaded next.
//
// A load writes each of a model's arrays once, and fresh memory costs a page fault per 4 KB on
// first touch: for a 1 MB model that is a fifth of the load. Models are dropped and loaded
// together (a scene change), so the arrays a dropped model gives back here are taken again by
// the next load instead of going back to the system. One set of spares per thread and element
// type, at most kKeepArrays arrays per type and kKeepBytes in all; what does not fit is freed.
// A spare is always empty, so a load sees only what it writes.
//
// Owns: the spare arrays. Calls nothing but the standard library.

#include <cstddef>
#include <utility>
#include <vector>

namespace model_memory {

inline constexpr std::size_t kKeepBytes = std::size_t{64} << 20;
inline constexpr std::size_t kKeepArrays = 8;

struct CSpareTotal {
  std::size_t bytes = 0;
  // Set when the thread's spares are being destroyed: arrays given back after that are freed.
  bool closed = false;
};
// Trivially destructible, so that it can still be read after the spare lists are gone.
inline thread_local CSpareTotal spareTotal;

template <class T>
struct CSpareArrays {
  std::vector<std::vector<T>> arrays;
  ~CSpareArrays() { spareTotal.closed = true; }
};
// A function's own thread_local, not a thread_local variable template: GCC 12 never destroys
// the latter when its thread ends, so every loading thread would leak its spares.
template <class T>
CSpareArrays<T>& SpareArrays() {
  thread_local CSpareArrays<T> spares;
  return spares;
}

}  // namespace model_memory

// array's memory joins the spares, or is freed when they are full; array is left empty.
template <class T>
void KeepModelArray(std::vector<T>& array) {
  using namespace model_memory;
  const std::size_t bytes = array.capacity() * sizeof(T);
  if (bytes == 0) return;
  if (spareTotal.closed || spareTotal.bytes + bytes > kKeepBytes || SpareArrays<T>().arrays.size() >= kKeepArrays) {
    std::vector<T>().swap(array);
    return;
  }
  array.clear();
  SpareArrays<T>().arrays.push_back(std::move(array));  // a vector moved from is empty
  spareTotal.bytes += bytes;
}

// Empties array and makes room for count elements in it, in the smallest spare that holds them
// when its own memory does not.
template <class T>
void ReserveModelArray(std::vector<T>& array, std::size_t count) {
  using namespace model_memory;
  array.clear();
  if (array.capacity() >= count || spareTotal.closed) {
    array.reserve(count);
    return;
  }
  auto& spares = SpareArrays<T>().arrays;
  std::size_t best = spares.size();
  for (std::size_t i = 0; i < spares.size(); ++i) {
    if (spares[i].capacity() >= count && (best == spares.size() || spares[i].capacity() < spares[best].capacity())) best = i;
  }
  if (best < spares.size()) {
    std::vector<T> spare = std::move(spares[best]);
    spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(best));
    spareTotal.bytes -= spare.capacity() * sizeof(T);
    KeepModelArray(array);
    array = std::move(spare);
  }
  array.reserve(count);
}
