#pragma once
// The equipment of one character: six slots (0 right hand, 1 left hand, 2 body, 3 head,
// 4 accessory 1, 5 accessory 2), each holding an item name ("" or "----" for nothing), the item's
// model id from the item table and that model's record in the model table. The equipment's
// attack and defence bonuses are the item table's ap and dp of what the slots hold. Weapons in
// the two hand slots are drawn at the owner's "Weapon_R" / "Weapon_L" bone.

#include <cstdint>
#include <string>
#include <vector>

class IGraphicsDevice;
class IStatusOwner;
class ModelDB;

enum EquipSlot : std::int32_t {
  SlotRightHand = 0,
  SlotLeftHand = 1,
  SlotBody = 2,
  SlotHead = 3,
  SlotAccessory1 = 4,
  SlotAccessory2 = 5,
  EquipSlotCount = 6,
};

// The empty-slot name that Reset and the windows use.
inline constexpr const char* kEmptySlotName = "----";

class CEquip {
 public:
  virtual ~CEquip() = default;
  // The name, its model id from the item table ("" when absent) and that id's model record (none
  // when absent).
  virtual void SetItem(const std::string& name);
  // Draws a weapon of slot 0 or 1 at the owner's hand bone; nothing for other slots, a slot
  // without a model, or an owner whose skeleton lacks the bone.
  virtual void DrawAttached(IGraphicsDevice& device, const IStatusOwner& owner, std::int32_t slotIndex) const;

  std::string itemName;
  std::string modelId;
  // The model table never changes after loading, so the record is kept, never looked up again.
  const ModelDB* model = nullptr;
};

class CEquipMgr {
 public:
  // Six empty slots (Reset).
  CEquipMgr();
  virtual ~CEquipMgr() = default;

  // Removes every slot and appends six with AddSlot("----"): empty names, model id "----".
  virtual void Reset();
  // Draws the weapons of the hand slots (DrawAttached of every slot in order).
  virtual void DrawWeapons(IGraphicsDevice& device, const IStatusOwner& owner) const;
  // An index out of range does nothing. With logging on, writes "equip SLOT NAME".
  virtual void SetItem(std::int32_t index, const std::string& name);
  // "nothing" for an index out of range.
  virtual std::string GetItemName(std::int32_t index) const;
  virtual std::string GetModelId(std::int32_t index) const;
  virtual std::string GetRightHandName() const { return GetItemName(SlotRightHand); }
  virtual std::string GetLeftHandName() const { return GetItemName(SlotLeftHand); }
  virtual std::int32_t Count() const { return static_cast<std::int32_t>(slots_.size()); }
  // Sums of the item table's ap / dp over every slot (absent names add 0), clamped to int32.
  virtual std::int32_t GetAttackBonus() const;
  virtual std::int32_t GetDefenceBonus() const;
  // Appends a slot with an empty name, the text as its model id and no model (no lookup).
  virtual void AddSlot(const std::string& text);

  // The player's equipment logs its changes; other characters' do not.
  void SetLogged(bool logged) { logged_ = logged; }

 private:
  std::vector<CEquip> slots_;
  bool logged_ = false;
};
