#pragma once
// Selection lists: the mouse-driven grid of text cells behind every choice on screen (the title
// menu, the main menu and its windows, the shop, the save and load slots, script choices).
//
// A list is a fixed grid of columns x rows cells laid out once by Setup; Add fills the cells in
// row-major order and ignores adds past the last cell. Poll runs once per frame from the owning
// screen's update: a fresh left click over a cell decides it, a fresh right click anywhere
// cancels when the list is cancelable; both in one frame over a cell is a decision. There is no
// keyboard navigation and no scrolling. Draw runs once per frame from the owning screen's draw.
//
// The thirteen long-lived lists of the game are kept here (GetSelectLists), each with its set-up
// values (SetUpSelectList). Calls: the game context (keys, screen size), the platform pointer,
// the sprite, the "back" image, the fonts and the sound effects "decision" and "cancel".

#include <cstdint>
#include <string>
#include <vector>

class CFontMgr;

// The set-up record, built by the caller and copied into the list by Setup.
class SelectInfo {
 public:
  SelectInfo();
  SelectInfo(const SelectInfo&) = default;
  SelectInfo& operator=(const SelectInfo&) = default;
  virtual ~SelectInfo();

  CFontMgr* font;               // captions and counts; the large font by default
  int columns = 0;              // 0 or less becomes 1 at set-up
  int rows = 0;                 // 0 or less becomes 1 at set-up
  int countOffset = 0;          // from a cell's left edge to its count
  int x = 0;
  int y = 0;
  int cellWidth = 100;
  int cellHeight = 24;
  int columnGap = 0;
  int rowGap = 0;
  bool cancelable = true;
  bool sounds = true;           // "decision" and "cancel"
  bool centreHorizontally = true;
  bool centreVertically = true;
};

// One cell of a list.
class CSelect {
 public:
  CSelect() = default;
  CSelect(const CSelect&) = default;
  CSelect& operator=(const CSelect&) = default;
  virtual ~CSelect();

  // The caption at the cell's corner; the count ("%2d") at (x + countOffset, y) unless it is 0.
  // Inside a text-drawing scope.
  virtual void Draw(CFontMgr& font, int countOffset) const;
  // The magenta hover tint over the cell.
  virtual void DrawHighlight() const;
  // All four borders are inclusive.
  virtual bool Contains(int px, int py) const;

  std::string caption;  // Shift-JIS
  std::string id;
  int number = 0;       // place in the grid, row-major from 0
  int count = 0;
  int x = 0;
  int y = 0;
  int width = 100;
  int height = 24;
};

class CSelectMgr {
 public:
  enum Result { None = 0, Decided = 1, Cancelled = 2 };

  CSelectMgr() = default;
  CSelectMgr(const CSelectMgr&) = delete;
  CSelectMgr& operator=(const CSelectMgr&) = delete;
  virtual ~CSelectMgr();

  // Builds the grid. Corrected rows and columns and centred x and y are written back into info.
  virtual void Setup(SelectInfo& info);
  // Removes every cell; the last selection stays readable.
  virtual void Clear();
  // Once per frame: None, Decided or Cancelled.
  virtual int Poll();
  virtual void Draw();
  virtual void Add(const std::string& caption, const std::string& id, int count);
  virtual void Add(const std::string& caption, int count);
  virtual void Add(const std::string& caption, const std::string& id);
  virtual void Add(const std::string& caption);
  virtual std::string GetSelectedCaption() const;
  virtual std::string GetSelectedId() const;
  virtual int GetSelectedNumber() const;
  // The first cell, in order, that contains the point; null when none does.
  virtual const CSelect* HitTest(int px, int py) const;

  const std::vector<CSelect>& Cells() const { return cells_; }
  const SelectInfo& Info() const { return info_; }
  // Index of the cell under the pointer at the last poll; -1 for none.
  int HoveredIndex() const { return hovered_; }
  int FillPosition() const { return fill_; }
  // The name this list writes in the event log ("title", "main_menu", ...).
  void SetLogName(std::string name) { logName_ = std::move(name); }
  const std::string& LogName() const { return logName_; }

 private:
  std::vector<CSelect> cells_;
  SelectInfo info_;
  int hovered_ = -1;
  std::string selectedCaption_;
  std::string selectedId_;
  int selectedNumber_ = 0;
  int fill_ = 0;
  std::string logName_ = "list";
};

// The thirteen lists of the game.
enum class SelectListId {
  TitleMenu,
  MainMenu,
  ItemList,
  ItemAction,
  EquipSlots,
  EquipChoice,
  LoadList,
  SaveListMenu,
  SaveListPoint,
  ShopTop,
  ShopBuy,
  ShopSale,
  ScriptChoice,
  Count,
};

struct SelectLists {
  SelectLists();  // each list with its log name
  CSelectMgr lists[static_cast<int>(SelectListId::Count)];
  CSelectMgr& operator[](SelectListId id) { return lists[static_cast<int>(id)]; }
};

// The lists of the session in force (game_session.h).
SelectLists& GetSelectLists();
CSelectMgr& GetSelectList(SelectListId id);
// The log name of a list ("title", "main_menu", "item_list", ...).
const char* SelectListName(SelectListId id);

// The set-up values of a list. rows is used only by the lists whose height the caller decides
// (the shop's goods, the script's choices); the others have fixed grids.
SelectInfo MakeSelectInfo(SelectListId id, int rows = 0);
// Setup of that list with MakeSelectInfo; returns the list, empty and ready to be filled.
CSelectMgr& SetUpSelectList(SelectListId id, int rows = 0);
