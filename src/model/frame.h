#pragma once
// Motion frames: the stretches of an animated model's one timeline that make its motions, read
// from "frame_info.txt" beside the model file (the table syntax of data/table_loader.h). Each
// record names a motion, its frame range, speed and loop flag, the weapon types of the two
// hands it applies to, and the frames at which it fires attack checks and sound effects.

#include <cstdint>
#include <string>
#include <vector>

class MotionController;

struct CSoundFrame {
  std::int32_t frame = 0;
  std::string soundId;
};

struct CAttackFrame {
  std::int32_t frame = 0;
  std::string shapeId;
};

class CFrame {
 public:
  virtual ~CFrame() = default;
  // Keys are exact, except "speed", recognised by the line's prefix.
  virtual void ParseLine(const char* line);
  const std::vector<CSoundFrame>& GetSoundFrames() const { return sounds; }
  const std::vector<CAttackFrame>& GetAttackFrames() const { return attacks; }

  std::string motionId = "idle";
  std::string rightHand;
  std::string leftHand;
  std::int32_t rangeStart = 1;
  std::int32_t rangeEnd = 20;
  float speed = 0.3f;
  bool loop = true;
  std::vector<CSoundFrame> sounds;
  std::vector<CAttackFrame> attacks;
};

class CFrameMgr {
 public:
  virtual ~CFrameMgr() = default;
  // Reads "frame_info.txt" in the model's folder (the directory part of the game path
  // modelPath). False after the file-open box when it is missing.
  virtual bool Load(const std::string& modelPath);
  virtual void AddFrame(const CFrame& frame) { frames_.push_back(frame); }
  // Null when index is negative or past the last record.
  virtual const CFrame* GetFrame(std::int32_t index) const;
  // The first record whose motion id and both weapon types equal the arguments, or -1.
  virtual std::int32_t FindFrame(const std::string& motionId, const std::string& right,
                                 const std::string& left) const;
  std::size_t Count() const { return frames_.size(); }

 private:
  std::vector<CFrame> frames_;
};

// Fires the attack and sound frames of a controller's current motion that the frame counter
// has passed (strictly), each once per pass through the motion.
class CFrameInspection {
 public:
  virtual ~CFrameInspection() = default;
  virtual void Inspect(MotionController& controller);
};
