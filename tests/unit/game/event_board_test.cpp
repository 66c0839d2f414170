// The event board: notices taken once, oldest first, exactly matched; a new game starts empty.
#include <gtest/gtest.h>

#include "core/process_state.h"
#include "game/event_board.h"
#include "game/game_session.h"

namespace {

TEST(EventBoard, EachNoticeIsTakenOnceByTheFirstExactCheck) {
  CEventBoard board;
  board.PostEvent("if_dead_npc", "goblin1");
  board.PostEvent("if_dead_npc", "goblin1");
  board.PostEvent("if_use_item", "herb");
  board.PostEvent("if_dead_npc", "");  // posts nothing
  ASSERT_EQ(board.Notices().size(), 3u);

  struct Take {
    const char* kind;
    const char* param;
    bool found;
  };
  const Take takes[] = {
      {"if_use_item", "goblin1", false},  // the right param under another kind
      {"if_dead_npc", "goblin", false},   // a prefix is no match
      {"if_dead_npc", "goblin1", true},   // the first of the two
      {"if_dead_npc", "goblin1", true},   // the second stayed
      {"if_dead_npc", "goblin1", false},
      {"if_use_item", "herb", true},
  };
  for (const Take& t : takes) EXPECT_EQ(board.TakeEvent(t.kind, t.param), t.found) << t.kind << " " << t.param;
  EXPECT_TRUE(board.Notices().empty());
}

TEST(EventBoard, ANewSessionStartsWithAnEmptyBoard) {
  ResetProcessState();
  GetGameSession().eventBoard.PostEvent("if_dead_npc", "goblin1");
  StartNewSession();
  EXPECT_FALSE(GetGameSession().eventBoard.TakeEvent("if_dead_npc", "goblin1"));
  ResetProcessState();
}

}  // namespace
