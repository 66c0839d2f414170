/*
 * Keeps items as a list searched by name and turns it into cells for the selection lists.
 * RemoveAll changes the list through AddItem, so the clamping, the removal at zero and the log
 * line are in one place. An entry that stays in the list has a count of at least 1.
 */
#include "game/inventory.h"

#include <string>

#include "core/math.h"
#include "data/event_log.h"
#include "data/item_table.h"
#include "data/sjis.h"
#include "game/select.h"

namespace {
bool IsNoItem(const std::string& name) { return name.empty() || name == "----"; }
}  // namespace

void CItemMgr::AddItem(const std::string& name, std::int64_t delta) {
  if (IsNoItem(name)) return;
  std::int32_t count = 0;
  auto it = items_.begin();
  while (it != items_.end() && it->name != name) ++it;
  if (it != items_.end()) {
    // The sum is formed in 64 bits before clamping, so 2147483647 + 1 stays 2147483647. With 3
    // held, a delta of -5 gives -2: the entry goes, and the log shows the delta asked for and the
    // final count, "-5 0".
    count = ClampToInt32(std::int64_t{it->count} + delta);
    if (count < 1) {
      items_.erase(it);
      count = 0;
    } else {
      it->count = count;
    }
  } else {
    if (delta <= 0) return;
    count = ClampToInt32(delta);
    CItem item;
    item.name = name;
    item.count = count;
    items_.push_back(std::move(item));
  }
  if (logged_) {
    EventLog::Get().Write("item", SjisToUtf8(name) + " " + std::to_string(delta) + " " + std::to_string(count));
  }
}

void CItemMgr::RemoveAll(const std::string& name) {
  const std::int32_t count = CountOf(name);
  // Subtracting exactly the count held makes the sum 0, at which AddItem erases the entry.
  if (count > 0) AddItem(name, -std::int64_t{count});
}

std::int32_t CItemMgr::CountOf(const std::string& name) const {
  for (const CItem& item : items_) {
    if (item.name == name) return item.count;
  }
  return 0;
}

void CItemMgr::FillList(CSelectMgr& list) const {
  for (const CItem& item : items_) list.Add(item.name, "", item.count);
}

void CItemMgr::FillListByPart(CSelectMgr& list, std::int32_t mask) const {
  const CItemDBMgr& table = GetItemDBMgr();
  for (const CItem& item : items_) {
    if ((table.GetEquipPart(item.name) & mask) != 0) list.Add(item.name, "", item.count);
  }
}

void CItemMgr::FillListWithPrices(CSelectMgr& list) const {
  const CItemDBMgr& table = GetItemDBMgr();
  for (const CItem& item : items_) list.Add(item.name, "", table.GetPrice(item.name));
}
