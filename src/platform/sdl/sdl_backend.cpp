#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <string_view>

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
  SdlSession() { backendAlive = true; }
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  ~SdlSession() {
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
