#pragma once
// The transition curtain: the "transition" image over everything drawn before it.

// Nothing at transitionAlpha 0; otherwise the image at (0, 0) with colour
// (transitionAlpha << 24) | 0xFFFFFF.
void DrawTransition();
