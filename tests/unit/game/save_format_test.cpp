// The save file's bytes against a save written by hand, field by field, from the layout: what
// reading it gives, that writing that gives the same bytes back, every cut of the file, counts
// that promise more than there is, and the heading and scene that a save stores.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "data/sjis.h"
#include "game/inventory.h"
#include "game/save_format.h"
#include "script/variable.h"
#include "world/equipment.h"
#include "world/posture.h"
#include "world/status.h"

namespace {

enum class Kind { Text, Int, Float, Count };

struct Piece {
  const char* field;
  Kind kind;
  std::vector<unsigned char> bytes;
};

// A save of a level-5 hero, every field in file order. Texts are Shift-JIS: 勇者 97 45 8E D2,
// 薬草 96 F2 91 90, 剣 8C 95, 指輪 8E 77 97 D6.
const std::vector<Piece>& Golden() {
  static const std::vector<Piece> pieces = {
      {"name", Kind::Text, {0x04, 0x00, 0x97, 0x45, 0x8E, 0xD2}},
      {"maxHp", Kind::Int, {0x78, 0x00, 0x00, 0x00}},      // 120
      {"hp", Kind::Int, {0x5F, 0x00, 0x00, 0x00}},         // 95
      {"attack", Kind::Int, {0x0E, 0x00, 0x00, 0x00}},     // 14
      {"defence", Kind::Int, {0x09, 0x00, 0x00, 0x00}},    // 9
      {"level", Kind::Int, {0x05, 0x00, 0x00, 0x00}},      // 5
      {"expToNext", Kind::Int, {0xE6, 0x00, 0x00, 0x00}},  // 230
      {"money", Kind::Int, {0xD2, 0x04, 0x00, 0x00}},      // 1234
      {"x", Kind::Float, {0x00, 0x00, 0xC0, 0x3F}},        // 1.5
      {"y", Kind::Float, {0x00, 0x00, 0x80, 0x3E}},        // 0.25
      {"z", Kind::Float, {0x00, 0x00, 0x40, 0xC0}},        // -3
      {"angle", Kind::Int, {0xD3, 0xFF, 0xFF, 0xFF}},      // -45
      {"scene", Kind::Text, {0x0B, 0x00, 'v', 'i', 'l', 'l', 'a', 'g', 'e', '.', 't', 'x', 't'}},
      {"playTime", Kind::Int, {0x8B, 0x0E, 0x00, 0x00}},   // 3723 = 01:02:03
      {"items", Kind::Count, {0x03, 0x00, 0x00, 0x00}},
      {"item0", Kind::Text, {0x04, 0x00, 0x96, 0xF2, 0x91, 0x90}},  // 薬草
      {"count0", Kind::Int, {0x03, 0x00, 0x00, 0x00}},
      {"item1", Kind::Text, {0x02, 0x00, 0x8C, 0x95}},  // 剣
      {"count1", Kind::Int, {0x01, 0x00, 0x00, 0x00}},
      {"item2", Kind::Text, {0x04, 0x00, 'r', 'o', 'p', 'e'}},
      {"count2", Kind::Int, {0x02, 0x00, 0x00, 0x00}},
      {"slot0", Kind::Text, {0x02, 0x00, 0x8C, 0x95}},  // 剣
      {"slot1", Kind::Text, {0x04, 0x00, '-', '-', '-', '-'}},
      {"slot2", Kind::Text, {0x07, 0x00, 'l', 'e', 'a', 't', 'h', 'e', 'r'}},
      {"slot3", Kind::Text, {0x04, 0x00, '-', '-', '-', '-'}},
      {"slot4", Kind::Text, {0x04, 0x00, 0x8E, 0x77, 0x97, 0xD6}},  // 指輪
      {"slot5", Kind::Text, {0x04, 0x00, '-', '-', '-', '-'}},
      {"globals", Kind::Count, {0x02, 0x00, 0x00, 0x00}},
      {"var0", Kind::Text, {0x06, 0x00, 'g', '.', 'd', 'o', 'o', 'r'}},
      {"value0", Kind::Int, {0x01, 0x00, 0x00, 0x00}},
      {"var1", Kind::Text, {0x08, 0x00, 'g', '.', 't', 'a', 'l', 'k', 'e', 'd'}},
      {"value1", Kind::Int, {0xFB, 0xFF, 0xFF, 0xFF}},  // -5
  };
  return pieces;
}

std::string Join(const std::vector<Piece>& pieces) {
  std::string bytes;
  for (const Piece& piece : pieces) bytes.append(piece.bytes.begin(), piece.bytes.end());
  return bytes;
}

// The golden save with one field's bytes replaced.
std::string GoldenWith(const std::string& field, const std::vector<unsigned char>& bytes) {
  std::vector<Piece> pieces = Golden();
  for (Piece& piece : pieces) {
    if (field == piece.field) piece.bytes = bytes;
  }
  return Join(pieces);
}

std::vector<unsigned char> Le32(std::uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24)};
}

std::vector<unsigned char> TextBytes(const std::string& text) {
  std::vector<unsigned char> bytes(2 + text.size());
  bytes[0] = static_cast<unsigned char>(text.size());
  bytes[1] = static_cast<unsigned char>(text.size() >> 8);
  for (std::size_t i = 0; i < text.size(); ++i) bytes[2 + i] = static_cast<unsigned char>(text[i]);
  return bytes;
}

std::string S(const char* utf8) { return Utf8ToSjis(utf8); }

// A record with every target, as a load of a game reads it.
struct Loaded {
  Loaded() {
    record.items = &items;
    record.equip = &equip;
    record.variables = &globals;
  }
  explicit Loaded(std::string_view bytes) : Loaded() { ReadSave(bytes, record); }
  std::string Write() const { return WriteSave(record, items, &equip, globals); }
  std::vector<std::string> Slots() const {
    std::vector<std::string> names;
    for (int slot = 0; slot < equip.Count(); ++slot) names.push_back(equip.GetItemName(slot));
    return names;
  }
  std::vector<std::pair<std::string, std::int32_t>> Items() const {
    std::vector<std::pair<std::string, std::int32_t>> list;
    for (const CItem& item : items.Items()) list.emplace_back(item.name, item.count);
    return list;
  }

  CLoadPlayerInfo record;
  CItemMgr items;
  CEquipMgr equip;
  CVariable globals;
};

class SaveFormatTest : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
};

TEST_F(SaveFormatTest, TheHandWrittenSaveReadsAsItsRecordAndWritesBackToTheSameBytes) {
  const std::string golden = Join(Golden());
  Loaded save(golden);
  const CLoadPlayerInfo& r = save.record;
  EXPECT_EQ(r.name, S("勇者"));
  EXPECT_EQ(r.maxHp, 120);
  EXPECT_EQ(r.hp, 95);
  EXPECT_EQ(r.attack, 14);
  EXPECT_EQ(r.defence, 9);
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.expToNext, 230);
  EXPECT_EQ(r.money, 1234);
  EXPECT_EQ(r.x, 1.5f);
  EXPECT_EQ(r.y, 0.25f);
  EXPECT_EQ(r.z, -3.0f);
  EXPECT_EQ(r.angle, -45);
  EXPECT_EQ(r.sceneFileName, "village.txt");
  EXPECT_EQ(r.playTime, 3723);
  EXPECT_EQ(r.Summary(), S("勇者") + " Lv5\n 01:02:03");
  using Items = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(save.Items(), (Items{{S("薬草"), 3}, {S("剣"), 1}, {"rope", 2}}));
  // A stored "----" is the empty name, kept as it was stored.
  EXPECT_EQ(save.Slots(), (std::vector<std::string>{S("剣"), "----", "leather", "----", S("指輪"), "----"}));
  EXPECT_EQ(save.globals.Values(), (std::map<std::string, std::int32_t>{{"g.door", 1}, {"g.talked", -5}}));

  EXPECT_EQ(save.Write(), golden);

  CStatusMgr status;
  r.ApplyStatus(status);
  EXPECT_EQ(status.name, S("勇者"));
  EXPECT_EQ(status.maxHp, 120);
  EXPECT_EQ(status.hp, 95);
  EXPECT_EQ(status.attack, 14);
  EXPECT_EQ(status.defence, 9);
  EXPECT_EQ(status.level, 5);
  EXPECT_EQ(status.expToNext, 230);
}

TEST_F(SaveFormatTest, EveryWholeDegreeHeadingAndEverySceneWriteBackToTheSameBytes) {
  for (int degrees = -360; degrees <= 360; ++degrees) {
    const std::string bytes = GoldenWith("angle", Le32(static_cast<std::uint32_t>(degrees)));
    Loaded save(bytes);
    EXPECT_EQ(save.record.angle, degrees);
    EXPECT_EQ(save.Write(), bytes) << degrees;
  }
  // A top-level scene, one in a sub-folder, and ソ (83 5C), whose trail byte is a backslash.
  for (const std::string& scene : {std::string("village.txt"), std::string("inn\\room.txt"), S("ソ.txt"),
                                  S("town\\ソ\\表.txt")}) {
    const std::string bytes = GoldenWith("scene", TextBytes(scene));
    Loaded save(bytes);
    EXPECT_EQ(save.record.sceneFileName, scene);
    EXPECT_EQ(save.Write(), bytes);
  }
}

TEST_F(SaveFormatTest, AlwaysSixEquipmentNamesAreWrittenWhateverTheEquipmentHolds) {
  Loaded save(Join(Golden()));
  std::vector<Piece> noSlots = Golden();
  for (Piece& piece : noSlots) {
    if (std::strncmp(piece.field, "slot", 4) == 0) piece.bytes = TextBytes("----");
  }
  // No equipment at all, and a fresh one (six empty names): six "----" either way.
  EXPECT_EQ(WriteSave(save.record, save.items, nullptr, save.globals), Join(noSlots));
  const CEquipMgr empty;
  EXPECT_EQ(WriteSave(save.record, save.items, &empty, save.globals), Join(noSlots));
  // An empty slot reads back as "----" and saves as the same bytes again.
  Loaded again(Join(noSlots));
  EXPECT_EQ(again.Slots(), std::vector<std::string>(6, "----"));
  EXPECT_EQ(again.Write(), Join(noSlots));
}

// For every length the file could be cut at: each field that ends before the cut reads as
// written, each that begins after it as zero or empty, and one cut inside reads as zero (a number)
// or the bytes of it that are there (a text).
TEST_F(SaveFormatTest, ASaveCutAtEveryLengthKeepsTheFieldsBeforeTheCut) {
  const std::vector<Piece>& pieces = Golden();
  const std::string golden = Join(pieces);
  std::vector<std::size_t> begin;
  std::size_t at = 0;
  for (const Piece& piece : pieces) {
    begin.push_back(at);
    at += piece.bytes.size();
  }
  auto end = [&](std::size_t i) { return begin[i] + pieces[i].bytes.size(); };
  auto index = [&](const std::string& field) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (field == pieces[i].field) return i;
    }
    ADD_FAILURE() << field;
    return std::size_t{0};
  };
  // What a field reads as when the file has n bytes.
  auto expectText = [&](std::size_t i, std::size_t n) {
    if (end(i) <= n) return std::string(pieces[i].bytes.begin() + 2, pieces[i].bytes.end());
    if (n < begin[i] + 2) return std::string();
    return std::string(pieces[i].bytes.begin() + 2, pieces[i].bytes.begin() + static_cast<long>(n - begin[i]));
  };
  auto expectInt = [&](std::size_t i, std::size_t n) -> std::int32_t {
    if (end(i) > n) return 0;
    std::int32_t v = 0;
    std::memcpy(&v, pieces[i].bytes.data(), 4);
    return v;
  };
  const Loaded full(golden);

  for (std::size_t n = 0; n <= golden.size(); ++n) {
    SCOPED_TRACE("cut at " + std::to_string(n));
    Loaded cut(std::string_view(golden).substr(0, n));
    const CLoadPlayerInfo& r = cut.record;
    EXPECT_EQ(r.name, expectText(index("name"), n));
    EXPECT_EQ(r.maxHp, expectInt(index("maxHp"), n));
    EXPECT_EQ(r.hp, expectInt(index("hp"), n));
    EXPECT_EQ(r.attack, expectInt(index("attack"), n));
    EXPECT_EQ(r.defence, expectInt(index("defence"), n));
    EXPECT_EQ(r.level, expectInt(index("level"), n));
    EXPECT_EQ(r.expToNext, expectInt(index("expToNext"), n));
    EXPECT_EQ(r.money, expectInt(index("money"), n));
    EXPECT_EQ(r.x, end(index("x")) <= n ? full.record.x : 0.0f);
    EXPECT_EQ(r.y, end(index("y")) <= n ? full.record.y : 0.0f);
    EXPECT_EQ(r.z, end(index("z")) <= n ? full.record.z : 0.0f);
    EXPECT_EQ(r.angle, expectInt(index("angle"), n));
    EXPECT_EQ(r.sceneFileName, expectText(index("scene"), n));
    EXPECT_EQ(r.playTime, expectInt(index("playTime"), n));

    // An item arrives only with its count: a cut name or count adds nothing.
    std::vector<std::pair<std::string, std::int32_t>> items;
    for (int k = 0; k < 3; ++k) {
      const std::size_t count = index("count" + std::to_string(k));
      if (end(count) <= n) items.emplace_back(full.Items()[static_cast<std::size_t>(k)]);
    }
    EXPECT_EQ(cut.Items(), items);

    ASSERT_EQ(cut.equip.Count(), 6);
    for (int slot = 0; slot < 6; ++slot) {
      EXPECT_EQ(cut.equip.GetItemName(slot), expectText(index("slot" + std::to_string(slot)), n)) << slot;
    }

    // A variable whose entry began before the cut is there: whole, or with what of its name
    // there is and the value 0.
    std::map<std::string, std::int32_t> globals;
    for (int k = 0; k < 2; ++k) {
      const std::size_t name = index("var" + std::to_string(k));
      const std::size_t value = index("value" + std::to_string(k));
      if (end(index("globals")) <= n && begin[name] < n) globals[expectText(name, n)] = expectInt(value, n);
    }
    EXPECT_EQ(cut.globals.Values(), globals);
  }
}

TEST_F(SaveFormatTest, CountsAreBoundedByTheBytesThatRemain) {
  // Four billion items and variables promised, none there: read at once, nothing arrives.
  std::vector<Piece> pieces = Golden();
  pieces.resize(15);
  pieces.back().bytes = Le32(0xFFFFFFFFu);
  const auto start = std::chrono::steady_clock::now();
  Loaded save(Join(pieces));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(save.items.Size(), 0);
  EXPECT_EQ(save.Slots(), std::vector<std::string>(6, ""));
  EXPECT_TRUE(save.globals.Empty());

  Loaded variables(GoldenWith("globals", Le32(0xFFFFFFFFu)));
  EXPECT_EQ(variables.globals.Values(), (std::map<std::string, std::int32_t>{{"g.door", 1}, {"g.talked", -5}}));
}

TEST_F(SaveFormatTest, PositionsThatAreNotFiniteAndNegativePlayTimesReadAsZero) {
  std::vector<Piece> pieces = Golden();
  for (Piece& piece : pieces) {
    const std::string field = piece.field;
    if (field == "x") piece.bytes = Le32(0x7FC00000u);  // NaN
    if (field == "y") piece.bytes = Le32(0x7F800000u);  // +inf
    if (field == "z") piece.bytes = Le32(0xFF800000u);  // -inf
    if (field == "playTime") piece.bytes = Le32(0xFFFFFFFFu);  // -1
  }
  Loaded save(Join(pieces));
  EXPECT_EQ(save.record.x, 0.0f);
  EXPECT_EQ(save.record.y, 0.0f);
  EXPECT_EQ(save.record.z, 0.0f);
  EXPECT_EQ(save.record.playTime, 0);
  EXPECT_EQ(save.record.Summary(), S("勇者") + " Lv5\n 00:00:00");
  EXPECT_EQ(save.record.angle, -45);
}

// The items are read and dropped when the record has no inventory: the equipment and the
// variables after them still read as written.
TEST_F(SaveFormatTest, ASectionWithoutATargetIsReadAndDropped) {
  const std::string golden = Join(Golden());
  CLoadPlayerInfo record;
  CEquipMgr equip;
  CVariable globals;
  record.equip = &equip;
  record.variables = &globals;
  ReadSave(golden, record);
  EXPECT_EQ(equip.GetItemName(0), S("剣"));
  EXPECT_EQ(equip.GetItemName(4), S("指輪"));
  EXPECT_EQ(globals.Values(), (std::map<std::string, std::int32_t>{{"g.door", 1}, {"g.talked", -5}}));

  CLoadPlayerInfo variablesOnly;
  CVariable onlyGlobals;
  variablesOnly.variables = &onlyGlobals;
  ReadSave(golden, variablesOnly);
  EXPECT_EQ(onlyGlobals.Values(), globals.Values());

  // Without any target the header alone is read.
  CLoadPlayerInfo header;
  ReadSave(golden, header);
  EXPECT_EQ(header.Summary(), S("勇者") + " Lv5\n 01:02:03");
}

TEST_F(SaveFormatTest, AnInventoryOfNoItemsWritesTheCountZeroAndLoadingItEmptiesTheInventory) {
  Loaded save(Join(Golden()));
  const CItemMgr none;
  const std::string bytes = WriteSave(save.record, none, &save.equip, save.globals);
  std::vector<Piece> pieces = Golden();
  pieces.erase(pieces.begin() + 15, pieces.begin() + 21);
  pieces[14].bytes = Le32(0);
  EXPECT_EQ(bytes, Join(pieces));
  EXPECT_EQ(save.items.Size(), 3);
  ReadSave(bytes, save.record);
  EXPECT_EQ(save.items.Size(), 0);
}

// The heading of an object turned by d whole degrees reads back as d + 90 give or take float
// noise: most whole-degree headings read as a little less than the whole degree, and truncated as
// they are they lose a degree at every save and load. Rounded first they keep it.
TEST_F(SaveFormatTest, AWholeDegreeHeadingSurvivesSavingAndLoading) {
  int truncatedWrong = 0;
  for (int degrees = -360; degrees <= 360; ++degrees) {
    CPosture turned;
    turned.SetAngleY(degrees);
    const std::int32_t saved = SavedHeading(turned.GetAngleY());
    // The same turn, within the range the angle's atan2 gives: (-180, 180] - 90.
    EXPECT_EQ(((saved - degrees) % 360 + 360) % 360, 0) << degrees << " saved as " << saved;
    EXPECT_GT(saved, -270);
    EXPECT_LE(saved, 90);
    CPosture loaded;
    loaded.SetAngleY(saved);
    EXPECT_EQ(SavedHeading(loaded.GetAngleY()), saved) << degrees;
    if (static_cast<std::int32_t>(turned.GetAngleY()) - 90 != saved) ++truncatedWrong;
  }
  // The inputs do reach the fault: plain truncation gets many of them wrong.
  EXPECT_GT(truncatedWrong, 100);

  CPosture facing90;
  facing90.SetAngleY(0);
  EXPECT_EQ(SavedHeading(facing90.GetAngleY()), 0);
  EXPECT_EQ(SavedHeading(std::nanf("")), 0);
  EXPECT_EQ(SavedHeading(44.9996f + 90.0f), 45);
  EXPECT_EQ(SavedHeading(44.9994f + 90.0f), 44);
}

TEST_F(SaveFormatTest, TheSavedSceneKeepsItsFolderBelowTheSceneFolder) {
  const std::string root = "/games/x/";
  struct Case {
    std::string path;
    std::string saved;
  };
  const Case cases[] = {
      {root + "scene\\village.txt", "village.txt"},
      {root + "scene\\inn\\room.txt", "inn\\room.txt"},
      {root + "scene\\" + S("ソ.txt"), S("ソ.txt")},
      {root + "scene\\" + S("表\\ソ.txt"), S("表\\ソ.txt")},
      // A path outside the scene folder keeps its file name, found without cutting ソ.
      {"/elsewhere/" + S("ソ.txt"), S("ソ.txt")},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedSceneName(c.path, root), c.saved) << c.path;
}

}  // namespace
