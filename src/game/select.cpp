/*
 * Lays out mouse-driven grids of text cells, draws them and turns a click into a decision or a
 * cancel. Setup must come first, since it creates the empty cells that Add then fills in order.
 * After that Poll finds the cell under the pointer, stores the hovered index that Draw highlights,
 * and copies out the chosen cell's caption, id and number. The second half is a table of fixed
 * layouts, from which SetUpSelectList prepares one of the session's lists.
 */
#include "game/select.h"

#include <cstdio>

#include "game/game_context.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/sjis.h"
#include "game/game_session.h"
#include "render/font.h"
#include "render/image_table.h"
#include "render/sprite.h"
#include "sound/sound_table.h"

namespace {

constexpr std::uint32_t kPanelColor = 0x80000000u;
constexpr std::uint32_t kHoverColor = 0x80FF00FFu;
// A grid far past any screen shows nothing more; the limits keep a script's absurd choice count
// from allocating without end (and the cell arithmetic from overflowing).
constexpr int kMaxSide = 1024;
constexpr int kMaxCells = 16384;

}  // namespace

SelectInfo::SelectInfo() : font(&GetLargeFont()) {}
SelectInfo::~SelectInfo() = default;

CSelect::~CSelect() = default;

void CSelect::Draw(CFontMgr& font, int countOffset) const {
  font.DrawText(caption, x, y);
  if (count != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%2d", count);
    font.DrawText(digits, x + countOffset, y);
  }
}

void CSelect::DrawHighlight() const {
  GetSprite().DrawPart(GetTexture("back"), x, y, width, height, 0, 0, kHoverColor);
}

bool CSelect::Contains(int px, int py) const {
  // Widened so that a cell near INT_MAX cannot overflow its far edge.
  const long long right = static_cast<long long>(x) + width;
  const long long bottom = static_cast<long long>(y) + height;
  // With no gap, neighbours share a border: a cell at x 100 of width 250 reaches 350, where the
  // next one starts. HitTest gives such a point to the earlier cell.
  return x <= px && px <= right && y <= py && py <= bottom;
}

CSelectMgr::~CSelectMgr() = default;

void CSelectMgr::Setup(SelectInfo& info) {
  if (info.columns <= 0) info.columns = 1;
  if (info.rows <= 0) info.rows = 1;
  if (info.columns > kMaxSide) info.columns = kMaxSide;
  if (info.rows > kMaxSide) info.rows = kMaxSide;
  // Dividing instead of multiplying keeps the test itself from overflowing, and columns is at
  // least 1 by now. With 1024 columns at most 16384 / 1024 = 16 rows remain.
  if (info.rows > kMaxCells / info.columns) info.rows = kMaxCells / info.columns;
  Clear();
  hovered_ = -1;
  // Clear keeps the last selection, so a new grid has to drop it here; otherwise a caller could
  // read the previous list's choice.
  selectedCaption_.clear();
  selectedId_.clear();
  selectedNumber_ = 0;
  fill_ = 0;

  const GameContext& ctx = GetGameContext();
  // Centring overwrites the caller's position: a single column 250 wide on a screen 640 wide
  // starts at 320 - 125 = 195. A caller with its own x or y must switch the flag off first.
  if (info.centreHorizontally) info.x = ctx.screenWidth / 2 - (info.columns * info.cellWidth) / 2;
  if (info.centreVertically) info.y = ctx.screenHeight / 2 - (info.rows * info.cellHeight) / 2;
  info_ = info;

  cells_.reserve(static_cast<std::size_t>(info.rows) * static_cast<std::size_t>(info.columns));
  for (int r = 0; r < info.rows; ++r) {
    for (int c = 0; c < info.columns; ++c) {
      CSelect cell;
      cell.x = info.x + c * (info.cellWidth + info.columnGap);
      cell.y = info.y + r * (info.cellHeight + info.rowGap);
      cell.width = info.cellWidth;
      cell.height = info.cellHeight;
      cell.number = r * info.columns + c;
      cells_.push_back(cell);
    }
  }
}

void CSelectMgr::Clear() {
  // fill_ stays as it is, but with no cells left every Add is dropped until the next Setup.
  cells_.clear();
  // The hovered cell went with the cells; the selection is kept for callers that read it after.
  hovered_ = -1;
}

int CSelectMgr::Poll() {
  const platform::Point pointer = platform::Get().input->GetCursorPos();
  const CSelect* hit = HitTest(pointer.x, pointer.y);
  hovered_ = hit != nullptr ? static_cast<int>(hit - cells_.data()) : -1;

  const GameContext& ctx = GetGameContext();
  // The hit need not be a filled cell: a place past FillPosition also decides, with its number and
  // an empty caption and id.
  if (ctx.keyHold[vk::LButton] == 1 && hit != nullptr) {
    if (info_.sounds) GetSoundDBMgr().PlayDecision();
    selectedCaption_ = hit->caption;
    selectedId_ = hit->id;
    selectedNumber_ = hit->number;
    EventLog::Get().Write("select", logName_ + " decision " + std::to_string(selectedNumber_) + " " +
                                        SjisToUtf8(selectedId_));
    return Decided;
  }
  if (ctx.keyHold[vk::RButton] == 1 && info_.cancelable) {
    if (info_.sounds) GetSoundDBMgr().PlayCancel();
    EventLog::Get().Write("select", logName_ + " cancel");
    return Cancelled;
  }
  return None;
}

void CSelectMgr::Draw() {
  if (cells_.empty()) return;
  CSprite& sprite = GetSprite();
  ITexture* back = GetTexture("back");
  sprite.DrawPart(back, info_.x, info_.y, info_.columns * info_.cellWidth, info_.rows * info_.cellHeight, 0, 0,
                  kPanelColor);
  // Drawn between the panel and the captions, so the tint lies under the text.
  if (hovered_ >= 0 && hovered_ < static_cast<int>(cells_.size())) cells_[static_cast<std::size_t>(hovered_)].DrawHighlight();

  CFontMgr& font = info_.font != nullptr ? *info_.font : GetLargeFont();
  CTextDrawScope scope;
  for (const CSelect& cell : cells_) cell.Draw(font, info_.countOffset);
}

void CSelectMgr::Add(const std::string& caption, const std::string& id, int count) {
  if (fill_ >= static_cast<int>(cells_.size())) return;
  CSelect& cell = cells_[static_cast<std::size_t>(fill_)];
  cell.caption = caption;
  cell.id = id;
  cell.count = count;
  ++fill_;
}

void CSelectMgr::Add(const std::string& caption, int count) { Add(caption, std::string(), count); }
void CSelectMgr::Add(const std::string& caption, const std::string& id) { Add(caption, id, 0); }
void CSelectMgr::Add(const std::string& caption) { Add(caption, std::string(), 0); }

std::string CSelectMgr::GetSelectedCaption() const { return selectedCaption_; }
std::string CSelectMgr::GetSelectedId() const { return selectedId_; }
int CSelectMgr::GetSelectedNumber() const { return selectedNumber_; }

// The pointer refers into cells_ and is void after the next Setup or Clear.
const CSelect* CSelectMgr::HitTest(int px, int py) const {
  for (const CSelect& cell : cells_) {
    if (cell.Contains(px, py)) return &cell;
  }
  return nullptr;
}

// --- The lists of the game ---

namespace {

struct ListSpec {
  const char* name;
  int columns;
  int rows;  // 0: the caller's count
  int cellWidth;
  int cellHeight;
  bool small;
  bool cancelable;
  bool sounds;
};

// The rows must stand in the order of SelectListId, because Spec and the SelectLists constructor
// index them by its value.
constexpr ListSpec kSpecs[static_cast<int>(SelectListId::Count)] = {
    {"title", 1, 3, 150, 24, false, true, true},
    {"main_menu", 1, 5, 250, 24, false, true, true},
    {"item_list", 2, 8, 250, 24, false, true, true},
    {"item_action", 1, 2, 250, 24, false, true, false},
    {"equip_slots", 1, 6, 250, 24, false, true, true},
    {"equip_choice", 2, 8, 250, 24, false, true, true},
    {"load_list", 1, 8, 180, 32, true, true, true},
    {"save_list_menu", 1, 8, 180, 32, true, true, true},
    {"save_list_point", 1, 8, 180, 32, true, true, true},
    {"shop_top", 1, 2, 250, 24, false, true, true},
    {"shop_buy", 1, 0, 250, 24, false, true, true},
    {"shop_sale", 2, 8, 250, 24, false, true, false},
    {"script_choice", 1, 0, 250, 24, false, false, true},
};

const ListSpec& Spec(SelectListId id) {
  int index = static_cast<int>(id);
  // An id out of range gets the script choice's layout instead of a read past the table.
  if (index < 0 || index >= static_cast<int>(SelectListId::Count)) index = static_cast<int>(SelectListId::ScriptChoice);
  return kSpecs[index];
}

}  // namespace

SelectLists::SelectLists() {
  for (int i = 0; i < static_cast<int>(SelectListId::Count); ++i) lists[i].SetLogName(kSpecs[i].name);
}

SelectLists& GetSelectLists() { return GetGameSession().selectLists; }

CSelectMgr& GetSelectList(SelectListId id) { return GetSelectLists()[id]; }

const char* SelectListName(SelectListId id) { return Spec(id).name; }

SelectInfo MakeSelectInfo(SelectListId id, int rows) {
  const ListSpec& spec = Spec(id);
  SelectInfo info;
  info.font = spec.small ? &GetSmallFont() : &GetLargeFont();
  info.columns = spec.columns;
  // A fixed height wins over the argument: item_list stays at 8 rows even when 12 are asked for,
  // while shop_buy takes the 12. A 0 for shop_buy becomes one row in Setup.
  info.rows = spec.rows > 0 ? spec.rows : rows;
  info.countOffset = 200;
  info.cellWidth = spec.cellWidth;
  info.cellHeight = spec.cellHeight;
  info.cancelable = spec.cancelable;
  info.sounds = spec.sounds;
  if (id == SelectListId::TitleMenu) {
    // Without this Setup would replace the configured y by the centred one; x is still centred.
    info.centreVertically = false;
    info.y = GetConfig().titleMenuBackY;
  }
  return info;
}

CSelectMgr& SetUpSelectList(SelectListId id, int rows) {
  // The corrected rows and position go into this local record, so callers read them through the
  // list's Info().
  SelectInfo info = MakeSelectInfo(id, rows);
  CSelectMgr& list = GetSelectList(id);
  list.Setup(info);
  return list;
}
