#pragma once
// platform: the machine, behind interfaces.
//
// Owns: the interfaces through which the game reaches the machine (platform/services.h: the main
// window and its events, keyboard and mouse, the system cursor, the millisecond clock, message
// boxes, PNG output; platform/graphics_device.h; platform/audio.h; platform/glyph_source.h) and
// their implementations: platform/sdl/ (SDL2 and OpenGL 3.3, kept thin), platform/freetype/
// (glyphs through FreeType and fontconfig) and platform/null/ (no window: it records what it is
// asked, so the game runs in unit tests).
// May call: core. The backends under platform/sdl/ and platform/freetype/ are the only code of the
// tree that includes SDL, OpenGL, FreeType or fontconfig headers.
// Called by: every layer above through platform::Get(); only app/main.cpp names the backends.
// All text crossing this layer is UTF-8; Shift-JIS is converted by the caller.
