#pragma once
// Windows virtual-key codes: the key numbering every part of the game uses (keyHold, input
// scripts, the key-code overlay). Backends map their own key and button ids onto these.

#include <string>
#include <string_view>

namespace vk {
constexpr int LButton = 0x01;
constexpr int RButton = 0x02;
constexpr int Cancel = 0x03;
constexpr int MButton = 0x04;
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Pause = 0x13;
constexpr int Capital = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Key0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr int KeyA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr int Numpad0 = 0x60;
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr int F11 = F1 + 10;
constexpr int F12 = F1 + 11;
constexpr int LShift = 0xA0;
constexpr int RShift = 0xA1;
constexpr int LControl = 0xA2;
constexpr int RControl = 0xA3;
constexpr int LMenu = 0xA4;
constexpr int RMenu = 0xA5;
constexpr int Count = 256;

// Name used by input scripts ("ESCAPE", "A", "F1", "LBUTTON") or a decimal code; -1 if unknown.
int FromName(std::string_view name);
// Script name of a code: its symbolic name when it has one, else the decimal code.
std::string ToName(int code);
}  // namespace vk
