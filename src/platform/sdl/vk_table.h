#pragma once
// SDL keys and mouse buttons as Windows virtual-key codes.
//
// One explicit table serves both directions: key events are mapped by key code (the layout's
// letter, as WM_KEYDOWN reports it), and key state is read at the scancode that currently
// produces that key code, so 'A' is the key labelled A on an AZERTY keyboard too.

#include <SDL.h>

#include <cstdint>

namespace platform::sdl {

// The VK code a key event reports (the generic 0x10/0x11/0x12 for either shift, control or
// alt, as WM_KEYDOWN does); 0 for keys the game has no code for.
int VkFromKeycode(SDL_Keycode key);

// SDL button number (SDL_BUTTON_LEFT..SDL_BUTTON_X2) to VK; 0 for others.
// SDL numbers the right button 3, Windows calls it VK 2.
int VkFromMouseButton(int button);

// Whether vk is down, given SDL's keyboard state array (numKeys entries, indexed by scancode)
// and mouse button mask. Left/right variants (0xA0..0xA5) read one key, the generic codes
// either; out-of-range codes are never down.
bool IsVkDown(int vk, const std::uint8_t* keys, int numKeys, std::uint32_t buttons);

}  // namespace platform::sdl
