#include "platform/null/null_backend.h"

namespace platform {

bool NullWindow::Create(int w, int h, const std::string& title, std::string& error) {
  if (failCreate) {
    error = "window creation refused";
    return false;
  }
  width = w;
  height = h;
  title_ = title;
  return true;
}

bool NullWindow::PollEvent(WindowEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void NullWindow::Reset() {
  width = height = 0;
  failCreate = false;
  title_.clear();
  centred_ = shown_ = textInput_ = false;
  events_.clear();
}

void NullInput::Reset() {
  for (bool& d : down_) d = false;
  cursor_ = {};
  cursorVisible_ = true;
  warps_ = 0;
}

bool NullGraphicsDevice::ReadBackBuffer(Image& out) {
  out.width = width_;
  out.height = height_;
  out.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = static_cast<std::uint8_t>(clearColor >> 16);
    out.rgba[i + 1] = static_cast<std::uint8_t>(clearColor >> 8);
    out.rgba[i + 2] = static_cast<std::uint8_t>(clearColor);
    out.rgba[i + 3] = static_cast<std::uint8_t>(clearColor >> 24);
  }
  return true;
}

std::unique_ptr<IGraphicsDevice> NullBackend::CreateDevice(int width, int height, std::string& error) {
  if (failDevice) {
    error = "device creation refused";
    lastDevice = nullptr;
    return nullptr;
  }
  auto device = std::make_unique<NullGraphicsDevice>(width, height);
  lastDevice = device.get();
  return device;
}

bool NullBackend::SavePng(const std::string& path, const Image&) {
  savedPngs.push_back(path);
  return true;
}

void NullBackend::ResetAll() {
  window_.Reset();
  input_.Reset();
  clock_.Reset();
  messageBox_.boxes.clear();
  messageBox_.answerYes = false;
  lastDevice = nullptr;
  failDevice = false;
  savedPngs.clear();
}

}  // namespace platform
