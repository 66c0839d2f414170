#pragma once
// Textures of 2-D images loaded from the game's image files.
//
// Decoding (file to RGBA, colour key) runs on the CPU and is separate from the upload to the
// device, so the first half is testable without a GPU. A file keeps its size: the texture is as
// large as the picture (no power-of-two rounding), so an unscaled draw shows it pixel for pixel.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics_device.h"
#include "platform/image.h"

// Pixels exactly equal to the ARGB key (alpha included) become transparent black (0, 0, 0, 0).
// A key of 0 keys nothing.
void ApplyColorKey(Image& image, std::uint32_t colorKey);

// Decodes the game path fullPath through the backend and applies the colour key. False (with a
// reason in error) when the file is missing, refused or cannot be decoded; reports nothing.
bool DecodeTextureFile(const std::string& fullPath, std::uint32_t colorKey, Image& out, std::string& error);

class CTexture {
 public:
  CTexture() = default;
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;
  virtual ~CTexture();

  // Loads the data root + path (a Shift-JIS game path with '\' separators) onto device,
  // without mipmaps; a null device loads nothing and fails like an unreadable file. On failure shows the file-open box with the full path, captioned
  // "CTexture::LoadTexture", and returns false.
  bool LoadTexture(IGraphicsDevice* device, std::uint32_t colorKey, const std::string& path);

  // The device texture; null until a load succeeded.
  std::unique_ptr<ITexture> texture;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::string fileName;
};
