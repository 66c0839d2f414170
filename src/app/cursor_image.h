#pragma once
// The software mouse cursor: one of three images drawn at the pointer, chosen by cursorKind.

// 0 "search_cursor" and 1 "found_cursor" 8 pixels left of and above the pointer at half
// opacity; 2 "select_cursor" at the pointer; any other kind draws nothing.
void DrawCursorImage();
