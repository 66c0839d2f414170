#pragma once
// The RPG windows drawn over the play field: the money window (every mode, while moneyVisible)
// and the player's status window of the main menu, with the play time.

class CMoney;
class CStatusMgr;

// "Gold:%d/%d" (amount, maximum) in the large font at (250, 20) on a 200 x 24 half-transparent
// panel; nothing while the game context's moneyVisible is off.
void DrawMoneyWindow(const CMoney& money);

// The status window, centred on the screen: name, hit points, attack and defence (with the
// equipment), level of max_lv, experience to the next level, money of max_gold, then the play
// time.
void DrawStatusWindow(const CStatusMgr& status, const CMoney& money);
