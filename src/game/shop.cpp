/*
 * Runs the shop as a small state machine whose state is the session's shopStep. UpdateShop polls
 * the list of the current step, and a handler changes step by rebuilding the target list first and
 * storing the new step after it, so the list is set up before it is polled or drawn. Buying and
 * selling act directly on the session's money and items, with prices looked up by the caption of
 * the selected row.
 */
#include "game/shop.h"

#include <string>

#include "core/json_writer.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/select.h"
#include "sound/sound_table.h"

namespace {

// UpdateTop tells the two rows apart by their ids, not by these captions.
struct Texts {
  std::string buy = Utf8ToSjis("買う");
  std::string sell = Utf8ToSjis("売る");
};

// Built on the first call, so the conversion runs once and not at program start.
const Texts& T() {
  static const Texts texts;
  return texts;
}

// The single-precision 0.6, widened: the products land where the shop always put them.
constexpr double kSaleRate = static_cast<double>(0.6f);

// A reference into the session: assigning to Step() changes the value WriteShopState reports.
int& Step() { return GetGameSession().shopStep; }

// True when the shop closes.
bool UpdateTop() {
  CSelectMgr& list = GetSelectList(SelectListId::ShopTop);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) return true;
  if (result != CSelectMgr::Decided) return false;
  const std::string id = list.GetSelectedId();
  if (id == "ID_Buy") {
    SetUpShopBuy();
    Step() = ShopBuying;
  } else if (id == "ID_Sale") {
    SetUpShopSale();
    Step() = ShopSelling;
  }
  return false;
}

// The window stays open after a purchase. The list needs no rebuild, because buying leaves
// shopGoods unchanged.
void UpdateBuy() {
  CSelectMgr& list = GetSelectList(SelectListId::ShopBuy);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    SetUpShopTop();
    Step() = ShopTop;
    return;
  }
  if (result != CSelectMgr::Decided) return;
  const std::string good = list.GetSelectedCaption();
  if (good.empty()) return;
  GameSession& session = GetGameSession();
  const std::int32_t price = GetItemDBMgr().GetPrice(good);
  // Too dear: the list's "decision" is all that happens.
  if (price > session.money.GetAmount()) return;
  // Widened to 64 bits before the negation, which therefore cannot overflow.
  session.money.Add(-std::int64_t{price});
  session.items.AddItem(good, 1);
}

void UpdateSale() {
  // The list's own sounds are off: every sound of this window is played here.
  CSelectMgr& list = GetSelectList(SelectListId::ShopSale);
  const int result = list.Poll();
  if (result == CSelectMgr::Cancelled) {
    GetSoundDBMgr().PlayCancel();
    SetUpShopTop();
    Step() = ShopTop;
    return;
  }
  if (result != CSelectMgr::Decided) return;
  // Held as a separate string, since SetUpShopSale below refills the list it was read from.
  const std::string item = list.GetSelectedCaption();
  if (item.empty()) return;
  const CItemDBMgr& table = GetItemDBMgr();
  if (!table.CanSell(item)) {
    GetSoundDBMgr().PlayWarning();
    return;
  }
  GetSoundDBMgr().PlayDecision();
  GameSession& session = GetGameSession();
  session.money.Add(SalePrice(table.GetPrice(item)));
  session.items.AddItem(item, -1);
  // Refills the list from the inventory, whose counts have just changed.
  SetUpShopSale();
}

}  // namespace

void OpenShop() {
  GameContext& ctx = GetGameContext();
  ctx.cursorKind = 2;
  SetUpShopTop();
  Step() = ShopTop;
  ctx.mode = ModeShop;
}

void SetUpShopTop() {
  CSelectMgr& list = SetUpSelectList(SelectListId::ShopTop);
  list.Add(T().buy, "ID_Buy");
  list.Add(T().sell, "ID_Sale");
}

void SetUpShopBuy() {
  const CItemMgr& goods = GetGameSession().shopGoods;
  goods.FillListWithPrices(SetUpSelectList(SelectListId::ShopBuy, goods.Size()));
}

void SetUpShopSale() { GetGameSession().items.FillList(SetUpSelectList(SelectListId::ShopSale)); }

bool UpdateShop() {
  switch (Step()) {
    case ShopBuying:
      UpdateBuy();
      return false;
    case ShopSelling:
      UpdateSale();
      return false;
    // Takes ShopTop and any value outside the enum.
    default:
      return UpdateTop();
  }
}

bool UpdateShopMode() {
  if (UpdateShop()) ReturnToPlay();
  // The result is true even on the frame that closes the shop, so it does not signal the closing.
  return true;
}

void DrawShop() { GetShopList().Draw(); }

// For example, 7 gives slightly more than 4.2 and pays 4.
std::int32_t SalePrice(std::int32_t price) { return static_cast<std::int32_t>(price * kSaleRate); }

CSelectMgr& GetShopList() {
  switch (Step()) {
    case ShopBuying: return GetSelectList(SelectListId::ShopBuy);
    case ShopSelling: return GetSelectList(SelectListId::ShopSale);
    default: return GetSelectList(SelectListId::ShopTop);
  }
}

void WriteShopState(JsonWriter& json) {
  const GameSession& session = GetGameSession();
  const CItemDBMgr& table = GetItemDBMgr();
  json.BeginObject("shop");
  json.Int("step", session.shopStep);
  json.BeginArray("goods");
  for (const CItem& good : session.shopGoods.Items()) {
    json.BeginObject().String("name", SjisToUtf8(good.name)).Int("price", table.GetPrice(good.name)).EndObject();
  }
  json.EndArray();
  json.EndObject();
}
