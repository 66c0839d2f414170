#pragma once
// The game state as JSON, for automated runs (--state). Wall-clock fields are "playSeconds" and
// "measuredFps"; everything else depends only on the data, the seed and the input.

#include <string>

class CModelViewer;
// While set, the dump also holds the viewer's model: "model" (materials, counts, bounds, bones,
// motion, frame) and "skinned" (every skinned position, loader axes).
void SetStateModelViewer(const CModelViewer* viewer);

std::string BuildStateJson();
// Written to a temporary file first and renamed, so a reader never sees half a dump.
bool WriteStateFile(const std::string& path);
