#include "platform/sdl/sdl_backend.h"

namespace platform {

std::unique_ptr<IBackend> CreateSdlBackend(std::string& error) {
  error = "SDL backend not built yet";
  return nullptr;
}

}  // namespace platform
