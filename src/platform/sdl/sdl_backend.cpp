#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <vector>

#include "core/image_check.h"
#include "platform/sdl/gl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

// SDL keeps one global state; a second backend's SDL_Quit would pull it from under the first.
bool backendAlive = false;

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Whether the SDL_VIDEODRIVER setting (a driver name or a comma-separated list) names driver.
bool DriverRequested(const char* setting, std::string_view driver) {
  if (setting == nullptr) return false;
  std::string_view rest(setting);
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    if (SameName(rest.substr(0, comma), driver)) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// Quits SDL when the backend goes; declared first, it outlives the window.
struct SdlSession {
  SdlSession() {
    backendAlive = true;
    // The other formats need no set-up; a missing PNG or JPEG library shows as a load failure.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() {
    IMG_Quit();
    SDL_Quit();
    backendAlive = false;
  }
};

class SdlBackend : public IBackend {
 public:
  SdlBackend() : input_(window_), messageBox_(window_) {}

  IWindow& Window() override { return window_; }
  IInput& Input() override { return input_; }
  IClock& Clock() override { return clock_; }
  IMessageBox& MessageBox() override { return messageBox_; }

  std::unique_ptr<IGraphicsDevice> CreateDevice(int width, int height, std::string& error) override {
    return sdl::GlDevice::Create(window_.Handle(), width, height, error);
  }

  bool SavePng(const std::string& path, const Image& image) override;
  bool LoadImage(const std::string& hostPath, Image& out, std::string& error) override;

 private:
  SdlSession session_;
  sdl::SdlWindow window_;
  sdl::SdlInput input_;
  sdl::SdlClock clock_;
  sdl::SdlMessageBox messageBox_;
};

bool SdlBackend::SavePng(const std::string& path, const Image& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  const std::size_t bytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.rgba.size() < bytes) return false;
  // SDL only reads the pixels here, but its surface type wants them writable.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return false;
  const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

// The extension of the file name (without the dot), the decoder's type hint; empty for none.
std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) {
    error = path + ": no such file";
    return false;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, failure);
  // SDL reads memory through an int count.
  if (failure || size > static_cast<std::uintmax_t>(std::numeric_limits<int>::max())) {
    error = path + ": the file cannot be read whole";
    return false;
  }
  if (size == 0) {
    error = path + ": the file is empty";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = path + ": the file cannot be read";
    return false;
  }
  return true;
}

bool SdlBackend::LoadImage(const std::string& hostPath, Image& out, std::string& error) {
  const std::string ext = Extension(hostPath);
  // Formats the decoder lacks or that need float pixels; refused like an unreadable file.
  if (ext == "dds" || ext == "hdr" || ext == "pfm") {
    error = hostPath + ": the ." + ext + " image format is not supported";
    return false;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadFile(hostPath, bytes, error)) return false;
  std::string damage;
  if (!CheckImageIntegrity(bytes.data(), bytes.size(), ext, damage)) {
    error = hostPath + ": " + damage;
    return false;
  }
  SDL_RWops* file = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (file == nullptr) {
    error = hostPath + ": " + SDL_GetError();
    return false;
  }
  // The hint is what lets TGA (which has no signature) decode; the others are recognised by
  // their contents whatever the name says.
  SDL_Surface* decoded = IMG_LoadTyped_RW(file, 1, ext.empty() ? nullptr : ext.c_str());
  if (decoded == nullptr) {
    error = hostPath + ": " + IMG_GetError();
    return false;
  }
  // R, G, B, A bytes in memory; a format without alpha converts to opaque pixels.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (rgba == nullptr) {
    error = hostPath + ": " + SDL_GetError();
    return false;
  }
  bool ok = false;
  if (rgba->w <= 0 || rgba->h <= 0) {
    error = hostPath + ": the image is empty";
  } else if (SDL_LockSurface(rgba) != 0) {
    error = hostPath + ": " + SDL_GetError();
  } else {
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(rowBytes * static_cast<std::size_t>(rgba->h));
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
      std::memcpy(&out.rgba[static_cast<std::size_t>(y) * rowBytes],
                  pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), rowBytes);
    }
    SDL_UnlockSurface(rgba);
    ok = true;
  }
  SDL_FreeSurface(rgba);
  return ok;
}

}  // namespace

std::unique_ptr<IBackend> CreateSdlBackend(std::string& error) {
  if (backendAlive) {
    error = "an SDL backend already exists";
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL_Init: ") + SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // With no display SDL quietly picks a driver that shows nothing; a player would see a game
  // that seems to run but has no window. Only a run that asked for it gets one.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  if ((SameName(name, "offscreen") || SameName(name, "dummy")) &&
      !DriverRequested(SDL_GetHint(SDL_HINT_VIDEODRIVER), name)) {
    error = "no display available (SDL fell back to the '" + std::string(name) +
            "' video driver; set SDL_VIDEODRIVER=" + std::string(name) + " to run without a display)";
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlBackend>();
}

}  // namespace platform
