/*
 * Steps one 32-bit state by a multiply and an add, wrapping modulo 2^32.
 */
#include "data/rand.h"

#include "core/process_state.h"

namespace {
std::uint32_t& State() {
  static std::uint32_t state = 1;
  return state;
}
}  // namespace

void SeedRand(std::uint32_t seed) { State() = seed; }

int Rand() {
  std::uint32_t& state = State();
  state = state * 214013u + 2531011u;
  // Bits 16 to 30 are returned: from state 1 the step gives 2745024, and the first draw is 41.
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

namespace {
const ProcessStateReset kRandomGeneratorReset("random generator", ResetStage::Data, [] { State() = 1; });
}  // namespace
