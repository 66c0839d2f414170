/*
 * Translates SDL key codes and mouse buttons to virtual-key codes for events, and answers from
 * SDL's state arrays whether a virtual key is held. Letters and digits are mapped by arithmetic in
 * both directions; other keys go through one table, searched forwards for an event and backwards
 * for a state query. A state query tries the mouse buttons first, then letters and digits, then
 * the table. Nothing here keeps state: the caller passes in the keyboard array and button mask.
 */
#include "platform/sdl/vk_table.h"

#include <array>

#include "core/keys.h"

namespace platform::sdl {
namespace {

// One physical key per row, so a code shared by two keys takes two rows.
struct KeyEntry {
  SDL_Keycode key;
  int vk;      // what a key event reports
  int sideVk;  // the left/right code whose state this key also is, or 0
};

// Keys other than letters and digits. Several keys may share an event code (both Return keys,
// both shifts); IsVkDown reads all of them.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, vk::Back, 0},
    {SDLK_TAB, vk::Tab, 0},
    {SDLK_RETURN, vk::Return, 0},
    {SDLK_KP_ENTER, vk::Return, 0},
    {SDLK_LSHIFT, vk::Shift, vk::LShift},
    {SDLK_RSHIFT, vk::Shift, vk::RShift},
    {SDLK_LCTRL, vk::Control, vk::LControl},
    {SDLK_RCTRL, vk::Control, vk::RControl},
    {SDLK_LALT, vk::Menu, vk::LMenu},
    {SDLK_RALT, vk::Menu, vk::RMenu},
    {SDLK_PAUSE, vk::Pause, 0},
    {SDLK_CAPSLOCK, vk::Capital, 0},
    {SDLK_ESCAPE, vk::Escape, 0},
    {SDLK_SPACE, vk::Space, 0},
    {SDLK_PAGEUP, vk::Prior, 0},
    {SDLK_PAGEDOWN, vk::Next, 0},
    {SDLK_END, vk::End, 0},
    {SDLK_HOME, vk::Home, 0},
    {SDLK_LEFT, vk::Left, 0},
    {SDLK_UP, vk::Up, 0},
    {SDLK_RIGHT, vk::Right, 0},
    {SDLK_DOWN, vk::Down, 0},
    {SDLK_PRINTSCREEN, 0x2C, 0},
    {SDLK_INSERT, vk::Insert, 0},
    {SDLK_DELETE, vk::Delete, 0},
    {SDLK_LGUI, 0x5B, 0},
    {SDLK_RGUI, 0x5C, 0},
    {SDLK_APPLICATION, 0x5D, 0},
    {SDLK_KP_0, vk::Numpad0 + 0, 0},
    {SDLK_KP_1, vk::Numpad0 + 1, 0},
    {SDLK_KP_2, vk::Numpad0 + 2, 0},
    {SDLK_KP_3, vk::Numpad0 + 3, 0},
    {SDLK_KP_4, vk::Numpad0 + 4, 0},
    {SDLK_KP_5, vk::Numpad0 + 5, 0},
    {SDLK_KP_6, vk::Numpad0 + 6, 0},
    {SDLK_KP_7, vk::Numpad0 + 7, 0},
    {SDLK_KP_8, vk::Numpad0 + 8, 0},
    {SDLK_KP_9, vk::Numpad0 + 9, 0},
    {SDLK_KP_MULTIPLY, vk::Multiply, 0},
    {SDLK_KP_PLUS, vk::Add, 0},
    {SDLK_KP_MINUS, vk::Subtract, 0},
    {SDLK_KP_PERIOD, vk::Decimal, 0},
    {SDLK_KP_DIVIDE, vk::Divide, 0},
    {SDLK_F1, vk::F1 + 0, 0},
    {SDLK_F2, vk::F1 + 1, 0},
    {SDLK_F3, vk::F1 + 2, 0},
    {SDLK_F4, vk::F1 + 3, 0},
    {SDLK_F5, vk::F1 + 4, 0},
    {SDLK_F6, vk::F1 + 5, 0},
    {SDLK_F7, vk::F1 + 6, 0},
    {SDLK_F8, vk::F1 + 7, 0},
    {SDLK_F9, vk::F1 + 8, 0},
    {SDLK_F10, vk::F1 + 9, 0},
    {SDLK_F11, vk::F11, 0},
    {SDLK_F12, vk::F12, 0},
    {SDLK_NUMLOCKCLEAR, 0x90, 0},
    {SDLK_SCROLLLOCK, 0x91, 0},
    // The punctuation keys of a US layout (VK_OEM_*), by the character they type.
    {SDLK_SEMICOLON, 0xBA, 0},
    {SDLK_EQUALS, 0xBB, 0},
    {SDLK_COMMA, 0xBC, 0},
    {SDLK_MINUS, 0xBD, 0},
    {SDLK_PERIOD, 0xBE, 0},
    {SDLK_SLASH, 0xBF, 0},
    {SDLK_BACKQUOTE, 0xC0, 0},
    {SDLK_LEFTBRACKET, 0xDB, 0},
    {SDLK_BACKSLASH, 0xDC, 0},
    {SDLK_RIGHTBRACKET, 0xDD, 0},
    {SDLK_QUOTE, 0xDE, 0},
};

// The key code that VK 'A'..'Z' or '0'..'9' stands for, or 0.
SDL_Keycode KeycodeOfAlphanumeric(int code) {
  if (code >= 'A' && code <= 'Z') return SDLK_a + (code - 'A');
  if (code >= '0' && code <= '9') return SDLK_0 + (code - '0');
  return 0;
}

bool KeyDown(SDL_Keycode key, const std::uint8_t* keys, int numKeys) {
  // The array is indexed by scancode, so the key code is first looked up in the current layout. A
  // key the layout lacks gives SDL_SCANCODE_UNKNOWN and reads as up; the bound on numKeys keeps
  // the index inside the caller's array.
  SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
  return scancode > SDL_SCANCODE_UNKNOWN && scancode < numKeys && keys[scancode] != 0;
}

}  // namespace

int VkFromKeycode(SDL_Keycode key) {
  // SDL's letter key codes are lower case, virtual keys upper case: SDLK_c is SDLK_a + 2 and gives
  // 'A' + 2, 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  for (const KeyEntry& entry : kKeys) {
    if (entry.key == key) return entry.vk;
  }
  return 0;
}

int VkFromMouseButton(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return vk::LButton;
    case SDL_BUTTON_RIGHT: return vk::RButton;
    case SDL_BUTTON_MIDDLE: return vk::MButton;
    case SDL_BUTTON_X1: return 0x05;
    case SDL_BUTTON_X2: return 0x06;
    default: return 0;
  }
}

bool IsVkDown(int code, const std::uint8_t* keys, int numKeys, std::uint32_t buttons) {
  if (code <= 0 || code >= vk::Count) return false;
  // Mouse buttons come before the null check on keys, so they can be read without a keyboard
  // array. SDL_BUTTON turns a number into its mask bit: right is button 3, mask 4.
  for (int button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button) {
    if (VkFromMouseButton(button) == code) return (buttons & SDL_BUTTON(button)) != 0;
  }
  if (keys == nullptr) return false;
  if (SDL_Keycode key = KeycodeOfAlphanumeric(code); key != 0) return KeyDown(key, keys, numKeys);
  for (const KeyEntry& entry : kKeys) {
    // A row that matches but is up doesn't end the search: with only right shift held, vk::Shift
    // passes the left row and succeeds on the right one. A sideVk of 0 can't match, since code is
    // positive here.
    if ((entry.vk == code || entry.sideVk == code) && KeyDown(entry.key, keys, numKeys)) return true;
  }
  return false;
}

}  // namespace platform::sdl
