#include "app/program.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, platform::CreateSdlBackend); }
