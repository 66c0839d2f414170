#pragma once
// A new game of the demo whose item table is the test's own, for the windows of the main menu and
// the shop: the player stands in the world with an emptied inventory and six empty slots, the
// money has a limit of 5000, and the sounds the screens play are read back from the event log.
// Clicks go through the mode's update as one frame after the key poll.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "collision/collision_shape_table.h"
#include "core/keys.h"
#include "core/process_state.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/sjis.h"
#include "data/start_data.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/select.h"
#include "model/model_db.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "demo_game_support.h"
#include "test_support.h"
#include "world/equipment.h"
#include "world/motion_object.h"
#include "world/world_list.h"

namespace menu_test {

using Stacks = std::vector<std::pair<std::string, std::int32_t>>;
using Lines = std::vector<std::string>;

// sword and dagger fit either hand, shield the left, axe both hands (held in the right); mail and
// robe the body, helm the head, ring an accessory. herb and tonic may be used; letter may be
// neither discarded nor sold. The prices make the sale prices 60 (100), 3 (5) and 0 (1).
inline const char* kItemTable =
    "begin\nname=sword\nequip_part=either_hand\nap=5\nprice=100\nmodel_id=sword\nend\n"
    "begin\nname=dagger\nequip_part=either_hand\nap=2\nprice=5\nend\n"
    "begin\nname=shield\nequip_part=left_hand\ndp=3\nprice=80\nend\n"
    "begin\nname=axe\nequip_part=both_hands\nap=12\nprice=300\nend\n"
    "begin\nname=mail\nequip_part=body\ndp=7\nprice=200\nend\n"
    "begin\nname=robe\nequip_part=body\ndp=2\nprice=30\nend\n"
    "begin\nname=helm\nequip_part=head\ndp=1\nprice=40\nend\n"
    "begin\nname=ring\nequip_part=accessory\nap=1\ndp=1\nprice=50\nend\n"
    "begin\nname=herb\nuse=true\nprice=1\nend\n"
    "begin\nname=tonic\navailable=true\nprice=15\nend\n"
    "begin\nname=letter\ndispose=false\nsale=false\nprice=40\nend\n"
    "eof\n";

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    demo_game::CopyDemoRoot(root_.path());
    Write("basic_data/item_db.txt", kItemTable);
    demo_game::LoadNewGameTables();
    GetGameSession().money.SetMax(5000);
    ASSERT_TRUE(StartNewGame());
    StartPlay();
    GameContext& ctx = GetGameContext();
    ctx.screenWidth = 640;
    ctx.screenHeight = 480;
    ASSERT_NE(ThePlayer(), nullptr);
    ASSERT_NE(Equip(), nullptr);
    Items().Clear();
    Equip()->Reset();
    ASSERT_TRUE(EventLog::Get().Open(LogPath()));
  }
  void TearDown() override { ResetProcessState(); }

  std::string Root() const { return (root_.path() / "demo").string() + "/"; }
  void Write(const std::string& relative, const std::string& bytes) const { root_.Write("demo/" + relative, bytes); }
  std::string LogPath() const { return (root_.path() / "events.log").string(); }

  static platform::NullBackend& Null() { return static_cast<platform::NullBackend&>(*platform::Get().backend); }
  static GameContext& ctx() { return GetGameContext(); }
  static GameSession& Session() { return GetGameSession(); }
  static CItemMgr& Items() { return GetGameSession().items; }
  static Player* ThePlayer() { return GetGameSession().world->GetPlayer(); }
  static CEquipMgr* Equip() { return ThePlayer()->GetEquip(); }

  static void Give(const Stacks& stacks) {
    for (const auto& [name, count] : stacks) Items().AddItem(name, count);
  }
  static Stacks StacksOf(const CItemMgr& items) {
    Stacks stacks;
    for (const CItem& item : items.Items()) stacks.emplace_back(item.name, item.count);
    return stacks;
  }
  static std::vector<std::string> Captions(const CSelectMgr& list) {
    std::vector<std::string> captions;
    for (const CSelect& cell : list.Cells()) {
      if (!cell.caption.empty()) captions.push_back(cell.caption);
    }
    return captions;
  }
  // The filled cells as (caption, count).
  static Stacks CaptionsAndCounts(const CSelectMgr& list) {
    Stacks cells;
    for (const CSelect& cell : list.Cells()) {
      if (!cell.caption.empty()) cells.emplace_back(cell.caption, cell.count);
    }
    return cells;
  }

  // One frame of the current mode's update with the given buttons freshly pressed.
  static void Frame(bool left, bool right) {
    ctx().keyHold[vk::LButton] = left ? 1 : 0;
    ctx().keyHold[vk::RButton] = right ? 1 : 0;
    GetModeEntry(ctx().mode).update();
    ctx().keyHold[vk::LButton] = 0;
    ctx().keyHold[vk::RButton] = 0;
  }
  // Points at the middle of the list's cell and clicks it in one frame.
  static void Click(const CSelectMgr& list, int index) {
    const CSelect& cell = list.Cells().at(static_cast<std::size_t>(index));
    Null().Input().MovePointer({cell.x + cell.width / 2, cell.y + cell.height / 2});
    Frame(true, false);
  }
  static void Click(SelectListId id, int index) { Click(GetSelectList(id), index); }
  static void RightClick() { Frame(false, true); }

  // The sound ids played since the last call.
  Lines TakeSounds() {
    EventLog::Get().Close();
    std::istringstream text(testing_support::ReadFile(LogPath()));
    Lines sounds;
    for (std::string line; std::getline(text, line);) {
      const std::size_t at = line.find(" sound ");
      if (at != std::string::npos) sounds.push_back(line.substr(at + 7));
    }
    std::filesystem::remove(LogPath());
    EventLog::Get().Open(LogPath());
    return sounds;
  }

  testing_support::TempDir root_;
};

constexpr int kDrawW = 640;
constexpr int kDrawH = 480;

// The same on a null device with the game's fonts, the sprite and a white "back" image, so that
// the draws of a screen can be read back.
template <class Base>
class MenuDrawTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    GetGameContext().device = &device_;
    PrepareTextState(&device_, kDrawW, kDrawH);
    platform::Get().fonts = &fonts_;
    ASSERT_TRUE(CreateGameFonts());
    ASSERT_TRUE(GetSprite().Create(&device_));
    this->Write("basic_data/image_db.txt", "begin\nid=back\npath=image\\back.png\nend\n");
    Image white;
    white.width = white.height = 4;
    white.rgba.assign(4 * 4 * 4, 255);
    this->Null().images[this->Root() + "image/back.png"] = white;
    ASSERT_TRUE(GetImageDBMgr().Load(&device_));
  }

  platform::NullGraphicsDevice device_{kDrawW, kDrawH};
  platform::NullFontSystem fonts_;
};

}  // namespace menu_test
