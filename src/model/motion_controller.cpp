/*
 * Plays a model's motions by moving a float position through the range of one frame record.
 * ChangeMotion resolves an id to a record and SetMotion makes it current. Update then steps the
 * position, has it inspected, and wraps or holds it at the range's end. Update and the range tests
 * need a current record.
 */
#include "model/motion_controller.h"

#include "data/config.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/sjis.h"
#include "model/frame.h"
#include "model/model_db.h"

MotionController::MotionController(IMotionOwner* owner, IMotionContext& context) : owner_(owner), context_(context) {
  if (owner_ == nullptr) ExitProcess(1);
  frames_ = ModelDBCntr::Get().GetFrameMgr(owner_->GetModelId());
  Start();
}

MotionController::MotionController(IMotionOwner* owner, const CFrameMgr* frames, IMotionContext& context)
    : owner_(owner), context_(context), frames_(frames) {
  Start();
}

void MotionController::Start() {
  if (frames_ == nullptr) {
    ShowInfo(Utf8ToSjis("m_pFrameMgrがNULLです"), "MotionController::MotionController");
    ExitProcess(1);
  }
  frame_ = 0.0f;
  // With no current record, the first one given to SetMotion cannot pass for the one already
  // playing, so it rewinds.
  motion_ = nullptr;
  Idle();
}

void MotionController::ChangeMotion(const std::string& motionId) {
  const std::string right = owner_ != nullptr ? context_.WeaponTypeOf(owner_->GetRightHandName()) : std::string();
  const std::string left = owner_ != nullptr ? context_.WeaponTypeOf(owner_->GetLeftHandName()) : std::string();
  // A record matching the weapon types in hand comes first, then one for empty types, then record
  // 0.
  std::int32_t i = frames_->FindFrame(motionId, right, left);
  if (i == -1) i = frames_->FindFrame(motionId, "", "");
  if (i == -1) i = 0;
  SetMotion(i);
}

void MotionController::SetMotion(std::int32_t index) {
  const CFrame* record = frames_->GetFrame(index);
  if (record == nullptr) {
    ShowInfo(Utf8ToSjis("pFrameがNULLです"), "MotionController::SetMotion");
    ExitProcess(1);
  }
  // Asking again for the motion in progress lets it run on instead of restarting it.
  if (record == motion_) return;
  motion_ = record;
  Rewind();
}

void MotionController::Rewind() {
  frame_ = static_cast<float>(motion_->rangeStart);
  lastAttackFrame = 0;
  lastSoundFrame = 0;
}

void MotionController::HoldAtEnd() { frame_ = static_cast<float>(motion_->rangeEnd); }

void MotionController::Advance() {
  frame_ += GetConfig().motionSpeedCoefficient * motion_->speed;
  CFrameInspection inspection;
  inspection.Inspect(*this);
}

// With a range of 10 to 20, position 19.5 and a step of 1, the inspection sees 20.5. A looping
// motion then returns to 10, dropping the excess, and any other is held at 20.
bool MotionController::Update() {
  Advance();
  if (IsBeforeStart()) Rewind();
  if (IsEnd()) {
    if (IsLoop()) {
      Rewind();
      return true;
    }
    HoldAtEnd();
  }
  return true;
}

bool MotionController::IsEnd() const { return static_cast<float>(motion_->rangeEnd) <= frame_; }

bool MotionController::IsMotion(const std::string& motionId) const {
  return motion_ != nullptr && motion_->motionId == motionId;
}

bool MotionController::IsBeforeStart() const { return frame_ < static_cast<float>(motion_->rangeStart); }

bool MotionController::IsLoop() const { return motion_->loop; }
