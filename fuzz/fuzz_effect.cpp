// Effect files: the parser of fxfile\*.fx and the stage sources it puts together (no device).

#include <cstdint>
#include <string>

#include "harness.h"
#include "render/effect_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EffectSource source;
  std::string error;
  if (!ParseEffectFile(fuzz::Bytes(data, size), "fuzz.fx", source, error)) return 0;
  for (const EffectPass& pass : source.passes) {
    source.VertexSource(pass);
    source.FragmentSource(pass);
  }
  return 0;
}
