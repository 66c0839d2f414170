#pragma once
// Structure checks of image files before they reach SDL2_image, whose decoders accept some cut
// files silently (a TGA or GIF short of its pixels, a JPEG without its end, a PNG without its
// IEND chunk) and fill what is missing with black. A game author gets a clear failure instead.
// Pure byte walks: every length read is bounded by what is left of the input. They need nothing
// but the bytes, so they sit in core, below the backend that runs them before decoding (the
// platform layer may include nothing above core).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when the file is whole as far as its format's framing tells; otherwise false with the
// reason. typeHint is the lower-case file extension ("tga" makes a file a TGA, as it does for the
// decoder); the other formats are recognised by their signatures, and files of formats not
// checked here (BMP, whose decoder checks its own reads, and the rest) pass.
bool CheckImageIntegrity(const std::uint8_t* data, std::size_t size, std::string_view typeHint, std::string& reason);
