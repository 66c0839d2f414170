#include "world/ai.h"

#include <cmath>

#include "core/geometry.h"
#include "data/personal_table.h"
#include "data/rand.h"
#include "world/motion_object.h"
#include "world/world_list.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kTurnDeadZone = 0.1f;

// The int additions of angles wrap as they did on x86, instead of overflowing, for the extreme
// angles a table may hold.
std::int32_t AddAngles(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// atan2(v.z, v.x) in whole degrees, truncated towards zero.
std::int32_t HeadingDegrees(const Vector3& v) { return TruncateToInt32(std::atan2(v.z, v.x) * kRadiansToDegrees); }

Vector3 DirectionOfDegrees(std::int32_t degrees) {
  const float radians = static_cast<float>(degrees) * kDegreesToRadians;
  return {std::cos(radians), 0.0f, std::sin(radians)};
}

}  // namespace

std::string CProbabilityMgr::Pick() const {
  std::int64_t total = 0;
  for (const CProbability& c : candidates_) total += c.weight;
  if (candidates_.empty() || total <= 0) return {};
  const std::int64_t r = Rand() % total;
  std::int64_t accumulated = 0;
  for (const CProbability& c : candidates_) {
    accumulated += c.weight;
    if (accumulated > r) return c.id;
  }
  return {};  // not reached: the last running sum is the total, which exceeds r
}

void RandomMove::Update() {
  MotionController& motion = owner_.GetMotionController();
  switch (state_) {
    case Choose: {
      const int k = Rand() % 5;
      if (k == 0) {
        state_ = Walk;
        walkSpeed_ = 0.03f;
      } else if (k == 1) {
        state_ = Turn;
        turnStep_ = Rand() % 2 != 0 ? 3 : -3;
      } else {
        state_ = Stand;
      }
      framesLeft_ = 30 + Rand() % 31;
      return;
    }
    case Stand:
      motion.Idle();
      break;
    case Turn:
      owner_.Yaw(static_cast<float>(turnStep_));
      motion.Idle();
      break;
    case Walk: {
      const Vector3 v = Vec3Normalize(owner_.GetFront()) * walkSpeed_;
      owner_.GetDynamics().AddVelocity(v.x, v.y, v.z);
      motion.Walk();
      break;
    }
    default:
      state_ = Choose;
      return;
  }
  --framesLeft_;
  if (framesLeft_ < 0) state_ = Choose;
}

MyAI::MyAI(NPC& owner) : owner_(owner), randomMove_(owner) {}

MyAI::~MyAI() = default;

void MyAI::LookUpRecords() {
  lookedUp_ = true;
  const CPersonalDB* personal = GetPersonalDBMgr().Find(owner_.GetPersonalId());
  if (personal == nullptr) return;  // stands: no AI ids and no wandering
  wanders_ = personal->randomMove;
  behaviours_.reserve(personal->aiIds.size());
  for (const std::string& id : personal->aiIds) {
    Behaviour b;
    b.id = id;
    if (const CAIDB* record = GetAIDBMgr().FindAI(id)) b.record = *record;
    behaviours_.push_back(std::move(b));
  }
}

const CAIDB* MyAI::FindRecord(const std::string& id) const {
  for (const Behaviour& b : behaviours_) {
    if (b.id == id) return b.record ? &*b.record : nullptr;
  }
  // An id the character does not list (a caller of its own): the table has the last word.
  return GetAIDBMgr().FindAI(id);
}

void MyAI::StandOrWander() {
  if (wanders_) {
    randomMove_.Update();
  } else {
    owner_.GetMotionController().Idle();
  }
}

void MyAI::Update() {
  // The world's player is the target; should the world have another player later, the first
  // update after the change takes it, so that no stale pointer is ever followed.
  Player* player = owner_.GetWorld().GetPlayer();
  if (target_ == nullptr || target_ != player) {
    target_ = player;
    if (!lookedUp_) LookUpRecords();
    return;
  }
  if (behaviours_.empty()) {
    StandOrWander();
    return;
  }
  // Saturating: a duration of INT32_MIN, or a very long wait without an applicable behaviour,
  // must not wrap round to a long-running behaviour.
  if (framesLeft_ > INT32_MIN) --framesLeft_;
  if (framesLeft_ < 1) {
    Decide();
  } else {
    Act();
  }
}

void MyAI::Decide() {
  CProbabilityMgr list;
  for (const Behaviour& b : behaviours_) Evaluate(b.id, list);
  const std::string picked = list.Pick();
  if (picked.empty()) {
    StandOrWander();
    return;
  }
  Start(picked);
}

void MyAI::Evaluate(const std::string& id, CProbabilityMgr& list) {
  if (target_ == nullptr) return;
  const CAIDB* record = FindRecord(id);
  if (record == nullptr) return;
  const Vector3 p = owner_.GetPosition();
  const Vector3 f = Vec3Normalize(owner_.GetFront());
  const Vector3 toTarget = target_->GetPosition() - p;
  const float distance = Vec3Length(toTarget);
  const std::int32_t angle = TruncateToInt32(AngleBetween(f, Vec3Normalize(toTarget)));
  if (IsApplicableAI(*record, angle, distance)) list.Add(id, record->probability);
}

bool MyAI::Start(const std::string& id) {
  const CAIDB* record = FindRecord(id);
  if (record == nullptr) return false;
  current_ = *record;  // FindRecord may point into the table: keep a copy
  owner_.GetMotionController().ChangeMotion(current_->motionId);
  framesLeft_ = current_->duration;
  currentId_ = id;
  return true;
}

bool MyAI::Act() {
  if (!current_ || target_ == nullptr) return false;
  const CAIDB& r = *current_;
  const Vector3 p = owner_.GetPosition();
  const Vector3 f = Vec3Normalize(owner_.GetFront());
  const Vector3 direction = Vec3Normalize(target_->GetPosition() - p);

  const Vector3 wanted = DirectionOfDegrees(AddAngles(HeadingDegrees(direction), r.playerToAngle));
  TurnToward(r.rotationalSpeed, f, wanted);

  // Along the heading read before the turn.
  const Vector3 move = DirectionOfDegrees(AddAngles(HeadingDegrees(f), r.moveAngle));
  owner_.GetDynamics().AddVelocity(move.x * r.speed, 0.0f, move.z * r.speed);
  return true;
}

void MyAI::TurnToward(float speed, const Vector3& front, const Vector3& wanted) {
  const Vector3 w = Vec3Normalize(wanted);
  const float s = front.z * w.x - w.z * front.x;
  if (s < -kTurnDeadZone) {
    owner_.Yaw(speed);
  } else if (s > kTurnDeadZone) {
    owner_.Yaw(-speed);
  }
}
