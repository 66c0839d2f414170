#include "game/save_format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/math.h"
#include "core/path.h"
#include "data/convert.h"
#include "game/inventory.h"
#include "game/play_timer.h"
#include "script/variable.h"
#include "world/equipment.h"
#include "world/status.h"

namespace {

constexpr std::size_t kMaxTextBytes = 0xFFFF;

// The bytes of a save, read front to back. Every read past the end takes what is left and gives
// zero or the bytes that were there, as the game's file reads did.
class SaveReader {
 public:
  explicit SaveReader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }

  std::string Text() {
    if (Left() < 2) {
      pos_ = bytes_.size();
      return std::string();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    std::size_t count = static_cast<std::size_t>(p[0]) | static_cast<std::size_t>(p[1]) << 8;
    pos_ += 2;
    if (count > Left()) count = Left();
    std::string text(bytes_.substr(pos_, count));
    pos_ += count;
    // A string field ends at an embedded NUL, as the game's reader cut it.
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
  }

  // Leaves value as it was when fewer than four bytes are left.
  void Int(std::int32_t& value) {
    std::uint32_t bits = 0;
    if (U32(bits)) value = static_cast<std::int32_t>(bits);
  }

  void Count(std::uint32_t& value) { U32(value); }

  void Float(float& value) {
    std::uint32_t bits = 0;
    if (!U32(bits)) return;
    float read = 0.0f;
    std::memcpy(&read, &bits, sizeof read);
    value = std::isfinite(read) ? read : 0.0f;
  }

 private:
  std::size_t Left() const { return bytes_.size() - pos_; }

  bool U32(std::uint32_t& value) {
    if (Left() < 4) {
      pos_ = bytes_.size();
      return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    pos_ += 4;
    return true;
  }

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

void PutU32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  out.append(bytes, 4);
}

void PutInt(std::string& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

void PutFloat(std::string& out, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(out, bits);
}

void PutText(std::string& out, const std::string& text) {
  const std::string cut = text.size() > kMaxTextBytes ? CutSjis(text, kMaxTextBytes) : std::string();
  const std::string& bytes = text.size() > kMaxTextBytes ? cut : text;
  const auto count = static_cast<std::uint32_t>(bytes.size());
  out.push_back(static_cast<char>(count & 0xFF));
  out.push_back(static_cast<char>((count >> 8) & 0xFF));
  out.append(bytes);
}

}  // namespace

void CLoadPlayerInfo::Reset() { *this = CLoadPlayerInfo(); }

std::string CLoadPlayerInfo::Summary() const {
  char level_text[24];
  std::snprintf(level_text, sizeof level_text, "Lv%d", level);
  return name + " " + level_text + "\n " + FormatPlayTime(playTime);
}

void CLoadPlayerInfo::ApplyStatus(CStatusMgr& status) const {
  status.name = name;
  status.maxHp = maxHp;
  status.hp = hp;
  status.attack = attack;
  status.defence = defence;
  status.level = level;
  status.expToNext = expToNext;
}

void ReadSave(std::string_view bytes, CLoadPlayerInfo& record) {
  SaveReader in(bytes);
  record.name = in.Text();
  in.Int(record.maxHp);
  in.Int(record.hp);
  in.Int(record.attack);
  in.Int(record.defence);
  in.Int(record.level);
  in.Int(record.expToNext);
  in.Int(record.money);
  in.Float(record.x);
  in.Float(record.y);
  in.Float(record.z);
  in.Int(record.angle);
  record.sceneFileName = in.Text();
  in.Int(record.playTime);
  if (record.playTime < 0) record.playTime = 0;

  if (record.items != nullptr) record.items->Clear();
  if (record.equip != nullptr) record.equip->Reset();
  if (record.variables != nullptr) record.variables->Clear();
  if (record.items == nullptr && record.equip == nullptr && record.variables == nullptr) return;

  // Each entry takes at least two bytes, so a count is never followed past the end of the bytes.
  std::uint32_t itemCount = 0;
  in.Count(itemCount);
  for (std::uint32_t i = 0; i < itemCount && !in.AtEnd(); ++i) {
    const std::string name = in.Text();
    std::int32_t count = 0;
    in.Int(count);
    if (record.items != nullptr) record.items->AddItem(name, count);
  }
  if (record.equip == nullptr && record.variables == nullptr) return;

  for (std::int32_t slot = 0; slot < EquipSlotCount; ++slot) {
    const std::string name = in.Text();
    if (record.equip != nullptr) record.equip->SetItem(slot, name);
  }
  if (record.variables == nullptr) return;

  std::uint32_t variableCount = 0;
  in.Count(variableCount);
  for (std::uint32_t i = 0; i < variableCount && !in.AtEnd(); ++i) {
    const std::string name = in.Text();
    std::int32_t value = 0;
    in.Int(value);
    record.variables->Set(name, value);
  }
}

std::string WriteSave(const CLoadPlayerInfo& header, const CItemMgr& items, const CEquipMgr* equip,
                      const CVariable& variables) {
  std::string out;
  // Twelve bytes an entry besides the names covers the usual save in one allocation.
  out.reserve(128 + items.Items().size() * 24 + variables.Values().size() * 24);
  PutText(out, header.name);
  PutInt(out, header.maxHp);
  PutInt(out, header.hp);
  PutInt(out, header.attack);
  PutInt(out, header.defence);
  PutInt(out, header.level);
  PutInt(out, header.expToNext);
  PutInt(out, header.money);
  PutFloat(out, header.x);
  PutFloat(out, header.y);
  PutFloat(out, header.z);
  PutInt(out, header.angle);
  PutText(out, header.sceneFileName);
  PutInt(out, header.playTime);

  PutU32(out, static_cast<std::uint32_t>(items.Items().size()));
  for (const CItem& item : items.Items()) {
    PutText(out, item.name);
    PutInt(out, item.count);
  }
  // Six names whatever the equipment holds: the reader always reads six.
  for (std::int32_t slot = 0; slot < EquipSlotCount; ++slot) {
    std::string name = equip != nullptr && slot < equip->Count() ? equip->GetItemName(slot) : std::string();
    PutText(out, name.empty() ? std::string(kEmptySlotName) : name);
  }
  PutU32(out, static_cast<std::uint32_t>(variables.Values().size()));
  for (const auto& [name, value] : variables.Values()) {
    PutText(out, name);
    PutInt(out, value);
  }
  return out;
}

std::int32_t SavedHeading(float angleY) {
  if (!std::isfinite(angleY)) return 0;
  double rounded = std::round(static_cast<double>(angleY) * 1000.0) / 1000.0;
  // Past the int32 range either way the result saturates; bounded first so the cast is defined.
  if (rounded > 4e9) rounded = 4e9;
  if (rounded < -4e9) rounded = -4e9;
  // atan2 gives both -180 and 180 for the same heading; one of them is stored, so that a heading
  // turned from either reads back as the same number.
  if (rounded <= -180.0) rounded += 360.0;
  return ClampToInt32(static_cast<std::int64_t>(std::trunc(rounded)) - 90);
}

std::string SavedSceneName(const std::string& scenePath, const std::string& dataRoot) {
  const std::string folder = dataRoot + "scene\\";
  if (scenePath.size() > folder.size() && scenePath.compare(0, folder.size(), folder) == 0) {
    return scenePath.substr(folder.size());
  }
  return FileNameOf(scenePath);
}
