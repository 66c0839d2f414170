#pragma once
// The demo game as a test's data root: a copy in the test's own folder (so that a test may change
// its files), and the tables a new game needs, loaded as the game's start-up loads them.

#include <gtest/gtest.h>

#include <filesystem>

#include "collision/collision_shape_table.h"
#include "data/file_system.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/start_data.h"
#include "model/model_db.h"
#include "sound/music.h"
#include "sound/sound_table.h"

namespace demo_game {

// Copies the demo into dir/demo and makes it the data root; returns the copy's folder.
inline std::filesystem::path CopyDemoRoot(const std::filesystem::path& dir) {
  const std::filesystem::path demo = dir / "demo";
  std::filesystem::copy(std::filesystem::path(MAHOROBA_SOURCE_DIR) / "demo", demo,
                        std::filesystem::copy_options::recursive);
  SetDataRoot(demo.string() + "/");
  return demo;
}

// The music, sound, model, character, item and collision-shape tables and the player's start
// data of the data root.
inline void LoadNewGameTables() {
  ASSERT_TRUE(GetBGMDBMgr().Load());
  ASSERT_TRUE(GetSoundDBMgr().Load());
  ASSERT_TRUE(ModelDBCntr::Get().Load(nullptr));
  ASSERT_TRUE(GetPersonalDBMgr().Load());
  ASSERT_TRUE(GetItemDBMgr().Load());
  ASSERT_TRUE(CollisionShapeDBMgr::Get().Load());
  ASSERT_TRUE(GetPlayerInitStatus().Load());
  ASSERT_TRUE(GetPlayerInitItem().Load());
  ASSERT_TRUE(GetPlayerInitEquip().Load());
  ASSERT_TRUE(GetPlayerStartPoint().Load());
}

}  // namespace demo_game
