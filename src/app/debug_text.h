#pragma once
// The two lines of debug text in the top-left corner of every frame, in the large font: the
// measured frame rate at (0, 0) and the last key code at (0, 24), each behind its configuration
// flag ("fps_display", "input_key_code_display").

// Draws the enabled lines. The view and projection in force before it are in force after it,
// whether or not a line was drawn.
void DrawDebugOverlayText();
