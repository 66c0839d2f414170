#include "render/texture.h"

#include "core/path.h"
#include "data/file_system.h"
#include "data/report.h"
#include "data/sjis.h"
#include "platform/services.h"

void ApplyColorKey(Image& image, std::uint32_t colorKey) {
  if (colorKey == 0) return;
  const std::uint8_t a = static_cast<std::uint8_t>(colorKey >> 24);
  const std::uint8_t r = static_cast<std::uint8_t>(colorKey >> 16);
  const std::uint8_t g = static_cast<std::uint8_t>(colorKey >> 8);
  const std::uint8_t b = static_cast<std::uint8_t>(colorKey);
  const std::size_t pixels = image.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t* p = &image.rgba[i * 4];
    if (p[0] == r && p[1] == g && p[2] == b && p[3] == a) p[0] = p[1] = p[2] = p[3] = 0;
  }
}

bool DecodeTextureFile(const std::string& fullPath, std::uint32_t colorKey, Image& out, std::string& error) {
  const std::string hostPath = ResolveDataPath(fullPath);
  if (hostPath.empty()) {
    error = "no such file";
    return false;
  }
  Image image;
  if (!platform::Get().backend->LoadImage(hostPath, image, error)) return false;
  // A decoder that hands back fewer bytes than its size promises would make every later reader
  // run past the buffer.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    error = "bad image size";
    return false;
  }
  ApplyColorKey(image, colorKey);
  out = std::move(image);
  return true;
}

CTexture::~CTexture() = default;

bool CTexture::LoadTexture(IGraphicsDevice* device, std::uint32_t colorKey, const std::string& path) {
  const std::string fullPath = GetDataRoot() + path;
  Image image;
  std::string error;
  std::unique_ptr<ITexture> uploaded;
  if (DecodeTextureFile(fullPath, colorKey, image, error) && device != nullptr) {
    uploaded = device->CreateTexture(image, false, error);
  }
  if (uploaded == nullptr) {
    ReportFileOpenError(GamePathForReport(fullPath), "CTexture::LoadTexture");
    return false;
  }
  texture = std::move(uploaded);
  width = image.width;
  height = image.height;
  // The root ends with a separator, so the name after the last separator of the full path is
  // the one of the relative part; scanning only that part never reads the UTF-8 root as
  // Shift-JIS (whose lead bytes include UTF-8 continuation bytes).
  fileName = FileNameOf(path);
  return true;
}
