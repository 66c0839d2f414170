#pragma once
// The reset of process state: everything that lives from process start to its end (the tables,
// caches, the random generator, the event log, the installed backend, the device and what was
// made on it, the game context and the session) goes back to its state at process start in one
// call. Shutdown calls it so that a second run in the same process starts bare; every test
// fixture calls it so that no test sees what another left behind.
//
// A subsystem registers its reset once, with a ProcessStateReset object at namespace scope in the
// .cpp that owns the state, so the registry sits below every layer and knows none of them. The
// resets run stage by stage in the order of ResetStage (what was made on a device before the
// device, sounds before the audio device, the backend last); within a stage by name, so the
// order never depends on the order in which the linker placed the files.

#include <string>
#include <vector>

enum class ResetStage {
  Session,        // the play-through's state
  Game,           // the shell's records: the game context, wiring of the screens
  World,          // world-wide shared values
  DeviceObjects,  // fonts, textures, the sprite, the shader: made on the device
  Device,         // the graphics device itself
  Sounds,         // sounds and music, which live in the audio device
  Tables,         // device-free tables: configuration, start data, collision shapes
  Data,           // the random generator, the event log, the data root and its caches
  Backend,        // the platform services: back to the null backend
};

class ProcessStateReset {
 public:
  using Function = void (*)();
  // Registers reset under name (unique; a second registration of a name is a fault).
  ProcessStateReset(const char* name, ResetStage stage, Function reset);
  ProcessStateReset(const ProcessStateReset&) = delete;
  ProcessStateReset& operator=(const ProcessStateReset&) = delete;
};

// Every registered reset, in stage order.
void ResetProcessState();
// The names of the registered resets, in the order ResetProcessState runs them.
std::vector<std::string> ProcessStateResetNames();
