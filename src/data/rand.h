#pragma once
// The game's pseudo-random generator, with the Windows C runtime's sequence and range
// (0..32767), so that every "Rand() % n" of the game draws what it drew on Windows.
// One process-wide state; unseeded it starts as srand(1) would.

#include <cstdint>

void SeedRand(std::uint32_t seed);
int Rand();

inline constexpr int kRandMax = 0x7FFF;
