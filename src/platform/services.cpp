/*
 * Keeps the process-wide set of service pointers and switches it between backends. The set is
 * built on first use from function-local statics, so Get() works even during static
 * initialisation. Installing a backend stores only pointers, so the backend must outlive its time
 * in force.
 */
#include "platform/services.h"

#include "core/process_state.h"
#include "platform/null/null_audio.h"
#include "platform/null/null_backend.h"

namespace platform {

int CursorDisplay::ShowCursor(bool show) {
  // The count has no limits: two hides from 0 give -2, and two shows are then needed before the
  // cursor is visible.
  count_ += show ? 1 : -1;
  Services& services = Get();
  if (services.input != nullptr) services.input->SetCursorVisible(count_ >= 0);
  return count_;
}

namespace {

NullBackend& DefaultNullBackend() {
  static NullBackend backend;
  return backend;
}

NullAudio& DefaultNullAudio() {
  static NullAudio audio;
  return audio;
}

Services& ServicesInstance() {
  static Services services = [] {
    Services s;
    NullBackend& null = DefaultNullBackend();
    s.backend = &null;
    s.window = &null.Window();
    s.input = &null.Input();
    s.clock = &null.Clock();
    s.messageBox = &null.MessageBox();
    s.audio = &DefaultNullAudio();
    return s;
  }();
  return services;
}

}  // namespace

Services& Get() { return ServicesInstance(); }

void Install(IBackend& backend) {
  Services& s = ServicesInstance();
  s.backend = &backend;
  s.window = &backend.Window();
  s.input = &backend.Input();
  s.clock = &backend.Clock();
  s.messageBox = &backend.MessageBox();
  // The old device came from the previous backend. Audio and fonts are left as they were.
  s.device = nullptr;
  s.cursor.Reset();
}

void InstallNull() {
  NullBackend& null = DefaultNullBackend();
  null.ResetAll();
  Install(null);
  DefaultNullAudio().Reset();
  ServicesInstance().audio = &DefaultNullAudio();
}

namespace {
const ProcessStateReset kPlatformServicesReset("platform services", ResetStage::Backend, [] {
  InstallNull();
  Get().fonts = nullptr;
});
}  // namespace

}  // namespace platform
