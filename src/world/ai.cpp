#include "world/ai.h"

#include "world/motion_object.h"

MyAI::MyAI(NPC& owner) : owner_(owner) {}

MyAI::~MyAI() = default;

void MyAI::Update() {}
