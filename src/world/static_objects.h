#pragma once
// The objects that do not move by themselves: scenery drawn with its model's shading pass
// (StaticObject), placeholders drawn plainly when they have a model (NullObject), and point
// lights that are also drawn as a model (LightObject).

#include "world/object.h"

class NullObject : public IObject {
 public:
  NullObject(CWorld& world, const ObjectInitInfo& info) : IObject(world, info) {}
  const char* ClassName() const override { return "NullObject"; }
  // With a model: the model at the world matrix in the default pass (0).
  void Draw(CRenderInfo& info) override;
};

class StaticObject : public IObject {
 public:
  StaticObject(CWorld& world, const ObjectInitInfo& info) : IObject(world, info) {}
  const char* ClassName() const override { return "StaticObject"; }
  // With a model: the model at the world matrix in its shading pass.
  void Draw(CRenderInfo& info) override;
};

class LightObject : public IObject, public ILightSource {
 public:
  // Copies the light colour, attenuation distance, power and switch of the record.
  LightObject(CWorld& world, const ObjectInitInfo& info);
  const char* ClassName() const override { return "LightObject"; }
  // The collider's Update; returns alive.
  std::int32_t Update() override;
  // As StaticObject, with the emission of the model table's emission material overridden by the
  // light colour times its power while the light is on.
  void Draw(CRenderInfo& info) override;
  const ILightSource* AsLightSource() const override { return this; }

  // ILightSource. The position is the model table's light source point (origin when absent)
  // through the world matrix.
  Vector3 GetLightPosition() const override;
  Vector4 GetLightColor() const override { return lightColor_; }
  float GetAttnDist() const override { return attnDist_; }
  float GetLightPower() const override { return lightPower_; }
  bool IsLightEnabled() const override { return lightEnabled_; }

  bool IsLightObject() const override { return true; }
  bool IsLightOn() const override { return lightEnabled_; }
  void SetLightOn(bool on) override { lightEnabled_ = on; }

 private:
  float attnDist_ = 10.0f;
  float lightPower_ = 1.0f;
  Vector4 lightColor_{1, 1, 1, 1};
  bool lightEnabled_ = true;
};
