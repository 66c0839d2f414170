/*
 * Runs the item, status and equipment windows as steps of the main menu. The list windows poll
 * their selection list, keep the pick in the session's ItemWindowChoice and move the menu to
 * another step, whose update reads the pick back. Lists hold copies of names and counts, not a
 * live view, so a step that changes the inventory or the equipment refills the list it returns to
 * before switching.
 */
#include "game/item_windows.h"

#include <string>

#include "core/keys.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "game/equip_rules.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/screens.h"
#include "game/select.h"
#include "game/status_window.h"
#include "render/font.h"
#include "sound/sound_table.h"
#include "world/equipment.h"
#include "world/motion_object.h"
#include "world/world_list.h"

namespace {

struct Texts {
  std::string use = Utf8ToSjis("使う");
  std::string discard = Utf8ToSjis("捨てる");
  std::string slotLabels[EquipSlotCount] = {Utf8ToSjis("右手"), Utf8ToSjis("左手"), Utf8ToSjis("体"),
                                            Utf8ToSjis("頭"),   Utf8ToSjis("アク1"), Utf8ToSjis("アク2")};
};

// The labels are converted to Shift-JIS once, on first use, so drawing them each frame costs no
// conversion.
const Texts& T() {
  static const Texts texts;
  return texts;
}

constexpr int kSlotLabelOffset = 72;
constexpr int kSlotLabelStep = 24;

ItemWindowChoice& Choice() { return GetGameSession().itemChoice; }
CItemMgr& Items() { return GetGameSession().items; }
CSoundDBMgr& Sounds() { return GetSoundDBMgr(); }

// Needs a session whose world has been built. The player in it may still be null, which
// PlayerEquip and DrawStatusStep test for.
Player* ThePlayer() { return GetGameSession().world->GetPlayer(); }
CEquipMgr* PlayerEquip() {
  Player* player = ThePlayer();
  return player != nullptr ? player->GetEquip() : nullptr;
}

// Refills the list itself, because the registered open function is called by the top menu and not
// on a return from the action window. Without this a discarded item would still be shown.
void BackToItemList() {
  SetUpItemList();
  SetMainMenuStep(MainMenuItems);
}

}  // namespace

void InstallItemWindows() {
  // The top menu calls open before it enters the sub-state; the others are entered from the
  // windows themselves, whose own set-ups have run by then. A null draw draws the step's list.
  SetMainMenuWindow(MainMenuItems, {SetUpItemList, UpdateItemList, nullptr});
  SetMainMenuWindow(MainMenuItemAction, {nullptr, UpdateItemAction, nullptr});
  SetMainMenuWindow(MainMenuStatus, {nullptr, UpdateStatusStep, DrawStatusStep});
  SetMainMenuWindow(MainMenuEquipChoice, {nullptr, UpdateEquipChoice, nullptr});
  SetMainMenuWindow(MainMenuEquipSlots, {SetUpEquipSlots, UpdateEquipSlots, DrawEquipSlots});
}

// --- set-ups ---

void SetUpItemList() { Items().FillList(SetUpSelectList(SelectListId::ItemList)); }

void SetUpItemAction() {
  CSelectMgr& list = SetUpSelectList(SelectListId::ItemAction);
  list.Add(T().use, "ID_Use");
  list.Add(T().discard, "ID_Delete");
}

void SetUpEquipSlots() {
  CSelectMgr& list = SetUpSelectList(SelectListId::EquipSlots);
  const CEquipMgr* equip = PlayerEquip();
  if (equip == nullptr) return;
  // Empty slots get a cell too, which keeps cell number and slot number equal; UpdateEquipSlots
  // relies on that.
  for (std::int32_t slot = 0; slot < equip->Count(); ++slot) list.Add(equip->GetItemName(slot), "", 0);
}

// Reads Choice().slot, so the slot must be stored before this is called. An item is listed when
// its equip part shares a bit with that slot's mask.
void SetUpEquipChoice() {
  Items().FillListByPart(SetUpSelectList(SelectListId::EquipChoice), SlotMask(Choice().slot));
}

// --- updates ---

void UpdateItemList() {
  CSelectMgr& list = GetSelectList(SelectListId::ItemList);
  // Deciding on a cell with an empty caption does nothing: there is no name to act on, so the step
  // and the last pick stay as they are.
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    SetMainMenuStep(MainMenuTop);
  } else if (result == CSelectMgr::Decided && !list.GetSelectedCaption().empty()) {
    Choice().item = list.GetSelectedCaption();
    SetMainMenuStep(MainMenuItemAction);
  }
}

void UpdateItemAction() {
  // The list's own sounds are off: every sound of this window is played here.
  CSelectMgr& list = GetSelectList(SelectListId::ItemAction);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    Sounds().PlayCancel();
    BackToItemList();
    return;
  }
  if (result != CSelectMgr::Decided) return;
  const std::string& item = Choice().item;
  const CItemDBMgr& table = GetItemDBMgr();
  const std::string id = list.GetSelectedId();
  if (id == "ID_Use") {
    // A refused item plays the warning and leaves the step alone, so the window stays open for
    // another choice. The same holds for discarding below.
    if (!table.IsUsable(item)) {
      Sounds().PlayWarning();
      return;
    }
    Sounds().PlayDecision();
    BackToItemList();
    // Control stays off: the script that takes the notice gives it back.
    ReturnToPlay();
    GetGameSession().eventBoard.PostEvent("if_use_item", item);
  } else if (id == "ID_Delete") {
    if (!table.CanDispose(item)) {
      Sounds().PlayWarning();
      return;
    }
    Sounds().PlayDecision();
    // The whole stack goes, however many there are.
    Items().RemoveAll(item);
    BackToItemList();
  }
}

void UpdateStatusStep() {
  // There is no list to poll here, so the button is read directly. Only a hold count of exactly 1
  // closes the window; a button held on past that count does not.
  if (GetGameContext().keyHold[vk::RButton] != 1) return;
  Sounds().PlayCancel();
  SetMainMenuStep(MainMenuTop);
}

void UpdateEquipSlots() {
  CSelectMgr& list = GetSelectList(SelectListId::EquipSlots);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    SetMainMenuStep(MainMenuTop);
  } else if (result == CSelectMgr::Decided) {
    Choice().slotItem = list.GetSelectedCaption();
    // The cell number is taken as the slot number. Both it and the name must be stored before
    // SetUpEquipChoice, which picks the mask from the slot; the other order would list items for
    // the slot chosen last time.
    Choice().slot = list.GetSelectedNumber();
    SetUpEquipChoice();
    SetMainMenuStep(MainMenuEquipChoice);
  }
}

void UpdateEquipChoice() {
  CSelectMgr& list = GetSelectList(SelectListId::EquipChoice);
  const int result = list.Poll();
  if (result == CSelectMgr::None) return;
  if (result == CSelectMgr::Decided) {
    // An empty cell's caption empties the slot.
    if (CEquipMgr* equip = PlayerEquip()) EquipFromInventory(*equip, Items(), Choice().slot, list.GetSelectedCaption());
  }
  // Reached after a decision and after a cancel alike. The refill is what makes the slot list show
  // the new name after a change; after a cancel it rebuilds the same cells.
  SetUpEquipSlots();
  SetMainMenuStep(MainMenuEquipSlots);
}

// --- draws ---

void DrawStatusStep() {
  if (const Player* player = ThePlayer()) DrawStatusWindow(player->GetStatus(), GetGameSession().money);
}

void DrawEquipSlots() {
  CSelectMgr& list = GetSelectList(SelectListId::EquipSlots);
  list.Draw();
  const SelectInfo& info = list.Info();
  CTextDrawScope scope;
  CFontMgr& font = GetLargeFont();
  for (int slot = 0; slot < EquipSlotCount; ++slot) {
    // Slot 2, for example, is labelled at info.x - 72, info.y + 48. A label sits beside its cell
    // only while the list's rows are also 24 pixels apart.
    font.DrawText(T().slotLabels[slot], info.x - kSlotLabelOffset, info.y + kSlotLabelStep * slot);
  }
}

const ItemWindowChoice& GetItemWindowChoice() { return Choice(); }
