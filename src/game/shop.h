#pragma once
// The shop: an overlay on the running world (mode 9) where the player buys the goods an event
// script put on offer (init_shop, add_shop_item) and sells items of the inventory. Three windows
// by the session's shop step: 0 the top choice ("買う" / "売る"), 1 the buy list, 2 the sale
// list. Prices come from the item table; money is the session's.
//
// Buying needs the price in hand: an unaffordable good only plays the list's "decision". Selling
// pays the sale price (SalePrice) for an item the table lets the shop buy; the money is clamped
// to its maximum, so a sale at the limit loses the excess. Only a cancel in the top window closes
// the shop, which returns to play with control as it was.

#include <cstdint>

class CSelectMgr;
class JsonWriter;

enum ShopStep {
  ShopTop = 0,
  ShopBuying = 1,
  ShopSelling = 2,
};

// do_shop: the select cursor, the top window, step 0, mode 9.
void OpenShop();

// Set-ups. The buy list has one row per distinct good (one row when there are none), each cell
// the good's name with its price as the count; the sale list holds the player's items with their
// counts (the first 16).
void SetUpShopTop();
void SetUpShopBuy();
void SetUpShopSale();

// By step; true when the top window was cancelled (the shop is closed).
bool UpdateShop();
// The mode's update: the shop, then play once it is closed.
bool UpdateShopMode();
// The current step's list (over the world).
void DrawShop();

// What the shop pays for an item of that price: price x 0.6 in single precision, truncated
// toward zero (100 gives 60, 5 gives 3, 1 gives 0).
std::int32_t SalePrice(std::int32_t price);

// The list the current step polls.
CSelectMgr& GetShopList();

// "shop": the step and the goods on offer (name, price), into an open JSON object.
void WriteShopState(JsonWriter& json);
