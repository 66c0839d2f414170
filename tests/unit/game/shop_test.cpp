// The shop on a new game, opened as a script opens it and worked with the mouse: the top window,
// the buy list's goods and prices, buying with and without the money, the sale list and the sale
// price, selling at the money limit, the sounds of each window, the way out, and the state that
// automation reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json_writer.h"
#include "game/script_host.h"
#include "game/screens.h"
#include "game/shop.h"
#include "glyph_draws.h"
#include "menu_fixture.h"

namespace {

using menu_test::Lines;
using menu_test::Stacks;

class ShopTest : public menu_test::MenuTest {
 protected:
  // The goods as a script offers them, then do_shop from play.
  void OpenWith(const std::vector<std::string>& goods) {
    IScriptHost& host = GetGameScriptHost();
    host.InitShop();
    for (const std::string& good : goods) host.AddShopItem(good);
    ctx().mode = ModePlay;
    ctx().cursorKind = 0;
    host.DoShop();
    TakeSounds();
  }
  static CMoney& Money() { return GetGameSession().money; }
};

TEST_F(ShopTest, DoShopOpensTheTopWindowOverTheWorld) {
  Session().shopStep = ShopSelling;
  ctx().controlEnabled = true;
  OpenWith({"sword"});
  EXPECT_EQ(ctx().mode, ModeShop);
  EXPECT_EQ(ctx().cursorKind, 2);
  EXPECT_EQ(Session().shopStep, ShopTop);
  EXPECT_TRUE(ctx().controlEnabled);  // the shop leaves control as it was
  const CSelectMgr& top = GetSelectList(SelectListId::ShopTop);
  ASSERT_EQ(top.Cells().size(), 2u);
  EXPECT_EQ(top.Cells()[0].caption, Utf8ToSjis("買う"));
  EXPECT_EQ(top.Cells()[0].id, "ID_Buy");
  EXPECT_EQ(top.Cells()[1].caption, Utf8ToSjis("売る"));
  EXPECT_EQ(top.Cells()[1].id, "ID_Sale");
  EXPECT_EQ(top.Cells()[0].x, 320 - 125);
  EXPECT_EQ(top.Cells()[0].y, 240 - 24);

  // A right click in the top window closes the shop.
  RightClick();
  EXPECT_EQ(ctx().mode, ModePlay);
  EXPECT_TRUE(ctx().controlEnabled);
  EXPECT_EQ(TakeSounds(), (Lines{"cancel"}));
}

TEST_F(ShopTest, TheBuyListHasARowPerGoodWithItsPrice) {
  // A good offered twice is one cell; goods not in the item table cost nothing.
  OpenWith({"sword", "herb", "sword", "nothing_like_it", "axe"});
  Click(SelectListId::ShopTop, 0);
  EXPECT_EQ(Session().shopStep, ShopBuying);
  const CSelectMgr& buy = GetSelectList(SelectListId::ShopBuy);
  ASSERT_EQ(buy.Cells().size(), 4u);
  EXPECT_EQ(buy.Info().rows, 4);
  EXPECT_EQ(buy.Cells()[0].y, 240 - 48);
  EXPECT_EQ(CaptionsAndCounts(buy), (Stacks{{"sword", 100}, {"herb", 1}, {"nothing_like_it", 0}, {"axe", 300}}));
  EXPECT_EQ(buy.Info().countOffset, 200);

  // No goods: one empty row, and clicking it buys nothing.
  RightClick();
  EXPECT_EQ(Session().shopStep, ShopTop);
  GetGameScriptHost().InitShop();
  Click(SelectListId::ShopTop, 0);
  ASSERT_EQ(buy.Cells().size(), 1u);
  Money().SetAmount(500);
  TakeSounds();
  Click(buy, 0);
  EXPECT_EQ(TakeSounds(), (Lines{"decision"}));
  EXPECT_EQ(Money().GetAmount(), 500);
  EXPECT_TRUE(Items().Items().empty());
}

TEST_F(ShopTest, BuyingNeedsThePriceInHand) {
  struct Case {
    const char* name;
    int money;
    int wantMoney;
    Stacks wantItems;
  };
  const Case cases[] = {
      {"more than enough", 250, 150, {{"herb", 2}, {"sword", 1}}},
      {"exactly enough leaves nothing", 100, 0, {{"herb", 2}, {"sword", 1}}},
      {"one short buys nothing", 99, 99, {{"herb", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items().Clear();
    Items().AddItem("herb", 2);
    Money().SetAmount(c.money);
    OpenWith({"sword"});
    Click(SelectListId::ShopTop, 0);
    Click(SelectListId::ShopBuy, 0);
    EXPECT_EQ(Money().GetAmount(), c.wantMoney);
    EXPECT_EQ(StacksOf(Items()), c.wantItems);
    // The list's own sounds only, whether or not the money was there.
    EXPECT_EQ(TakeSounds(), (Lines{"decision", "decision"}));
    EXPECT_EQ(Session().shopStep, ShopBuying);
    EXPECT_EQ(ctx().mode, ModeShop);
  }
  // A cancel in the buy list goes back to the top window.
  RightClick();
  EXPECT_EQ(Session().shopStep, ShopTop);
  EXPECT_EQ(ctx().mode, ModeShop);
  EXPECT_EQ(TakeSounds(), (Lines{"cancel"}));
}

TEST_F(ShopTest, TheSalePriceIsSixTenthsTruncated) {
  const std::pair<int, int> cases[] = {{100, 60}, {5, 3}, {1, 0}, {0, 0}, {40, 24}, {2147483647, 1288490239},
                                       {-5, -3}};
  for (auto [price, sale] : cases) EXPECT_EQ(SalePrice(price), sale) << price;
}

TEST_F(ShopTest, SellingPaysTheSalePriceForWhatTheShopBuys) {
  struct Case {
    const char* name;
    Stacks inventory;
    int cell;
    int money;
    int wantMoney;
    Lines sounds;
    Stacks wantItems;
  };
  const Case cases[] = {
      {"a sword of price 100 sells for 60", {{"herb", 1}, {"sword", 2}}, 1, 10, 70, {"decision"},
       {{"herb", 1}, {"sword", 1}}},
      {"a dagger of price 5 sells for 3", {{"dagger", 1}}, 0, 10, 13, {"decision"}, {}},
      {"a herb of price 1 sells for nothing but goes", {{"herb", 3}}, 0, 10, 10, {"decision"}, {{"herb", 2}}},
      {"at the money limit the pay is lost", {{"sword", 1}}, 0, 4990, 5000, {"decision"}, {}},
      {"what the shop does not buy only warns", {{"letter", 1}}, 0, 10, 10, {"warning"}, {{"letter", 1}}},
      {"an empty cell does nothing", {{"herb", 1}}, 5, 10, 10, {}, {{"herb", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items().Clear();
    Give(c.inventory);
    Money().SetAmount(c.money);
    OpenWith({});
    Click(SelectListId::ShopTop, 1);
    ASSERT_EQ(Session().shopStep, ShopSelling);
    const CSelectMgr& sale = GetSelectList(SelectListId::ShopSale);
    EXPECT_EQ(CaptionsAndCounts(sale), c.inventory);
    TakeSounds();
    Click(sale, c.cell);
    EXPECT_EQ(Money().GetAmount(), c.wantMoney);
    EXPECT_EQ(TakeSounds(), c.sounds);
    EXPECT_EQ(StacksOf(Items()), c.wantItems);
    // The list is set up again: the last unit's cell is gone.
    EXPECT_EQ(CaptionsAndCounts(sale), c.wantItems);
    EXPECT_EQ(Session().shopStep, ShopSelling);
  }
  // The sale list's own sounds are off; its cancel plays "cancel" once, back to the top.
  RightClick();
  EXPECT_EQ(TakeSounds(), (Lines{"cancel"}));
  EXPECT_EQ(Session().shopStep, ShopTop);
  EXPECT_EQ(ctx().mode, ModeShop);
}

TEST_F(ShopTest, TheSaleListShowsTheFirstSixteenItems) {
  for (int i = 0; i < 18; ++i) Items().AddItem("thing" + std::to_string(i), 1);
  OpenWith({});
  Click(SelectListId::ShopTop, 1);
  const CSelectMgr& sale = GetSelectList(SelectListId::ShopSale);
  ASSERT_EQ(sale.Cells().size(), 16u);
  EXPECT_EQ(sale.Cells()[15].caption, "thing15");
}

TEST_F(ShopTest, TheStateShowsTheStepTheGoodsAndTheListInUse) {
  OpenWith({"sword", "herb"});
  Click(SelectListId::ShopTop, 0);
  JsonWriter json;
  json.BeginObject();
  WriteShopState(json);
  WriteScreensState(json);
  json.EndObject();
  const std::string& text = json.Text();
  EXPECT_NE(text.find("\"shop\": {"), std::string::npos) << text;
  EXPECT_NE(text.find("\"step\": 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\": \"sword\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"price\": 100"), std::string::npos) << text;
  EXPECT_NE(text.find("\"price\": 1"), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\": \"shop_buy\""), std::string::npos) << text;
}

// --- drawn ---

class ShopDrawTest : public menu_test::MenuDrawTest<ShopTest> {
 protected:
  // The glyphs the shop's draw of this frame put on the screen.
  std::vector<testing_support::PlacedGlyph> Drawn() {
    device_.draws.clear();
    DrawShop();
    return testing_support::ReadGlyphDraws(device_.draws, {&GetLargeFont(), &GetSmallFont()}, menu_test::kDrawW,
                                           menu_test::kDrawH);
  }
  static void Add(std::vector<testing_support::PlacedGlyph>& out, const std::string& text, int x, int y) {
    const auto glyphs = testing_support::LayOut(GetLargeFont(), text, x, y);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
  }
};

TEST_F(ShopDrawTest, EachStepDrawsItsListWithThePricesAndCounts) {
  Items().AddItem("herb", 7);
  OpenWith({"sword", "dagger", "helm"});
  Null().Input().MovePointer({0, 0});
  std::vector<testing_support::PlacedGlyph> top;
  Add(top, Utf8ToSjis("買う"), 195, 216);
  Add(top, Utf8ToSjis("売る"), 195, 240);
  EXPECT_EQ(Drawn(), top);

  Click(SelectListId::ShopTop, 0);
  std::vector<testing_support::PlacedGlyph> buy;
  Add(buy, "sword", 195, 204);
  Add(buy, "100", 395, 204);
  Add(buy, "dagger", 195, 228);
  Add(buy, " 5", 395, 228);
  Add(buy, "helm", 195, 252);
  Add(buy, "40", 395, 252);
  EXPECT_EQ(Drawn(), buy);

  RightClick();
  Click(SelectListId::ShopTop, 1);
  std::vector<testing_support::PlacedGlyph> sale;
  Add(sale, "herb", 70, 144);
  Add(sale, " 7", 270, 144);
  EXPECT_EQ(Drawn(), sale);
}

}  // namespace
