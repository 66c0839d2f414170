/*
 * Turns the text records of a motion table into CFrame entries and fires their timed events during
 * playback. Loading hands each record's lines to ParseLine, and the finished entries are then
 * found by position or by motion id and weapon types. The inspection keeps no state of its own:
 * how far a motion's events have fired is stored in the controller, so one inspector can serve
 * several controllers.
 */
#include "model/frame.h"

#include <cstring>
#include <optional>

#include "core/path.h"
#include "data/convert.h"
#include "data/loader.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "model/motion_controller.h"

void CFrame::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& key = kv.key;
  const std::string& value = kv.value;
  if (key == "sound" || key == "attack") {
    const std::vector<std::string> parts = SplitText(value, ',');
    // "12,slash" becomes frame 12 with the id "slash"; a value that does not split into exactly
    // two parts is dropped. Good ones are appended, so repeated lines add events where other keys
    // overwrite.
    if (parts.size() != 2) return;
    if (key == "sound") {
      sounds.push_back({ToInt(parts[0]), parts[1]});
    } else {
      attacks.push_back({ToInt(parts[0]), parts[1]});
    }
  } else if (key == "motion_id" || key == "id") {
    motionId = value;
  } else if (key == "right_hand" || key == "right") {
    rightHand = value;
  } else if (key == "left_hand" || key == "left") {
    leftHand = value;
  } else if (std::strncmp(line, "speed", 5) == 0) {
    speed = ToFloat(value);
  } else if (key == "range") {
    ParseIntPair(value, rangeStart, rangeEnd);  // a single number changes nothing
  } else if (key == "loop") {
    loop = ToBool(value);
  }
}

bool CFrameMgr::Load(const std::string& modelPath) {
  const std::string path = DirectoryOf(modelPath) + "frame_info.txt";
  CLoader loader;
  if (!OpenTableFile(loader, path, "CFrameMgr::Load")) return false;
  // A motion needs no work once its lines are read, so the finishing callback accepts every
  // record.
  return ReadTableRecords(loader, frames_, [](CFrame&) { return true; });
}

const CFrame* CFrameMgr::GetFrame(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= frames_.size()) return nullptr;
  return &frames_[static_cast<std::size_t>(index)];
}

std::int32_t CFrameMgr::FindFrame(const std::string& motionId, const std::string& right, const std::string& left) const {
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    const CFrame& f = frames_[i];
    if (f.motionId == motionId && f.rightHand == right && f.leftHand == left) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void CFrameInspection::Inspect(MotionController& controller) {
  const CFrame* motion = controller.GetCurrentMotion();
  if (motion == nullptr) return;
  const float now = controller.GetFrame();
  for (const CAttackFrame& a : motion->GetAttackFrames()) {
    // An event at frame 12 does not fire at counter 12.0 but does at 12.1; the mark is then 12,
    // which stops it firing again at 12.4. The mark moves even without an owner, so that attack is
    // not held back for a later one.
    if (static_cast<float>(a.frame) < now && a.frame > controller.lastAttackFrame) {
      controller.lastAttackFrame = a.frame;
      if (IMotionOwner* owner = controller.GetOwner()) owner->Attack(a.shapeId);
    }
  }
  // Sounds have their own mark, so an attack and a sound on the same frame both fire.
  for (const CSoundFrame& s : motion->GetSoundFrames()) {
    if (static_cast<float>(s.frame) < now && s.frame > controller.lastSoundFrame) {
      controller.lastSoundFrame = s.frame;
      controller.GetContext().PlaySound(s.soundId);
    }
  }
}
