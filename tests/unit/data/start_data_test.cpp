/*
 * Checks how the player's start data is loaded from a text file of key=value lines and from a
 * small binary file. Three objects read the same text file, each for its own keys; a fourth reads
 * the binary one. The objects are reached through accessor functions and keep their values between
 * loads, so the tests also load twice to show that nothing of the first load is left. Failed loads
 * are checked through the printed text and the recorded boxes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/start_data.h"
#include "data_test_util.h"

namespace {

class StartDataTest : public DataRootTest {
 protected:
  // Builds the bytes by shifting, low byte first, so the result does not depend on the machine's
  // byte order: 45 becomes 2D 00 00 00.
  static std::string Le32(std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  }
  static std::string FloatBytes(float f) {
    std::uint32_t bits = 0;
    // Copying the bits avoids the undefined behaviour of reading a float through an integer
    // pointer. 1.5f has the bits 3FC00000 and is written as 00 00 C0 3F.
    std::memcpy(&bits, &f, 4);
    return Le32(bits);
  }
  bool LoadPoint(const std::string& bytes) {
    Write("basic_data/start_point.txt", bytes);
    ::testing::internal::CaptureStdout();
    // The result is held in a local so that the output capture can be ended before returning.
    const bool ok = GetPlayerStartPoint().Load();
    ::testing::internal::GetCapturedStdout();
    return ok;
  }
};

}  // namespace

TEST_F(StartDataTest, InitInfoIsOneRecordReadByThreeObjects) {
  // Keys of all three objects are mixed in one block. The lines after "end" give other values for
  // name, item and head, so any of them showing up would mean that reading went on too far.
  Write("basic_data/player_init_info.txt",
        "begin\r\n"
        "right_hand=sword\r\n"
        "id=Hero\r\n"
        "item=potion,3\r\n"
        "model_id=hero_model\r\n"
        "hp=25\r\nmax_hp=30\r\nap=4\r\ndp=2\r\nlv=1\r\nexp=7\r\ngold=9999999999\r\n"
        "item=potion,2\r\n"
        "item=herb\r\n"
        "item=key,x\r\n"
        "accessory2=ring\r\n"
        "end\r\n"
        "name=Late\r\nitem=late,1\r\nhead=helmet\r\n");
  CPlayerInitStatus& status = GetPlayerInitStatus();
  CPlayerInitItem& items = GetPlayerInitItem();
  CPlayerInitEquip& equip = GetPlayerInitEquip();
  ASSERT_TRUE(status.Load());
  ASSERT_TRUE(items.Load());
  ASSERT_TRUE(equip.Load());

  EXPECT_EQ(status.name, "Hero");
  EXPECT_EQ(status.GetModelId(), "hero_model");
  EXPECT_EQ(status.hp, 25);
  EXPECT_EQ(status.maxHp, 30);
  EXPECT_EQ(status.ap, 4);
  EXPECT_EQ(status.dp, 2);
  EXPECT_EQ(status.lv, 1);
  EXPECT_EQ(status.exp, 7);
  // 9999999999 does not fit into 32 bits and is held at the largest value instead of wrapping
  // round.
  EXPECT_EQ(status.gold, 2147483647);

  // Repeated ids stay separate entries; "herb" without a count is ignored; "x" counts 0.
  ASSERT_EQ(items.GetEntries().size(), 3u);
  EXPECT_EQ(items.GetEntries()[0].itemId, "potion");
  EXPECT_EQ(items.GetEntries()[0].count, 3);
  EXPECT_EQ(items.GetEntries()[1].count, 2);
  EXPECT_EQ(items.GetEntries()[2].itemId, "key");
  EXPECT_EQ(items.GetEntries()[2].count, 0);

  EXPECT_EQ(equip.GetItemId(CPlayerInitEquip::RightHand), "sword");
  EXPECT_EQ(equip.GetItemId(CPlayerInitEquip::Accessory2), "ring");
  EXPECT_EQ(equip.GetItemId(CPlayerInitEquip::Head), "");  // after "end"
  // A slot number that does not exist gives an empty id.
  EXPECT_EQ(equip.GetItemId(99), "");

  // A second load starts from the defaults.
  Write("basic_data/player_init_info.txt", "name=Other\nid=Last\n");
  ASSERT_TRUE(status.Load());
  ASSERT_TRUE(items.Load());
  ASSERT_TRUE(equip.Load());
  // The name comes from the id key: Hero in the first file, and Last here, although name=Other
  // stands before it. This file has no begin or end, and its key still counts.
  EXPECT_EQ(status.name, "Last");
  // hp and max_hp are absent from the second file and return to 10, not to the 25 and 30 loaded
  // before.
  EXPECT_EQ(status.hp, 10);
  EXPECT_EQ(status.maxHp, 10);
  EXPECT_EQ(status.GetModelId(), "");
  EXPECT_TRUE(items.GetEntries().empty());
  EXPECT_EQ(equip.GetItemId(CPlayerInitEquip::RightHand), "");
}

TEST_F(StartDataTest, MissingInitInfoReportsWithEachTag) {
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(GetPlayerInitStatus().Load());
  EXPECT_FALSE(GetPlayerInitItem().Load());
  EXPECT_FALSE(GetPlayerInitEquip().Load());
  EXPECT_FALSE(GetPlayerStartPoint().Load());
  // Each failed load prints one line and adds one box, in the order of the calls. The binary file
  // has a message of its own.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\nnot open file\nnot open file\nfile open error\n");
  ASSERT_EQ(Boxes().boxes.size(), 4u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CPlayerInitStatus::Load");
  EXPECT_EQ(Boxes().boxes[1].caption, "CPlayerInitItem::Load");
  EXPECT_EQ(Boxes().boxes[2].caption, "CPlayerInitEquip::Load");
  EXPECT_EQ(Boxes().boxes[3].caption, "CPlayerStartPoint::Load");
  EXPECT_EQ(Boxes().boxes[3].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\start_point.txt");
}

TEST_F(StartDataTest, StartPointLayout) {
  // The layout is a two-byte name length, low byte first, the name without a NUL, three floats and
  // a 32-bit angle: 2 + 7 + 12 + 4 = 25 bytes. The explicit length 2 keeps the zero byte of the
  // count in the string.
  const std::string file = std::string("\x07\x00", 2) + "map.txt" + FloatBytes(1.5f) + FloatBytes(-2.0f) +
                           FloatBytes(30.25f) + Le32(static_cast<std::uint32_t>(-90));
  ASSERT_EQ(file.size(), 25u);
  ASSERT_TRUE(LoadPoint(file));
  const CPlayerStartPoint& p = GetPlayerStartPoint();
  EXPECT_EQ(p.GetSceneName(), "map.txt");
  EXPECT_EQ(p.GetPosition().x, 1.5f);
  EXPECT_EQ(p.GetPosition().y, -2.0f);
  EXPECT_EQ(p.GetPosition().z, 30.25f);
  EXPECT_EQ(p.GetAngle(), -90);
}

TEST_F(StartDataTest, ShortStartPointKeepsResetValues) {
  const std::string full = std::string("\x07\x00", 2) + "map.txt" + FloatBytes(1.5f) + FloatBytes(-2.0f) +
                           FloatBytes(30.25f) + Le32(45);
  ASSERT_TRUE(LoadPoint(full));
  // Cut after x and one byte of y: y, z and the angle are reset, not left from the last load.
  ASSERT_TRUE(LoadPoint(full.substr(0, 14)));
  // This refers to the object that the later loads change in place, so it need not be fetched
  // again.
  const CPlayerStartPoint& p = GetPlayerStartPoint();
  EXPECT_EQ(p.GetSceneName(), "map.txt");
  EXPECT_EQ(p.GetPosition().x, 1.5f);
  // The 14 bytes are 2 for the count, 7 for the name, 4 for x and 1 of y. The single byte is not
  // made into part of a value.
  EXPECT_EQ(p.GetPosition().y, 0.0f);
  EXPECT_EQ(p.GetPosition().z, 0.0f);
  EXPECT_EQ(p.GetAngle(), 0);
  // A name count past the end: the bytes that are there, nothing else.
  ASSERT_TRUE(LoadPoint(std::string("\x20\x00", 2) + "ab"));
  // The count says 32, but only two bytes follow it.
  EXPECT_EQ(p.GetSceneName(), "ab");
  EXPECT_EQ(p.GetPosition().x, 0.0f);
  ASSERT_TRUE(LoadPoint(""));
  // An empty file also counts as a successful load and leaves the reset values.
  EXPECT_EQ(p.GetSceneName(), "");
}
