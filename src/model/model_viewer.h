#pragma once
// The model viewer: one model of the model table shown through the game's effect under fixed
// lights, turning by a fixed angle per frame, playing a motion or holding a timeline frame.
// Everything it draws depends on the frame number only, so the same pose and frame give the
// same picture. The shell drives it (set-up once after the tables, then Update and Draw per
// frame) and writes Report() into its state dump.

#include <memory>
#include <string>
#include <vector>

#include "model/motion_controller.h"
#include "platform/graphics_device.h"
#include "core/math.h"

class Collada;
class CModelTextures;
class ModelDB;

struct ModelViewReport {
  struct Material {
    std::string name, id, textureFile;  // Shift-JIS
    Vector4 diffuse;
    std::size_t corners = 0;
  };
  struct Bone {
    std::string name, parent;  // Shift-JIS; the parent of a top-level bone is "RootBone"
    std::size_t keys = 0;
    Vector3 head;  // the posed bone's origin (its world matrix's translation), loader axes
  };
  std::string modelId;
  std::vector<Material> materials;
  std::size_t positions = 0, normals = 0, uvs = 0;
  Vector3 min, max;
  std::vector<Bone> bones;
  std::string motion;  // the current motion id, empty without one
  float frame = 0.0f;  // the timeline frame shown
  std::vector<Vector3> skinned;  // every position of the position array, loader axes
};

class CModelViewer {
 public:
  // Degrees the model turns per frame.
  static constexpr float kTurnDegrees = 2.0f;

  // The context plays the motion's sound frames; it outlives the viewer.
  explicit CModelViewer(IMotionContext& motionContext) : motionContext_(motionContext) {}

  // False (with a reason) when the model id is not in the model table. motion: play that motion
  // in a loop (empty: the model's idle). hasPose: hold timeline frame poseFrame instead.
  bool Setup(const std::string& modelId, const std::string& motion, bool hasPose, float poseFrame, std::string& error);
  // One frame: the motion advances (or the pose is held) and the model is skinned; frameNumber
  // (from 1) sets the turn.
  void Update(long long frameNumber);
  // The camera framing the bounding box, the fixed lights, and the model through the effect.
  void Draw(IGraphicsDevice& device);
  ModelViewReport Report() const;

 private:
  class Owner : public IMotionOwner {
   public:
    const std::string& GetModelId() const override { return id; }
    std::string GetRightHandName() const override { return {}; }
    std::string GetLeftHandName() const override { return {}; }
    void Attack(const std::string&) override {}
    std::string id;
  };

  IMotionContext& motionContext_;
  std::string modelId_;
  Collada* model_ = nullptr;
  const CModelTextures* textures_ = nullptr;
  std::int32_t pass_ = 0;
  Owner owner_;
  std::unique_ptr<MotionController> controller_;
  bool hasPose_ = false;
  float poseFrame_ = 0.0f;
  float shownFrame_ = 0.0f;
  long long frameNumber_ = 0;
};
