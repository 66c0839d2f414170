#pragma once
// An inventory: named items with counts, in order of first addition. The session holds two, the
// player's items and the shop's goods. Counts have no upper limit of their own; a sum that passes
// the int32 range saturates instead of wrapping.

#include <cstdint>
#include <string>
#include <vector>

class CSelectMgr;

class CItem {
 public:
  virtual ~CItem() = default;
  std::string name;
  std::int32_t count = 0;
};

class CItemMgr {
 public:
  CItemMgr() = default;
  // The player's inventory logs every change as "item NAME DELTA COUNT"; the shop's goods do not.
  explicit CItemMgr(bool logged) : logged_(logged) {}
  virtual ~CItemMgr() = default;

  virtual void Clear() { items_.clear(); }
  // Ignored for "" and "----". The first item of that name gets count + delta and leaves the
  // list when that is below 1; an absent name is appended only for delta > 0.
  virtual void AddItem(const std::string& name, std::int64_t delta);
  // Removes the item of that name whatever its count (discarding from the item menu).
  virtual void RemoveAll(const std::string& name);
  virtual std::int32_t CountOf(const std::string& name) const;
  virtual std::int32_t Size() const { return static_cast<std::int32_t>(items_.size()); }
  // One cell per item: caption = name, count = the item's count.
  virtual void FillList(CSelectMgr& list) const;
  // The same, only items whose equip part in the item table shares a bit with mask.
  virtual void FillListByPart(CSelectMgr& list, std::int32_t mask) const;
  // One cell per item: caption = name, count = the item table's price.
  virtual void FillListWithPrices(CSelectMgr& list) const;

  const std::vector<CItem>& Items() const { return items_; }

 private:
  std::vector<CItem> items_;
  bool logged_ = false;
};
