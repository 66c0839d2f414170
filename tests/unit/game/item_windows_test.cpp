// The main menu's item, status and equipment windows on a new game, worked with the mouse as the
// player works them: the lists each window shows, using and discarding with their sounds and the
// notice for the scripts, the status window's way back, the equipment choices each slot's mask
// lets through, and equipping through the window with the hand rules; the slot labels drawn
// beside the slot list.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/item_windows.h"
#include "game/screens.h"
#include "glyph_draws.h"
#include "menu_fixture.h"
#include "render/font.h"
#include "render/image_table.h"

namespace {

using menu_test::Lines;
using menu_test::Stacks;

using Slots = std::array<std::string, EquipSlotCount>;

// Drives the windows through clicks on list cells and reads the result from the step, the lists
// and the session. The player and the session last for a whole test, so a test that loops over
// cases clears what it uses itself.
class ItemWindowsTest : public menu_test::MenuTest {
 protected:
  // The main menu as a right click in play opens it.
  void OpenMenu() {
    // Puts the game back into play first, since an earlier case may have ended inside the menu.
    ctx().mode = ModePlay;
    ctx().controlEnabled = true;
    OpenMainMenu();
    // Drops the sounds made by opening, so that a test sees only those of its own clicks.
    TakeSounds();
  }
  // From the top menu: アイテム, then the item's cell.
  void ChooseItem(int cell) {
    // Expects the menu to be on its top step, so OpenMenu has to come first.
    Click(SelectListId::MainMenu, 0);
    Click(SelectListId::ItemList, cell);
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_EQ(GetMainMenuStep(), MainMenuItemAction);
    TakeSounds();
  }
  // Gives the names in slot order, so two sets of worn items can be compared at once.
  static Slots SlotsOf(const CEquipMgr& equip) {
    Slots slots;
    for (int i = 0; i < EquipSlotCount; ++i) slots[static_cast<std::size_t>(i)] = equip.GetItemName(i);
    return slots;
  }
  // Puts the items straight into the slots, without the hand rules and without taking them from
  // the inventory. Empty names are skipped, not cleared, so a caller that wants those slots empty
  // has to reset the equipment first.
  static void Wear(const Slots& slots) {
    for (int i = 0; i < EquipSlotCount; ++i) {
      if (!slots[static_cast<std::size_t>(i)].empty()) ThePlayer()->GetEquip()->SetItem(i, slots[static_cast<std::size_t>(i)]);
    }
  }
};

TEST_F(ItemWindowsTest, OpeningTheMenuFillsTheItemListAndTheActionsWithTheirIds) {
  Give({{"herb", 3}, {"sword", 1}, {"letter", 1}});
  OpenMenu();
  EXPECT_EQ(ctx().mode, ModeMainMenu);
  EXPECT_FALSE(ctx().controlEnabled);
  EXPECT_EQ(ctx().cursorKind, 2);

  // The window refills the same list object, so this reference also shows the rebuilt list further
  // down.
  const CSelectMgr& items = GetSelectList(SelectListId::ItemList);
  EXPECT_EQ(CaptionsAndCounts(items), (Stacks{{"herb", 3}, {"sword", 1}, {"letter", 1}}));
  EXPECT_EQ(items.Cells()[0].id, "");
  EXPECT_EQ(items.Info().countOffset, 200);
  const CSelectMgr& action = GetSelectList(SelectListId::ItemAction);
  ASSERT_EQ(action.Cells().size(), 2u);
  // The cells hold Shift-JIS text, so the expected captions are converted from this file's UTF-8.
  EXPECT_EQ(action.Cells()[0].caption, Utf8ToSjis("使う"));
  EXPECT_EQ(action.Cells()[0].id, "ID_Use");
  EXPECT_EQ(action.Cells()[1].caption, Utf8ToSjis("捨てる"));
  EXPECT_EQ(action.Cells()[1].id, "ID_Delete");

  // The item list is rebuilt when the window opens: an item given while the menu was up shows.
  Items().AddItem("tonic", 2);
  Click(SelectListId::MainMenu, 0);
  EXPECT_EQ(GetMainMenuStep(), MainMenuItems);
  // The new item stands last, because the list follows the order in which items were first added.
  EXPECT_EQ(CaptionsAndCounts(items).back(), (std::pair<std::string, std::int32_t>{"tonic", 2}));
}

TEST_F(ItemWindowsTest, TheItemListShowsTheFirstSixteenAndAnEmptyCellChoosesNothing) {
  // One item more than the list has cells. The counts run from 1, so thing15 in the last cell has
  // 16, and thing16 gets no cell.
  for (int i = 0; i < 17; ++i) Items().AddItem("thing" + std::to_string(i), i + 1);
  OpenMenu();
  Click(SelectListId::MainMenu, 0);
  const CSelectMgr& items = GetSelectList(SelectListId::ItemList);
  ASSERT_EQ(items.Cells().size(), 16u);
  EXPECT_EQ(items.Cells()[15].caption, "thing15");
  EXPECT_EQ(items.Cells()[15].count, 16);

  // Changes the inventory behind the open window. The list is rebuilt only when the window is
  // entered again.
  Items().Clear();
  Items().AddItem("herb", 1);
  RightClick();  // back to the top menu, whose アイテム rebuilds the list
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  EXPECT_EQ(ctx().mode, ModeMainMenu);
  Click(SelectListId::MainMenu, 0);
  // With one item left, cell 1 is empty: the click keeps the step at the list and opens no action
  // menu.
  Click(SelectListId::ItemList, 1);
  EXPECT_EQ(GetMainMenuStep(), MainMenuItems);
  Click(SelectListId::ItemList, 0);
  EXPECT_EQ(GetMainMenuStep(), MainMenuItemAction);
  EXPECT_EQ(GetItemWindowChoice().item, "herb");
}

TEST_F(ItemWindowsTest, UsingAndDiscardingFollowTheItemTable) {
  // Use and Discard are the cell numbers of the action list and are clicked as such. Cancel is no
  // cell and becomes a right click.
  enum Action { Use = 0, Discard = 1, Cancel };
  struct Case {
    const char* name;
    Stacks inventory;
    int cell;
    Action action;
    Lines sounds;
    int step;
    int mode;
    Stacks after;
    bool notice;
  };
  // Using an item does not take it away: three herbs stay three, and a notice is posted. The step
  // is then the item list although the mode is already play. A warning leaves both step and mode
  // where they were. Discarding removes the whole stack, so five herbs go at once.
  const Case cases[] = {
      {"a usable item goes back to play and tells the scripts", {{"herb", 3}}, 0, Use, {"decision"}, MainMenuItems,
       ModePlay, {{"herb", 3}}, true},
      {"'available' makes an item usable too", {{"sword", 1}, {"tonic", 1}}, 1, Use, {"decision"}, MainMenuItems,
       ModePlay, {{"sword", 1}, {"tonic", 1}}, true},
      {"an item without use only warns", {{"sword", 1}}, 0, Use, {"warning"}, MainMenuItemAction, ModeMainMenu,
       {{"sword", 1}}, false},
      {"discarding takes the whole stack", {{"sword", 1}, {"herb", 5}}, 1, Discard, {"decision"}, MainMenuItems,
       ModeMainMenu, {{"sword", 1}}, false},
      {"an item without dispose only warns", {{"letter", 1}}, 0, Discard, {"warning"}, MainMenuItemAction,
       ModeMainMenu, {{"letter", 1}}, false},
      {"a cancel goes back to the item list", {{"herb", 2}}, 0, Cancel, {"cancel"}, MainMenuItems, ModeMainMenu,
       {{"herb", 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Give adds to what is there, so the inventory is emptied first.
    Items().Clear();
    Give(c.inventory);
    // A new board, so that a notice left from an earlier case is not counted in this one.
    Session().eventBoard = CEventBoard();
    OpenMenu();
    ChooseItem(c.cell);
    const std::string chosen = c.inventory[static_cast<std::size_t>(c.cell)].first;
    if (c.action == Cancel) {
      RightClick();
    } else {
      Click(SelectListId::ItemAction, c.action);
    }
    // The sounds of reaching the action menu were dropped by ChooseItem, so the one sound left
    // belongs to the action itself.
    EXPECT_EQ(TakeSounds(), c.sounds);
    EXPECT_EQ(GetMainMenuStep(), c.step);
    EXPECT_EQ(ctx().mode, c.mode);
    // Control stays off even in play: the script that takes the notice turns it on.
    EXPECT_FALSE(ctx().controlEnabled);
    EXPECT_EQ(StacksOf(Items()), c.after);
    // The list shows what is left.
    EXPECT_EQ(CaptionsAndCounts(GetSelectList(SelectListId::ItemList)), c.after);
    const auto& notices = Session().eventBoard.Notices();
    // Stops before the notice is read if there is none.
    ASSERT_EQ(notices.size(), c.notice ? 1u : 0u);
    if (c.notice) {
      EXPECT_EQ(notices[0].kind, "if_use_item");
      EXPECT_EQ(notices[0].param, chosen);
    }
  }
}

TEST_F(ItemWindowsTest, TheStatusWindowGoesBackOnARightClickOnly) {
  OpenMenu();
  Click(SelectListId::MainMenu, 2);  // ステータス
  EXPECT_EQ(GetMainMenuStep(), MainMenuStatus);
  EXPECT_EQ(TakeSounds(), (Lines{"decision"}));
  // A left press and release away from the menu: it neither closes the window nor makes a sound.
  Null().Input().MovePointer({5, 5});
  Frame(true, false);
  Frame(false, false);
  EXPECT_EQ(GetMainMenuStep(), MainMenuStatus);
  EXPECT_EQ(TakeSounds(), Lines{});
  ctx().keyHold[vk::RButton] = 2;  // held since an earlier frame: not a fresh press
  // Calls the update directly, so that the window sees the hold count just as it was set.
  GetModeEntry(ctx().mode).update();
  EXPECT_EQ(GetMainMenuStep(), MainMenuStatus);
  RightClick();
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
  EXPECT_EQ(ctx().mode, ModeMainMenu);
  EXPECT_EQ(TakeSounds(), (Lines{"cancel"}));
}

TEST_F(ItemWindowsTest, EachSlotOffersTheItemsItsMaskLetsThrough) {
  Give({{"sword", 1}, {"shield", 2}, {"axe", 1}, {"mail", 1}, {"helm", 1}, {"ring", 2}, {"herb", 4}, {"dagger", 1}});
  // The robe is worn but not in the inventory, so the body slot offers only the mail.
  Wear({"", "", "robe", "", "", ""});
  // Indexed by slot number, each list in inventory order. The dagger was given last and so comes
  // last, and the herb, which has no part, appears nowhere.
  const std::vector<Stacks> offered = {
      {{"sword", 1}, {"axe", 1}, {"dagger", 1}},     // right hand: right_hand and both_hands bits
      {{"sword", 1}, {"shield", 2}, {"dagger", 1}},  // left hand: the left_hand bit only
      {{"mail", 1}},
      {{"helm", 1}},
      {{"ring", 2}},
      {{"ring", 2}},
  };
  OpenMenu();
  Click(SelectListId::MainMenu, 1);  // 装備
  ASSERT_EQ(GetMainMenuStep(), MainMenuEquipSlots);
  const CSelectMgr& slots = GetSelectList(SelectListId::EquipSlots);
  ASSERT_EQ(slots.Cells().size(), 6u);
  EXPECT_EQ(slots.Cells()[2].caption, "robe");
  // A slot's cell shows the name of the worn item with a count of 0.
  EXPECT_EQ(slots.Cells()[2].count, 0);
  // Each round has to end back on the slot list, or the next click would meet the wrong window.
  for (int slot = 0; slot < EquipSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    Click(SelectListId::EquipSlots, slot);
    ASSERT_EQ(GetMainMenuStep(), MainMenuEquipChoice);
    EXPECT_EQ(GetItemWindowChoice().slot, slot);
    // The choice also records what the slot held when it was clicked.
    EXPECT_EQ(GetItemWindowChoice().slotItem, slot == 2 ? "robe" : "");
    EXPECT_EQ(CaptionsAndCounts(GetSelectList(SelectListId::EquipChoice)), offered[static_cast<std::size_t>(slot)]);
    RightClick();  // a cancel goes back to the slots and changes nothing
    EXPECT_EQ(GetMainMenuStep(), MainMenuEquipSlots);
  }
  EXPECT_EQ(SlotsOf(*Equip()), (Slots{"", "", "robe", "", "", ""}));
  RightClick();
  EXPECT_EQ(GetMainMenuStep(), MainMenuTop);
}

TEST_F(ItemWindowsTest, EquippingThroughTheWindowFollowsTheHandRules) {
  // The fields run from the state before, through the two clicks, to the state after.
  struct Case {
    const char* name;
    Stacks inventory;
    Slots worn;
    int slot;
    int choice;  // the cell of the choice list; past the items for an empty cell
    Stacks after;
    Slots wornAfter;
    int attackBonus;
  };
  // The attack bonus adds up what is worn: dagger 2 and sword 5 give 7, and the axe alone gives
  // 12. In the empty-cell case no carried item fits the body, so cell 3 holds nothing; choosing it
  // takes the mail off and puts it in the inventory after the herb.
  const Case cases[] = {
      {"a sword into an empty right hand", {{"sword", 1}}, {}, 0, 0, {}, {"sword"}, 5},
      {"a sword in the left hand beside a dagger", {{"sword", 2}}, {"dagger"}, 1, 0, {{"sword", 1}},
       {"dagger", "sword"}, 7},
      {"a two-handed axe sends both hands back", {{"axe", 1}}, {"sword", "shield"}, 0, 0,
       {{"sword", 1}, {"shield", 1}}, {"axe", ""}, 12},
      {"a one-hander while the axe is held empties both hands", {{"shield", 1}}, {"axe"}, 1, 0, {{"axe", 1}},
       {"", "shield"}, 0},
      {"an empty cell empties the slot", {{"herb", 1}}, {"", "", "mail"}, 2, 3, {{"herb", 1}, {"mail", 1}}, {}, 0},
      {"the old item goes back when another takes its place", {{"mail", 1}}, {"", "", "robe", "", "ring"}, 2, 0,
       {{"robe", 1}}, {"", "", "mail", "", "ring"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The player stays the same through the loop, so both the inventory and the slots are cleared
    // before the case sets its own.
    Items().Clear();
    Equip()->Reset();
    Give(c.inventory);
    Wear(c.worn);
    // The base value without equipment, so the table needs only the bonus and not the player's own
    // attack.
    const int baseAttack = ThePlayer()->GetStatus().attack;
    OpenMenu();
    Click(SelectListId::MainMenu, 1);
    Click(SelectListId::EquipSlots, c.slot);
    Click(SelectListId::EquipChoice, c.choice);
    // One sound for each click: the menu entry, the slot and the choice. An empty cell in the
    // choice list counts as a decision too, unlike one in the item list.
    EXPECT_EQ(TakeSounds(), (Lines{"decision", "decision", "decision"}));
    EXPECT_EQ(GetMainMenuStep(), MainMenuEquipSlots);
    EXPECT_EQ(StacksOf(Items()), c.after);
    EXPECT_EQ(SlotsOf(*Equip()), c.wornAfter);
    EXPECT_EQ(ThePlayer()->GetStatus().GetAttack(), baseAttack + c.attackBonus);
    // The slot list shows the change.
    const CSelectMgr& slots = GetSelectList(SelectListId::EquipSlots);
    // Compares the list on the screen with the slots, so a change that did not refill the list
    // would show here.
    for (int i = 0; i < EquipSlotCount; ++i) {
      EXPECT_EQ(slots.Cells()[static_cast<std::size_t>(i)].caption, c.wornAfter[static_cast<std::size_t>(i)]) << i;
    }
  }
  // The hand item's model follows the item table.
  Items().AddItem("sword", 1);
  OpenMenu();
  Click(SelectListId::MainMenu, 1);
  Click(SelectListId::EquipSlots, 0);
  // The last case left only a robe in the inventory. It does not fit a hand, so the sword is the
  // first choice.
  Click(SelectListId::EquipChoice, 0);
  EXPECT_EQ(Equip()->GetModelId(SlotRightHand), "sword");
}

// --- drawn ---

using menu_test::kDrawH;
using menu_test::kDrawW;

// Adds drawing to the window fixture, with device_ recording the draws that the tests read back.
class ItemWindowsDrawTest : public menu_test::MenuDrawTest<ItemWindowsTest> {};

TEST_F(ItemWindowsDrawTest, TheSlotLabelsStandLeftOfTheSlotList) {
  Wear({"sword", "", "mail"});
  OpenMenu();
  Click(SelectListId::MainMenu, 1);
  Null().Input().MovePointer({0, 0});  // no cell hovered
  // Runs one update, so that the hover follows the pointer's new place before anything is drawn.
  GetModeEntry(ctx().mode).update();
  // Forgets earlier draws, so that only those of DrawMainMenu are compared.
  device_.draws.clear();
  DrawMainMenu();

  const CSelectMgr& slots = GetSelectList(SelectListId::EquipSlots);
  const int x = slots.Info().x;
  const int y = slots.Info().y;
  EXPECT_EQ(x, 320 - 125);
  EXPECT_EQ(y, 240 - 72);
  CFontMgr& large = GetLargeFont();
  std::vector<testing_support::PlacedGlyph> expected;
  // Lays the text out as the font would and appends the glyphs. The order of the calls matters,
  // because the lists are compared glyph by glyph.
  auto add = [&](const std::string& text, int tx, int ty) {
    const auto glyphs = testing_support::LayOut(large, text, tx, ty);
    expected.insert(expected.end(), glyphs.begin(), glyphs.end());
  };
  add("sword", x, y);
  // Rows are 24 high and the body is slot 2, so its name stands 48 below the first. The empty left
  // hand draws no glyphs.
  add("mail", x, y + 48);
  const char* labels[] = {"右手", "左手", "体", "頭", "アク1", "アク2"};
  // The labels come after the item names, 72 to the left of the list, one for every slot whether
  // or not it is filled: the sixth is at y + 120.
  for (int i = 0; i < 6; ++i) add(Utf8ToSjis(labels[i]), x - 72, y + 24 * i);
  // Both fonts are passed in, so stray text in the small font would also count as a difference.
  EXPECT_EQ(testing_support::ReadGlyphDraws(device_.draws, {&large, &GetSmallFont()}, kDrawW, kDrawH), expected);
}

TEST_F(ItemWindowsDrawTest, TheStatusStepDrawsThePlayersStatusWindow) {
  OpenMenu();
  Click(SelectListId::MainMenu, 2);
  device_.draws.clear();
  DrawMainMenu();
  // Makes sure there is a first draw before it is read; the background has to lie under everything
  // else.
  ASSERT_FALSE(device_.draws.empty());
  EXPECT_EQ(device_.draws[0].texture, GetTexture("back"));
  CFontMgr& large = GetLargeFont();
  const std::string nameLine = Utf8ToSjis("名前:") + ThePlayer()->GetStatus().name;
  const auto glyphs = testing_support::ReadGlyphDraws(device_.draws, {&large}, kDrawW, kDrawH);
  const auto want = testing_support::LayOut(large, nameLine, 320 - 125, 240 - 96);
  ASSERT_GE(glyphs.size(), want.size());
  // Compares only the leading glyphs, the name line. What the window draws after it is not checked
  // here, and the size check above keeps the range within the glyphs found.
  EXPECT_EQ(std::vector<testing_support::PlacedGlyph>(glyphs.begin(), glyphs.begin() + static_cast<long>(want.size())), want);
}

}  // namespace
