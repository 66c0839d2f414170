#pragma once
// The null backend: no window, no display, no sound card. Every call is recorded so that tests
// can see what the game asked for, and every input is set by the test.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace platform {

class NullWindow : public IWindow {
 public:
  bool Create(int width, int height, const std::string& title, std::string& error) override;
  void SetTitle(const std::string& title) override { title_ = title; }
  std::string GetTitle() const override { return title_; }
  void Centre() override { centred_ = true; }
  void Show() override { shown_ = true; }
  bool IsShown() const override { return shown_; }
  bool PollEvent(WindowEvent& event) override;
  void SetTextInput(bool on) override { textInput_ = on; }
  void SetScale(int s) override { scale = s; }
  void SetFullscreen(bool on) override { fullscreen_ = on; }
  bool IsFullscreen() const override { return fullscreen_; }

  void PushEvent(const WindowEvent& event) { events_.push_back(event); }
  void Reset();

  int width = 0;
  int height = 0;
  int scale = 1;
  bool failCreate = false;
  bool centred() const { return centred_; }
  bool textInput() const { return textInput_; }

 private:
  std::string title_;
  bool centred_ = false;
  bool shown_ = false;
  bool textInput_ = false;
  bool fullscreen_ = false;
  std::deque<WindowEvent> events_;
};

class NullInput : public IInput {
 public:
  bool IsKeyDown(int vk) override { return vk >= 0 && vk < vk::Count && down_[vk]; }
  Point GetCursorPos() override { return cursor_; }
  void SetCursorPos(Point p) override { cursor_ = p; ++warps_; }
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }

  void SetKeyDown(int vk, bool down) {
    if (vk >= 0 && vk < vk::Count) down_[vk] = down;
  }
  void MovePointer(Point p) { cursor_ = p; }
  bool cursorVisible() const { return cursorVisible_; }
  int warps() const { return warps_; }
  void Reset();

 private:
  bool down_[vk::Count] = {};
  Point cursor_;
  bool cursorVisible_ = true;
  int warps_ = 0;
};

// A clock that moves only when told to, or by the time slept.
class NullClock : public IClock {
 public:
  std::uint32_t Ticks() override { return now_; }
  void Sleep(std::uint32_t ms) override {
    now_ += ms;
    slept_ += ms;
  }
  void Advance(std::uint32_t ms) { now_ += ms; }
  void Set(std::uint32_t ms) { now_ = ms; }
  std::uint64_t slept() const { return slept_; }
  void Reset() { now_ = 0; slept_ = 0; }

 private:
  std::uint32_t now_ = 0;
  std::uint64_t slept_ = 0;
};

class NullMessageBox : public IMessageBox {
 public:
  struct Box {
    BoxStyle style;
    std::string text;
    std::string caption;
  };
  bool Show(BoxStyle style, const std::string& text, const std::string& caption) override {
    boxes.push_back({style, text, caption});
    return style == BoxStyle::Question ? answerYes : true;
  }
  std::vector<Box> boxes;
  bool answerYes = false;
};

class NullTexture : public ITexture {
 public:
  NullTexture(const Image& source, bool withMipmaps) : image(source), mipmaps(withMipmaps) {}
  int Width() const override { return image.width; }
  int Height() const override { return image.height; }
  Image image;
  bool mipmaps;
};

// Every uniform name gets a location on request; the values set are kept by name.
class NullShaderProgram : public IShaderProgram {
 public:
  NullShaderProgram(std::string vertex, std::string fragment)
      : vertexSource(std::move(vertex)), fragmentSource(std::move(fragment)) {}
  int UniformLocation(const std::string& name) override;
  void SetFloats(int location, const float* values, int count) override { Store(location, values, count); }
  void SetVec4s(int location, const float* values, int count) override { Store(location, values, count * 4); }
  void SetMatrices(int location, const float* values, int count) override { Store(location, values, count * 16); }
  void SetInts(int location, const int* values, int count) override;
  // The floats last set for a uniform (ints are stored as floats); empty when never set.
  std::vector<float> Values(const std::string& name) const;
  int uploads = 0;
  std::string vertexSource;
  std::string fragmentSource;

 private:
  void Store(int location, const float* values, int count);
  std::vector<std::string> names_;
  std::vector<std::vector<float>> values_;
};

class NullGraphicsDevice : public GraphicsDeviceState {
 public:
  NullGraphicsDevice(int width, int height) : GraphicsDeviceState(width, height) {}

  struct DrawCall {
    PrimitiveType type;
    int primitiveCount;
    VertexFormat format;
    Matrix world, view, projection;
    IShaderProgram* program;
    ITexture* texture;
    std::vector<std::uint8_t> vertices;
  };

  void Clear(std::uint32_t argb, float) override {
    clearColor = argb;
    ++clears;
  }
  void BeginScene() override { ++scenes; }
  void EndScene() override {}
  PresentResult Present() override {
    ++presents;
    return presentResult;
  }
  void DrawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, VertexFormat format) override;
  std::unique_ptr<ITexture> CreateTexture(const Image& image, bool mipmaps, std::string& error) override;
  std::unique_ptr<IShaderProgram> CreateProgram(const std::string& vertexSource, const std::string& fragmentSource,
                                                std::string& log) override;
  // Set by a test: the next CreateProgram fails with this compiler log.
  std::string failProgramLog;
  int programsCreated = 0;
  // The null device draws nothing: the picture is the last clear colour.
  bool ReadBackBuffer(Image& out) override;

  std::uint32_t clearColor = 0;
  int clears = 0;
  int scenes = 0;
  int presents = 0;
  PresentResult presentResult = PresentResult::Ok;
  std::vector<DrawCall> draws;
};

class NullBackend : public IBackend {
 public:
  NullWindow& Window() override { return window_; }
  NullInput& Input() override { return input_; }
  NullClock& Clock() override { return clock_; }
  NullMessageBox& MessageBox() override { return messageBox_; }
  std::unique_ptr<IGraphicsDevice> CreateDevice(int width, int height, std::string& error) override;
  bool SavePng(const std::string& path, const Image& image) override;
  // The null backend decodes no files: it returns the images a test registered by host path,
  // and fails for any other.
  bool LoadImage(const std::string& hostPath, Image& out, std::string& error) override;
  std::map<std::string, Image> images;

  // The device made by the last CreateDevice (owned by the caller).
  NullGraphicsDevice* lastDevice = nullptr;
  bool failDevice = false;
  std::vector<std::string> savedPngs;
  void ResetAll();

 private:
  NullWindow window_;
  NullInput input_;
  NullClock clock_;
  NullMessageBox messageBox_;
};

}  // namespace platform
