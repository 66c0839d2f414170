// Selection lists on the null backend: set-up arithmetic, hit testing, polling the mouse
// buttons, and the set-up values of the game's thirteen lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/process_state.h"
#include "game/game_context.h"
#include "data/config.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "game/select.h"
#include "platform/null/null_backend.h"
#include "render/font.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

// Runs selection lists against the null backend, with no window, sound device or real input. A
// test sets up a grid, places the pointer and the hold counters by hand, calls Poll and then
// checks its result, the selection and the event log. Screen size, key counters, sound table and
// log are process-wide state, so the fixture resets them before and after each test.
class SelectTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    // The order matters: the files must exist before Load reads the table, and the data root must
    // be set first because Load is given no path. The two ids are the ones whose log lines the
    // Poll cases look for.
    root_.Write("basic_data/sound_db.txt",
                "begin\nid=decision\npath=decision.wav\nend\nbegin\nid=cancel\npath=cancel.wav\nend\n");
    root_.Write("sound/decision.wav", "-");
    root_.Write("sound/cancel.wav", "-");
    SetDataRoot(root_.root());
    ASSERT_TRUE(GetSoundDBMgr().Load());
    ASSERT_TRUE(EventLog::Get().Open((root_.path() / "events.log").string()));
  }
  void TearDown() override { ResetProcessState(); }

  // The cast is unchecked, so this holds only while the null backend is the one installed.
  platform::NullInput& Input() { return static_cast<platform::NullBackend&>(*platform::Get().backend).Input(); }
  // The hold counters as PollKeys leaves them: 1 = went down this frame.
  void Buttons(int left, int right) {
    GetGameContext().keyHold[vk::LButton] = left;
    GetGameContext().keyHold[vk::RButton] = right;
  }
  // What was logged since the last call (reopening starts the file afresh).
  std::string Log() {
    // Closed before reading so that the file is complete, then opened again so that later lines
    // still have a place to go. Each call therefore consumes what it returns: two checks on the
    // same lines must share one result.
    EventLog::Get().Close();
    std::string text = testing_support::ReadFile(root_.path() / "events.log");
    EventLog::Get().Open((root_.path() / "events.log").string());
    return text;
  }

  // A member outlives TearDown, so the directory and the open log file are still there while the
  // process state is being reset.
  testing_support::TempDir root_;
};

// With centring off the grid starts at the default corner. The hit-test cases rely on that being
// 0,0 and on the default cell of 100 x 24.
SelectInfo Grid(int columns, int rows) {
  SelectInfo info;
  info.columns = columns;
  info.rows = rows;
  info.centreHorizontally = false;
  info.centreVertically = false;
  return info;
}

// Setup takes the info by reference and corrects it in place, so the caller can read the final
// grid and corner back from its own copy.
TEST_F(SelectTest, SetupCorrectsTheGridAndWritesCentredPlacesBack) {
  struct Case {
    const char* name;
    int screenW, screenH;
    int columns, rows, cellW, cellH, colGap, rowGap;
    bool centreH, centreV;
    int x, y;
    // expected
    int wantColumns, wantRows, wantX, wantY;
    int lastX, lastY;  // the last cell's corner
  };
  // Centring is half the screen minus half the cells. For the odd height case, x = 320 - 2 * 250 /
  // 2 = 70 and y = 240 - 125 / 2 = 178. The gaps count only for placing cells: the last one is at
  // 70 + 250 + 4 = 324 and 178 + 4 * (25 + 3) = 290.
  const std::vector<Case> cases = {
      {"zero grid is one cell", 640, 480, 0, 0, 100, 24, 0, 0, false, false, 7, 9, 1, 1, 7, 9, 7, 9},
      {"negative grid is one cell", 640, 480, -3, -1, 100, 24, 0, 0, false, false, 0, 0, 1, 1, 0, 0, 0, 0},
      {"title list, even width", 640, 480, 1, 3, 150, 24, 0, 0, true, false, 0, 300, 1, 3, 245, 300, 245, 348},
      {"title list, odd width", 641, 480, 1, 3, 150, 24, 0, 0, true, false, 0, 300, 1, 3, 245, 300, 245, 348},
      // 5 x 25 = 125: 240 - 62 (the half truncates); gaps are not part of the centring.
      {"odd height centred", 640, 480, 2, 5, 250, 25, 4, 3, true, true, 1, 1, 2, 5, 70, 178, 324, 290},
      // A grid wider than the screen centres to a negative corner.
      {"wider than the screen", 300, 200, 2, 8, 250, 24, 0, 0, true, true, 0, 0, 2, 8, -100, 4, 150, 172},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen size has to be in place before Setup, which computes the centred corner from it.
    GetGameContext().screenWidth = c.screenW;
    GetGameContext().screenHeight = c.screenH;
    SelectInfo info = Grid(c.columns, c.rows);
    info.cellWidth = c.cellW;
    info.cellHeight = c.cellH;
    info.columnGap = c.colGap;
    info.rowGap = c.rowGap;
    info.centreHorizontally = c.centreH;
    info.centreVertically = c.centreV;
    info.x = c.x;
    info.y = c.y;
    CSelectMgr list;
    list.Setup(info);
    EXPECT_EQ(info.columns, c.wantColumns);
    EXPECT_EQ(info.rows, c.wantRows);
    EXPECT_EQ(info.x, c.wantX);
    EXPECT_EQ(info.y, c.wantY);
    EXPECT_EQ(list.Info().x, c.wantX);
    // Stops the test on a wrong size, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(list.Cells().size(), static_cast<std::size_t>(c.wantColumns * c.wantRows));
    const CSelect& first = list.Cells().front();
    const CSelect& last = list.Cells().back();
    EXPECT_EQ(first.x, c.wantX);
    EXPECT_EQ(first.y, c.wantY);
    EXPECT_EQ(last.x, c.lastX);
    EXPECT_EQ(last.y, c.lastY);
    EXPECT_EQ(last.width, c.cellW);
    EXPECT_EQ(last.height, c.cellH);
    EXPECT_EQ(last.number, c.wantColumns * c.wantRows - 1);
  }
}

TEST_F(SelectTest, CellsAreNumberedRowMajor) {
  SelectInfo info = Grid(3, 2);
  CSelectMgr list;
  list.Setup(info);
  // Cell 4 is row 1, column 1.
  EXPECT_EQ(list.Cells()[4].number, 4);
  // With three columns, 4 = 1 * 3 + 1, so the corner is one cell width across and one cell height
  // down.
  EXPECT_EQ(list.Cells()[4].x, 100);
  EXPECT_EQ(list.Cells()[4].y, 24);
}

TEST_F(SelectTest, AScriptsHugeGridIsBounded) {
  SelectInfo info = Grid(1, 2000000000);
  CSelectMgr list;
  // The row count must be cut before cells are allocated, and the cut count written back to info;
  // otherwise rows * columns would no longer match the cells that exist.
  list.Setup(info);
  EXPECT_LE(list.Cells().size(), 16384u);
  EXPECT_EQ(static_cast<int>(list.Cells().size()), info.rows * info.columns);
}

TEST_F(SelectTest, AddsFillInOrderAndStopAtTheLastCell) {
  SelectInfo info = Grid(1, 3);
  CSelectMgr list;
  list.Setup(info);
  // The overloads differ in what they leave out: a missing id stays empty and a missing count is
  // 0.
  list.Add("a", "ID_A", 5);
  list.Add("b", 7);
  list.Add("c", "ID_C");
  list.Add("d");  // past the grid: ignored
  const auto& cells = list.Cells();
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0].caption, "a");
  EXPECT_EQ(cells[0].id, "ID_A");
  EXPECT_EQ(cells[0].count, 5);
  EXPECT_EQ(cells[1].id, "");
  EXPECT_EQ(cells[1].count, 7);
  EXPECT_EQ(cells[2].id, "ID_C");
  EXPECT_EQ(cells[2].count, 0);
  // The ignored fourth Add does not move the fill position past the cell count.
  EXPECT_EQ(list.FillPosition(), 3);

  // A new set-up starts filling from the first cell again and forgets the old cells.
  list.Setup(info);
  list.Add("x");
  EXPECT_EQ(list.Cells()[0].caption, "x");
  EXPECT_EQ(list.Cells()[1].caption, "");
}

TEST_F(SelectTest, HitTestBordersAreInclusiveAndTheEarlierCellWins) {
  SelectInfo info = Grid(2, 2);  // cells 100 x 24 touching at x = 100 and y = 24
  CSelectMgr list;
  list.Setup(info);
  struct Case {
    int x, y;
    int want;  // cell number, -1 for none
  };
  // A cell includes its far edges, so neighbours share a border line. The point 100,24 lies on all
  // four cells and goes to cell 0; 200,48 is the far corner of cell 3 and still hits, while 201,48
  // misses.
  const std::vector<Case> cases = {
      {0, 0, 0},      {100, 10, 0},  {101, 10, 1},  {200, 24, 1},  {50, 24, 0},
      {50, 25, 2},    {100, 24, 0},  {200, 48, 3},  {201, 48, -1}, {-1, 0, -1}, {50, 49, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const CSelect* hit = list.HitTest(c.x, c.y);
    EXPECT_EQ(hit == nullptr ? -1 : hit->number, c.want);
  }
}

TEST_F(SelectTest, PollDecidesCancelsOrDoesNothing) {
  struct Case {
    const char* name;
    int left, right;
    int px, py;
    bool cancelable, sounds;
    int want;
    const char* sound;  // the log line expected, or "" for no sound
  };
  // The left button is looked at first and decides only over a cell; if it hits none, the right
  // button may still cancel. Only a hold counter of 1 counts as a click, so a button kept down
  // does not decide again on the next frame. The point 50,30 lies in cell 1, which covers y 24 to
  // 48.
  const std::vector<Case> cases = {
      {"left click on a cell", 1, 0, 50, 30, true, true, CSelectMgr::Decided, "sound decision"},
      {"both buttons at once", 1, 1, 50, 30, true, true, CSelectMgr::Decided, "sound decision"},
      {"held left button", 2, 0, 50, 30, true, true, CSelectMgr::None, ""},
      {"left click outside", 1, 0, 300, 300, true, true, CSelectMgr::None, ""},
      {"right click outside", 0, 1, 300, 300, true, true, CSelectMgr::Cancelled, "sound cancel"},
      {"both outside: the right cancels", 1, 1, 300, 300, true, true, CSelectMgr::Cancelled, "sound cancel"},
      {"right click, not cancelable", 0, 1, 50, 30, false, true, CSelectMgr::None, ""},
      {"silent decision", 1, 0, 50, 30, true, false, CSelectMgr::Decided, ""},
      {"silent cancel", 0, 1, 50, 30, true, false, CSelectMgr::Cancelled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectInfo info = Grid(1, 2);
    info.cancelable = c.cancelable;
    info.sounds = c.sounds;
    CSelectMgr list;
    list.Setup(info);
    list.Add("one", "ID_1", 0);
    list.Add("two", "ID_2", 0);
    Input().MovePointer({c.px, c.py});
    Buttons(c.left, c.right);
    Log();  // this case's log starts empty
    EXPECT_EQ(list.Poll(), c.want);
    const std::string log = Log();
    if (std::string(c.sound).empty()) {
      // Searches for the word rather than expecting an empty log, so lines of other kinds do not
      // fail a silent case.
      EXPECT_EQ(log.find("sound"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find(c.sound), std::string::npos) << log;
    }
    if (c.want == CSelectMgr::Decided) {
      EXPECT_EQ(list.GetSelectedId(), "ID_2");
      EXPECT_EQ(list.GetSelectedCaption(), "two");
      EXPECT_EQ(list.GetSelectedNumber(), 1);
    } else {
      // The list is new in each case, so an empty id shows that neither a cancel nor an idle poll
      // stores a selection.
      EXPECT_EQ(list.GetSelectedId(), "");
    }
  }
}

TEST_F(SelectTest, PollTracksTheHoveredCell) {
  SelectInfo info = Grid(1, 2);
  CSelectMgr list;
  list.Setup(info);
  // No button is pressed here: hovering is updated by each Poll, not just by clicks, and goes back
  // to -1 when the pointer leaves the grid.
  Input().MovePointer({10, 30});
  list.Poll();
  EXPECT_EQ(list.HoveredIndex(), 1);
  Input().MovePointer({10, 300});
  list.Poll();
  EXPECT_EQ(list.HoveredIndex(), -1);
}

TEST_F(SelectTest, AnEmptyCellDecidesWithEmptyIdAndCaption) {
  SelectInfo info = Grid(1, 3);
  CSelectMgr list;
  list.Setup(info);
  list.Add("only", "ID_ONLY");
  // y 60 falls in cell 2 (48 to 72), which no Add has filled. It can be decided all the same, so a
  // caller has to be ready for an empty id.
  Input().MovePointer({10, 60});
  Buttons(1, 0);
  EXPECT_EQ(list.Poll(), CSelectMgr::Decided);
  EXPECT_EQ(list.GetSelectedNumber(), 2);
  EXPECT_EQ(list.GetSelectedId(), "");
  EXPECT_EQ(list.GetSelectedCaption(), "");
}

TEST_F(SelectTest, ClearKeepsTheSelectionAndOnlyCancelWorksAfterwards) {
  SelectInfo info = Grid(1, 2);
  CSelectMgr list;
  list.Setup(info);
  list.Add("one", "ID_1");
  Input().MovePointer({10, 5});
  Buttons(1, 0);
  ASSERT_EQ(list.Poll(), CSelectMgr::Decided);
  list.Clear();
  EXPECT_TRUE(list.Cells().empty());
  // The selection survives the loss of its cells, so a caller may clear the list first and read
  // the choice afterwards.
  EXPECT_EQ(list.GetSelectedId(), "ID_1");
  EXPECT_EQ(list.GetSelectedCaption(), "one");
  EXPECT_EQ(list.HoveredIndex(), -1);

  EXPECT_EQ(list.Poll(), CSelectMgr::None);  // no cell left to decide
  Buttons(0, 1);
  EXPECT_EQ(list.Poll(), CSelectMgr::Cancelled);
  // A cancel leaves the earlier selection standing. Callers must go by Poll's result, as a
  // non-empty id alone does not mean something was just decided.
  EXPECT_EQ(list.GetSelectedId(), "ID_1");
  // Adds into a cleared list go nowhere.
  list.Add("late");
  EXPECT_TRUE(list.Cells().empty());
}

TEST_F(SelectTest, PollWritesDecisionsAndCancelsToTheEventLog) {
  CSelectMgr& list = SetUpSelectList(SelectListId::MainMenu);
  list.Add("a", "ID_Item");
  // This list is centred, so the pointer position is taken from the cell itself instead of being
  // written as numbers.
  const CSelect& first = list.Cells()[0];
  Input().MovePointer({first.x + 1, first.y + 1});
  Buttons(1, 0);
  list.Poll();
  Buttons(0, 1);
  list.Poll();
  // Read once after both polls, because a call in between would take the decision line away from
  // the later checks.
  const std::string log = Log();
  // The line holds the list's name, the outcome, the cell number and the cell's id.
  EXPECT_NE(log.find("select main_menu decision 0 ID_Item"), std::string::npos) << log;
  EXPECT_NE(log.find("select main_menu cancel"), std::string::npos) << log;
}

TEST_F(SelectTest, TheGamesListsHaveTheirSetUpValues) {
  // Set before the loop because the title list takes its y from the configuration during set-up;
  // the other lists are centred vertically.
  GetConfig().titleMenuBackY = 321;
  struct Case {
    SelectListId id;
    int columns, rows, cellW, cellH;
    bool small, cancelable, sounds;
  };
  // The exceptions to watch are ScriptChoice, which cannot be cancelled, and ItemAction and
  // ShopSale, which make no sounds of their own.
  const std::vector<Case> cases = {
      {SelectListId::TitleMenu, 1, 3, 150, 24, false, true, true},
      {SelectListId::MainMenu, 1, 5, 250, 24, false, true, true},
      {SelectListId::ItemList, 2, 8, 250, 24, false, true, true},
      {SelectListId::ItemAction, 1, 2, 250, 24, false, true, false},
      {SelectListId::EquipSlots, 1, 6, 250, 24, false, true, true},
      {SelectListId::EquipChoice, 2, 8, 250, 24, false, true, true},
      {SelectListId::LoadList, 1, 8, 180, 32, true, true, true},
      {SelectListId::SaveListMenu, 1, 8, 180, 32, true, true, true},
      {SelectListId::SaveListPoint, 1, 8, 180, 32, true, true, true},
      {SelectListId::ShopTop, 1, 2, 250, 24, false, true, true},
      {SelectListId::ShopBuy, 1, 4, 250, 24, false, true, true},
      {SelectListId::ShopSale, 2, 8, 250, 24, false, true, false},
      {SelectListId::ScriptChoice, 1, 4, 250, 24, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SelectListName(c.id));
    // The 4 is not a row count for every list: TitleMenu, for one, keeps its 3 rows.
    CSelectMgr& list = SetUpSelectList(c.id, 4);
    const SelectInfo& info = list.Info();
    EXPECT_EQ(info.columns, c.columns);
    EXPECT_EQ(info.rows, c.rows);
    EXPECT_EQ(info.cellWidth, c.cellW);
    EXPECT_EQ(info.cellHeight, c.cellH);
    // Fonts are compared by address, so the list must point at the shared font object and not at a
    // copy.
    EXPECT_EQ(info.font, c.small ? &GetSmallFont() : &GetLargeFont());
    EXPECT_EQ(info.cancelable, c.cancelable);
    EXPECT_EQ(info.sounds, c.sounds);
    EXPECT_EQ(info.countOffset, 200);
    EXPECT_EQ(info.columnGap, 0);
    EXPECT_EQ(info.rowGap, 0);
    // The expected corners assume a 640 x 480 screen. ItemList gives x = 320 - 500 / 2 = 70 and y
    // = 240 - 192 / 2 = 144.
    EXPECT_EQ(info.x, 320 - c.columns * c.cellW / 2);
    const int wantY = c.id == SelectListId::TitleMenu ? 321 : 240 - c.rows * c.cellH / 2;
    EXPECT_EQ(info.y, wantY);
    // Set-up works on the one shared list of that id, so a reference from either function sees the
    // same cells and selection.
    EXPECT_EQ(&list, &GetSelectList(c.id));
  }
}

}  // namespace
