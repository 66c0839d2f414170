#pragma once
// Modal message boxes over SDL_ShowMessageBox, owned by the main window once it exists.

#include "platform/services.h"

namespace platform::sdl {

class SdlWindow;

class SdlMessageBox : public IMessageBox {
 public:
  explicit SdlMessageBox(const SdlWindow& window) : window_(window) {}

  // Without a display the box goes to standard error and the default answer is taken: true for
  // the OK boxes, false ("いいえ") for a question.
  bool Show(BoxStyle style, const std::string& text, const std::string& caption) override;

 private:
  const SdlWindow& window_;
};

}  // namespace platform::sdl
