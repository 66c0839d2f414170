// The configuration: basic_data\config_db.txt through CConfigDBMgr::Load.

#include <cstdint>

#include "data/config.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/config_db.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    if (!CConfigDBMgr::Load()) return;
    // The ranges read are drawn from at once by the game.
    const CConfigDB& config = GetConfig();
    config.apUpRange.Random();
    config.dpUpRange.Random();
    config.hpUpRange.Random();
    config.cameraPhiAngleRange.Random();
  });
  return 0;
}
