// Motion tables: frame_info.txt beside a model, and a motion controller played over the table
// (an empty table ends the game from the controller; the guard returns instead).

#include <cstdint>
#include <string>

#include "harness.h"
#include "model/frame.h"
#include "model/motion_controller.h"

namespace {

// The least a controller needs from its owner: a fixed model id, fixed hand names and an attack
// that does nothing.
class Owner : public IMotionOwner {
 public:
  const std::string& GetModelId() const override { return id_; }
  std::string GetRightHandName() const override { return "nothing"; }
  std::string GetLeftHandName() const override { return ""; }
  void Attack(const std::string&) override {}

 private:
  std::string id_ = "fuzz";
};

class Context : public IMotionContext {
 public:
  std::string WeaponTypeOf(const std::string&) const override { return ""; }
  void PlaySound(const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  // Only the table is written; the model path given to Load below serves to locate its folder.
  fuzz::WriteDataFile("model/fuzz/frame_info.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CFrameMgr frames;
    if (!frames.Load(fuzz::DataRoot() + "model\\fuzz\\model.dae")) return;
    // Declared before the controller that is given them, so they are destroyed after it, also when
    // the exit hook throws.
    Owner owner;
    Context context;
    MotionController controller(&owner, &frames, context);
    // Starts each motion in turn and steps it eight times on the same controller, so later motions
    // begin from the state earlier ones left.
    for (auto motion : {&MotionController::Idle, &MotionController::Walk, &MotionController::Attack,
                        &MotionController::Dead}) {
      (controller.*motion)();
      for (int i = 0; i < 8; ++i) controller.Update();
    }
    // The cast comes before the subtraction, so a count of zero would give -1 and not a huge
    // unsigned value.
    controller.SetMotion(static_cast<std::int32_t>(frames.Count()) - 1);
    controller.Update();
  });
  return 0;
}
