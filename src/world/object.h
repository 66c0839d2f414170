#pragma once
// The world object: everything that exists in a scene derives from IObject. An object combines
// an optional shared model of the model table (never owned: the table owns it and every object
// with that model id shares it), a posture (its world matrix), a collider built from the model's
// collision shape, an action manager that runs timed actions and the object's script, an
// optional event script and a variable store. Characters (world/motion_object.h) add motion,
// dynamics, status, equipment and a round shadow; scenery, markers and lights are in
// world/static_objects.h.
//
// Objects are made only by ObjectFactory::Create (world/scene.h) and live in a CWorld
// (world/world_list.h), which destroys them. An object implements what its collider
// (collision/probe.h) and scripts (script/script_host.h) need of it.

#include <cstdint>
#include <memory>
#include <string>

#include "collision/collider.h"
#include "collision/probe.h"
#include "core/math.h"
#include "model/model_draw.h"
#include "render/shader.h"
#include "script/script_host.h"
#include "world/posture.h"

class ActionMgr;
class Collada;
class CollisionMesh;
class CVariable;
class CWorld;
class CWorldIndex;
class IObject;
class ModelDB;
class ObjectInitInfo;
class ScriptMgr;

// The posture of a world object. Every change of its matrix tells the object, whose entry in the
// world's index then takes the new bounds before the next probe.
class CObjectPosture final : public CPosture {
 public:
  explicit CObjectPosture(IObject& owner) : owner_(owner) {}

 protected:
  void Changed() override;

 private:
  IObject& owner_;
};

class IObject : public IColliderOwner, public IScriptObject {
 public:
  // Builds the object from the record, in this order: defaults, SetModel (the record's model id),
  // alive, enable and display, radius and length from the model table (1.0 for an id it lacks),
  // the script file name, the posture (scale, rotation, translation of the record), the action
  // manager, the script (loaded when the file name is not empty; without it when the load fails,
  // which has reported itself), the variables, and last the unique id. world is the world the
  // object will live in; it outlives the object.
  IObject(CWorld& world, const ObjectInitInfo& info);
  ~IObject() override;
  IObject(const IObject&) = delete;
  IObject& operator=(const IObject&) = delete;

  // The class name of the state dump and the log: "NullObject", "StaticObject", "LightObject",
  // "NPC", "Player".
  virtual const char* ClassName() const = 0;

  // alive := 0: the world destroys the object at its next update.
  void Kill() override { alive_ = 0; }
  // "model_id=...\n" and "script_file_name=...\n" when not empty, then the posture's text.
  virtual void WriteText(std::FILE* file) const;
  // Returns alive; the world destroys the object when it is 0.
  virtual std::int32_t Update() { return alive_; }
  // One step of the action manager, then the view depth from the device's view matrix.
  virtual std::int32_t PostUpdate();
  // Called by the action manager while it is idle or waits for a click or a touch.
  virtual void Behave() {}
  virtual void Draw(CRenderInfo& info) { (void)info; }
  virtual void DrawShadow() {}
  virtual void DrawCollider();
  // The overlay over the object after the 3-D pass (characters' name labels).
  virtual void DrawStatus() {}

  ActionMgr& GetActionMgr() { return *actionMgr_; }
  const ActionMgr& GetActionMgr() const { return *actionMgr_; }
  CVariable& GetVariable() { return *variables_; }
  CVariable& GetVariables() override { return *variables_; }
  ScriptMgr* GetScriptMgr() { return script_.get(); }
  bool HasScript() const { return script_ != nullptr; }

  // IColliderOwner.
  Vector3 GetPosition() const override { return posture_.GetPosition(); }
  Matrix GetWorldMatrix() const override { return posture_.GetWorldMatrix(); }
  Matrix GetRotationMatrix() const override;
  Vector3 GetBoundsMin() const override { return boundsMin_; }
  Vector3 GetBoundsMax() const override { return boundsMax_; }
  const std::string& GetModelId() const override { return modelId_; }
  const CollisionMesh* GetCollisionMesh() const override { return collisionMesh_; }

  Matrix GetInverseWorldMatrix() const;
  Vector3 GetModelSize() const;
  Vector3 GetModelCenter() const;
  Vector3 GetRight() const { return posture_.GetRight(); }
  Vector3 GetUp() const { return posture_.GetUp(); }
  Vector3 GetFront() const { return posture_.GetFront(); }
  float GetRadius() const { return radius_; }
  float GetLength() const { return length_; }
  float GetAngleY() const { return posture_.GetAngleY(); }
  float GetViewDepth() const { return viewDepth_; }
  std::int32_t GetModelIndex() const { return modelIndex_; }
  // The model table's record of the model id, cached by SetModel (the table never changes after
  // loading); null for an id the table lacks.
  const ModelDB* GetModelRecord() const { return record_; }
  Collada* GetModel() const { return model_; }
  const std::string& GetUniqueId() const override { return uniqueId_; }
  const std::string& GetScriptFileName() const { return scriptFileName_; }
  std::int32_t IsAlive() const { return alive_; }
  bool IsEnabled() const { return enable_; }
  bool IsDisplayed() const { return display_; }
  float GetScaleFactor() const { return scaleFactor_; }
  bool IsKilledByPlayer() const { return killedByPlayer_; }
  void SetKilledByPlayer(bool killed) { killedByPlayer_ = killed; }
  CWorld& GetWorld() const { return world_; }

  // The model of that id from the model table (none for an id it lacks: model index -1, bounds
  // as before), then a new collider from the id's collision shape.
  void SetModel(const std::string& modelId) override;
  void SetDisplay(bool display) override { display_ = display; }
  void SetEnable(bool enable) { enable_ = enable; }
  void SetWorldMatrix(const Matrix& m) { posture_.SetWorldMatrix(m); }
  void SetPosition(float x, float y, float z) { posture_.SetPosition(x, y, z); }
  virtual void SetScale(float s) { posture_.SetScale(s); }
  void SetAngleY(std::int32_t degrees) { posture_.SetAngleY(degrees); }
  // The emission colour of the named material of the model (nothing without a model).
  void SetEmissionColor(const Vector4& colour, const std::string& materialName);
  void Move(float x, float y, float z) { posture_.Move(x, y, z); }
  void Pitch(float degrees) { posture_.Pitch(degrees); }
  void Yaw(float degrees) { posture_.Yaw(degrees); }
  void Roll(float degrees) { posture_.Roll(degrees); }
  void Rotate(const Vector3& axis, float degrees) { posture_.Rotate(axis, degrees); }
  void RepeatRotation() { posture_.RepeatRotation(); }
  void MoveRight(float distance) { posture_.MoveRight(distance); }
  void MoveUp(float distance) { posture_.MoveUp(distance); }
  void MoveForward(float distance) { posture_.MoveForward(distance); }
  void Translate(float x, float y, float z) { posture_.Translate(x, y, z); }
  void MultiplyScale(float x, float y, float z) { posture_.MultiplyScale(x, y, z); }
  void ClearPosition() { posture_.ClearPosition(); }
  // Removes the scale, then SetScale(scale factor).
  void NormalizeScale();
  void ClearRotation() { posture_.ClearRotation(); }

  bool SphereProbe(CShapeInfo& probe) { return collider_->SphereProbe(probe); }
  bool SegmentProbe(CShapeInfo& probe) { return collider_->SegmentProbe(probe); }
  bool CapsuleProbe(CShapeInfo& probe) { return collider_->CapsuleProbe(probe); }
  ICollider& GetCollider() { return *collider_; }

  // IScriptObject: timed actions through the action manager.
  void Wait(std::int32_t frames) override;
  void WaitClick() override;
  void WaitTouch() override;
  void StartRotate(float speed, float max, const std::string& axis) override;
  void StartMove(float speed, float max, const std::string& axis) override;
  void FacePlayer() override;

  // A light object's light source for the shader (null for every other object).
  virtual const ILightSource* AsLightSource() const { return nullptr; }
  // True for the characters (MotionObject and its subclasses).
  virtual bool IsMotionObject() const { return false; }
  // True for the Player class, which the world's picking passes over.
  virtual bool IsPlayer() const { return false; }
  // alive := 1 again: the world's refusal to destroy its player.
  void Revive() { alive_ = 1; }

  // The posture or the collider changed: the world's index takes the object's new bounds before
  // its next probe.
  void BoundsChanged() {
    if (indexSlot_ != kNoIndexSlot) MarkIndexStale();
  }

 protected:
  CWorld& world_;
  Collada* model_ = nullptr;
  const ModelDB* record_ = nullptr;
  const CollisionMesh* collisionMesh_ = nullptr;
  CObjectPosture posture_{*this};
  std::unique_ptr<ICollider> collider_;
  std::string uniqueId_;
  std::string modelId_;
  std::string scriptFileName_;
  float radius_ = 0.0f;
  float length_ = 0.0f;
  float viewDepth_ = 0.0f;
  float scaleFactor_ = 1.0f;
  std::int32_t alive_ = 1;
  std::int32_t modelIndex_ = -1;
  bool enable_ = false;
  bool display_ = true;
  bool killedByPlayer_ = false;
  std::unique_ptr<ActionMgr> actionMgr_;
  std::unique_ptr<CVariable> variables_;
  std::unique_ptr<ScriptMgr> script_;
  Vector3 boundsMin_{-0.5f, -0.5f, -0.5f};
  Vector3 boundsMax_{0.5f, 0.5f, 0.5f};

 private:
  friend class CWorldIndex;
  static constexpr std::uint32_t kNoIndexSlot = 0xFFFFFFFFu;
  void MarkIndexStale();
  // The object's entry in its world's index while it is in the world's list.
  std::uint32_t indexSlot_ = kNoIndexSlot;
};
