#pragma once
// The one graphics device of the game and the fixed default state every drawing assumes.

#include <memory>

class IGraphicsDevice;

// Creates the device on the main window for the back-buffer size and sets its default states.
// On failure shows the device box and returns false.
bool CreateDevice(int width, int height);
// The device made by CreateDevice (owned here until the process ends or ReleaseDevice).
std::unique_ptr<IGraphicsDevice>& DeviceStorage();
void ReleaseDevice();

void SetDefaultStates(int width, int height);
// The fps and key-code lines; the transforms are saved and restored even when both are off.
void DrawDebugOverlay();
