#pragma once
// The play timer: wall-clock time since the current game was started or loaded, plus the time
// its save carried. It runs in every mode, also while the window is inactive. Tick differences
// are unsigned 32-bit, so the timer stays right when the millisecond clock wraps.

#include <cstdint>
#include <string>

// The milliseconds the play timer and the frame-rate measurement read: the platform clock, or
// with the frame clock on the frames run times the frame period (wrapping as the clock does).
std::uint32_t GameClockTicks();
// Starts counting now from baseSeconds (0 for a new game, the save's value for a loaded one).
void StartPlayTimer(std::int32_t baseSeconds);
// Whole seconds played: the base plus the truncated seconds since the start. This is what a
// save stores; it saturates at the int32 limit instead of wrapping.
std::int32_t GetPlaySeconds();
// "HH:MM:SS"; the hours have at least two digits and no upper limit.
std::string FormatPlayTime(std::int32_t seconds);
// "経過時間 " and the formatted play time in the large font at (x, y); the view and projection
// are put back afterwards.
void DrawPlayTime(std::int32_t x, std::int32_t y);
