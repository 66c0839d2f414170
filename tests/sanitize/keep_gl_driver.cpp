// Linked into the programs of sanitizer builds only (MAHOROBA_SANITIZE). SDL unloads the OpenGL
// library and Mesa its driver module at exit, before the leak check runs, so the allocations they
// keep for the life of the process show up as leaks from unknown frames that no suppression can
// name. Keeping the modules loaded from the start keeps what they hold reachable (and our own
// code stays fully checked).

#include <dlfcn.h>

#include <initializer_list>

namespace {

__attribute__((constructor)) void KeepGlDriverLoaded() {
  // The first dlopen with RTLD_NODELETE pins a module; SDL's and Mesa's own dlopen and dlclose
  // of it then only count references. A module that is not installed is simply not found.
  for (const char* module : {MAHOROBA_GL_DRIVER, "libGL.so.1", "libGLX_mesa.so.0", "libEGL.so.1", "libEGL_mesa.so.0"}) {
    dlopen(module, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
  }
}

}  // namespace
