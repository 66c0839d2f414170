#pragma once
// Textures and linked programs of the OpenGL device.
//
// Each owns its GL name. The caller owns the objects, so one may outlive its device: it holds
// a shared link to the device, which the device clears when it goes (deleting its context frees
// every name), and then its destructor and setters do nothing. While the device lives, a
// destroyed texture or program is first unbound from the device, so no draw uses a dead name.

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics_device.h"

namespace platform::sdl {

class GlDevice;

// What a resource knows of its device; the device nulls it in its destructor.
struct GlDeviceLink {
  GlDevice* device = nullptr;
};

class GlTexture : public ITexture {
 public:
  GlTexture(std::shared_ptr<GlDeviceLink> link, GLuint name, int width, int height, bool mipmaps)
      : link_(std::move(link)), name_(name), width_(width), height_(height), mipmaps_(mipmaps) {}
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;
  ~GlTexture() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  GLuint Name() const { return name_; }
  bool HasMipmaps() const { return mipmaps_; }
  const GlDevice* Device() const { return link_->device; }

 private:
  std::shared_ptr<GlDeviceLink> link_;
  GLuint name_;
  int width_;
  int height_;
  bool mipmaps_;
};

class GlProgram : public IShaderProgram {
 public:
  // Compiles and links an effect pass; null with both compile logs (and the link log) on failure.
  static std::unique_ptr<GlProgram> Build(std::shared_ptr<GlDeviceLink> link, const std::string& vertexSource,
                                          const std::string& fragmentSource, std::string& log);
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  ~GlProgram() override;

  int UniformLocation(const std::string& name) override;
  void SetFloats(int location, const float* values, int count) override;
  void SetVec4s(int location, const float* values, int count) override;
  void SetMatrices(int location, const float* values, int count) override;
  void SetInts(int location, const int* values, int count) override;

  GLuint Name() const { return name_; }
  const GlDevice* Device() const { return link_->device; }
  // The device's own uniforms in the wrapper main() (the half-pixel shift and the depth remap).
  GLint PixelShiftLocation() const { return pixelShift_; }
  GLint RemapDepthLocation() const { return remapDepth_; }

 private:
  GlProgram(std::shared_ptr<GlDeviceLink> link, GLuint name);
  void ReadUniforms(const std::string& vertexSource, const std::string& fragmentSource);
  // The uniform slot at a location: its GL type and how many array elements start there.
  struct Slot {
    GLint location;
    GLenum type;
    GLint remaining;
  };
  const Slot* Find(int location) const;
  bool MakeCurrent();
  void UploadFloats(int location, const float* values, int floatCount);

  std::shared_ptr<GlDeviceLink> link_;
  GLuint name_;
  GLint pixelShift_ = -1;
  GLint remapDepth_ = -1;
  std::vector<Slot> slots_;
};

}  // namespace platform::sdl
