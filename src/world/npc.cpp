#include "world/ai.h"
#include "world/motion_object.h"

NPC::NPC(CWorld& world, const ObjectInitInfo& info) : MotionObject(world, info), ai_(std::make_unique<MyAI>(*this)) {}

NPC::~NPC() = default;

std::int32_t NPC::Update() {
  StepCharacter();
  return alive_;
}

void NPC::Behave() {}
