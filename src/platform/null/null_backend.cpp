/*
 * Implements the platform interfaces in plain memory, so the calling code can run without a
 * display. Tests put events, images and failure switches in, the platform calls read them, and
 * what was asked stays behind in fields and lists to be checked. NullBackend keeps one window,
 * input, clock and message box for its lifetime, while each device is handed to its caller and
 * only remembered by pointer.
 */
#include "platform/null/null_backend.h"

namespace platform {

// A refusal leaves the earlier size and title in place, and failCreate stays set until Reset.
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

// Oldest event first; with none queued, event is left untouched.
bool NullWindow::PollEvent(WindowEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void NullWindow::Reset() {
  width = height = 0;
  scale = 1;
  failCreate = false;
  fullscreen_ = false;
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

// A location is the index into names_ and values_, which must grow together. The first two new
// names get 0 and 1, and asking again returns the same number. No name is ever refused with -1.
int NullShaderProgram::UniformLocation(const std::string& name) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  names_.push_back(name);
  values_.emplace_back();
  return static_cast<int>(names_.size() - 1);
}

// Counts floats, so SetMatrices with 2 matrices arrives as 32. Each store replaces the whole
// earlier value, and an ignored call leaves uploads unchanged.
void NullShaderProgram::Store(int location, const float* values, int count) {
  if (location < 0 || location >= static_cast<int>(values_.size()) || count < 0 || values == nullptr) return;
  values_[static_cast<std::size_t>(location)].assign(values, values + count);
  ++uploads;
}

void NullShaderProgram::SetInts(int location, const int* values, int count) {
  // Checked before Store does, because building the vector already reads through the pointer.
  if (values == nullptr) return;
  std::vector<float> asFloats(values, values + (count > 0 ? count : 0));
  Store(location, asFloats.data(), count);
}

std::vector<float> NullShaderProgram::Values(const std::string& name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return values_[i];
  }
  return {};
}

void NullGraphicsDevice::DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices,
                                         VertexFormat format) {
  std::size_t stride = format == VertexFormat::PNT ? sizeof(VertexPNT)
                       : format == VertexFormat::PC ? sizeof(VertexPC)
                                                     : sizeof(VertexPCT);
  // Stays 0 for a non-positive primitiveCount: the draw is still recorded, but no vertex is read.
  // Four triangles take 12 vertices as a list, 6 as a strip or fan.
  std::size_t count = 0;
  if (primitiveCount > 0) {
    std::size_t n = static_cast<std::size_t>(primitiveCount);
    switch (type) {
      case PrimitiveType::PointList: count = n; break;
      case PrimitiveType::LineList: count = 2 * n; break;
      case PrimitiveType::LineStrip: count = n + 1; break;
      case PrimitiveType::TriangleList: count = 3 * n; break;
      case PrimitiveType::TriangleStrip:
      case PrimitiveType::TriangleFan: count = n + 2; break;
    }
  }
  DrawCall call{type, primitiveCount, format, GetTransform(TransformType::World), GetTransform(TransformType::View),
                GetTransform(TransformType::Projection), GetProgram(), GetTexture(0), {}};
  if (vertices != nullptr) {
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // Copied, so the record outlives the caller's array.
    call.vertices.assign(bytes, bytes + count * stride);
  }
  draws.push_back(std::move(call));
}

std::unique_ptr<ITexture> NullGraphicsDevice::CreateTexture(const Image& image, bool mipmaps, std::string& error) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "empty or short image";
    return nullptr;
  }
  return std::make_unique<NullTexture>(image, mipmaps);
}

std::unique_ptr<IShaderProgram> NullGraphicsDevice::CreateProgram(const std::string& vertexSource,
                                                                  const std::string& fragmentSource, std::string& log) {
  if (!failProgramLog.empty()) {
    log = failProgramLog;
    // One failure per log set: the next call succeeds, unlike failDevice, which holds until
    // cleared.
    failProgramLog.clear();
    return nullptr;
  }
  ++programsCreated;
  return std::make_unique<NullShaderProgram>(vertexSource, fragmentSource);
}

bool NullGraphicsDevice::ReadBackBuffer(Image& out) {
  out.width = width_;
  out.height = height_;
  out.rgba.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
    // The colour is packed as ARGB and the casts keep the low byte, so 0xFF102030 becomes the
    // bytes 10, 20, 30, FF.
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
  // Valid only while the caller keeps the device alive.
  lastDevice = device.get();
  return device;
}

bool NullBackend::SavePng(const std::string& path, const Image&) {
  savedPngs.push_back(path);
  return true;
}

// Paths must match exactly; on failure out is unchanged.
bool NullBackend::LoadImage(const std::string& hostPath, Image& out, std::string& error) {
  auto found = images.find(hostPath);
  if (found == images.end()) {
    error = "no image registered for " + hostPath;
    return false;
  }
  out = found->second;
  return true;
}

// Devices already handed out are forgotten here, not destroyed.
void NullBackend::ResetAll() {
  images.clear();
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
