#pragma once
// Path strings of game data (Shift-JIS bytes, '\\' or '/' as separators). No helper splits a
// double-byte character: the trail byte of ソ or 表 is 0x5C and is not a separator.

#include <string>
#include <string_view>

// After the last '/' or '\'; the whole path without either.
std::string FileNameOf(std::string_view path);
// Up to and including the last '/' or '\'; empty without either.
std::string DirectoryOf(std::string_view path);
// Before the last '.'; empty without one.
std::string WithoutExtension(std::string_view path);
// Every "-sampler" removed (sampler names of model files become image names).
std::string RemoveSamplerSuffix(std::string_view name);
