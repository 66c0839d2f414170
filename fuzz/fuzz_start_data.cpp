// The player's start data: the same bytes as basic_data\player_init_info.txt (read by the
// status, the items and the equipment) and as the binary basic_data\start_point.txt.

#include <cstdint>

#include "data/start_data.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetState();
  fuzz::WriteDataFile("basic_data/player_init_info.txt", fuzz::Bytes(data, size));
  fuzz::WriteDataFile("basic_data/start_point.txt", fuzz::Bytes(data, size));
  fuzz::RunReader([] {
    CPlayerInitStatus status;
    status.Load();
    CPlayerInitItem items;
    items.Load();
    CPlayerInitEquip equip;
    equip.Load();
    for (int slot = -1; slot <= CPlayerInitEquip::SlotCount; ++slot) equip.GetItemId(slot);
    CPlayerStartPoint start;
    start.Load();
  });
  return 0;
}
