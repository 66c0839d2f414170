#pragma once
// The title screen: its picture and music.

// Prepares the title screen when it opens.
void SetUpTitle();
// The title picture, the whole "title" image untinted at (0, 0).
void DrawTitle();
