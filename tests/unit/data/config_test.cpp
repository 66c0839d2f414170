/*
 * Loads small config_db.txt texts into the shared config record and checks what each key changes,
 * what it leaves alone and how odd file syntax is read. The fixture writes the bytes, runs the
 * loader and hands back the record, and a table of predicates supplies the default and the set
 * value for each key. The record outlives a single load, so the table tests reset it before each
 * case. The last test exercises the range type alone, with a seeded generator so that its draws
 * are known.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/config.h"
#include "data/rand.h"
#include "data_test_util.h"

namespace {

class ConfigTest : public DataRootTest {
 protected:
  // Returns a reference to the shared record, not a snapshot, so a reference kept from one call
  // shows the result of the next load too.
  const CConfigDB& LoadConfig(const std::string& bytes) {
    Write("basic_data/config_db.txt", bytes);
    EXPECT_TRUE(CConfigDBMgr::Load());
    return GetConfig();
  }
};

// One key: its default as seen in a fresh record, and the effect of a line setting it.
struct KeyCase {
  // The line is written without its line ending; the test adds CR LF.
  const char* line;
  std::function<bool(const CConfigDB&)> isDefault;
  std::function<bool(const CConfigDB&)> isSet;
};

// Exact float comparison is enough here: the numbers set by the table, such as 0.5, 2 and -1, have
// exact float forms, and the defaults are compared with float literals.
bool Same(float a, float b) { return a == b; }
bool RangeIs(const CRange& r, int lo, int hi) { return r.min == lo && r.max == hi; }
bool VecIs(const Vector3& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

// Each line must set a value other than the default, or isSet would prove nothing. Some also carry
// a conversion rule: max_gold saturates at 2147483647, ap_up_range=5,3 is stored as 3 to 5, and
// True, yes, no and 0 read as false because only the exact word true counts. A new key added here
// is also checked against the other entries for side effects.
const KeyCase kKeyCases[] = {
    {"game_title=My Game", [](auto& c) { return c.gameTitle.empty(); }, [](auto& c) { return c.gameTitle == "My Game"; }},
    {"screen_size=800,600", [](auto& c) { return c.screenWidth == 640 && c.screenHeight == 480; },
     [](auto& c) { return c.screenWidth == 800 && c.screenHeight == 600; }},
    {"fps=60", [](auto& c) { return c.fps == 30; }, [](auto& c) { return c.fps == 60; }},
    {"gravity=0.5", [](auto& c) { return Same(c.gravity, 0.02f); }, [](auto& c) { return Same(c.gravity, 0.5f); }},
    {"motion_speed_coefficient=2", [](auto& c) { return Same(c.motionSpeedCoefficient, 1.0f); },
     [](auto& c) { return Same(c.motionSpeedCoefficient, 2.0f); }},
    {"message_cursor_speed=5", [](auto& c) { return c.messageCursorSpeed == 10; },
     [](auto& c) { return c.messageCursorSpeed == 5; }},
    {"title_menu_back_y=120", [](auto& c) { return c.titleMenuBackY == 300; },
     [](auto& c) { return c.titleMenuBackY == 120; }},
    {"color_key=255,0,255,0", [](auto& c) { return c.colorKey == 0xFF000000u; },
     [](auto& c) { return c.colorKey == 0xFF00FF00u; }},
    {"search_ray_length=9", [](auto& c) { return Same(c.searchRayLength, 4.0f); },
     [](auto& c) { return Same(c.searchRayLength, 9.0f); }},
    {"walk_speed=1", [](auto& c) { return Same(c.walkSpeed, 0.2f); }, [](auto& c) { return Same(c.walkSpeed, 1.0f); }},
    {"back_walk_speed=1", [](auto& c) { return Same(c.backWalkSpeed, 0.1f); },
     [](auto& c) { return Same(c.backWalkSpeed, 1.0f); }},
    {"walk_sideways_speed=1", [](auto& c) { return Same(c.walkSidewaysSpeed, 0.2f); },
     [](auto& c) { return Same(c.walkSidewaysSpeed, 1.0f); }},
    {"run_speed=1", [](auto& c) { return Same(c.runSpeed, 0.4f); }, [](auto& c) { return Same(c.runSpeed, 1.0f); }},
    {"back_run_speed=1", [](auto& c) { return Same(c.backRunSpeed, 0.2f); },
     [](auto& c) { return Same(c.backRunSpeed, 1.0f); }},
    {"run_sideways_speed=1", [](auto& c) { return Same(c.runSidewaysSpeed, 0.3f); },
     [](auto& c) { return Same(c.runSidewaysSpeed, 1.0f); }},
    {"jumping_power=1", [](auto& c) { return Same(c.jumpingPower, 0.3f); },
     [](auto& c) { return Same(c.jumpingPower, 1.0f); }},
    {"max_gold=9999999999", [](auto& c) { return c.maxGold == 9999; }, [](auto& c) { return c.maxGold == 2147483647; }},
    {"max_lv=99", [](auto& c) { return c.maxLv == 16; }, [](auto& c) { return c.maxLv == 99; }},
    {"lv_coefficient=7", [](auto& c) { return c.lvCoefficient == 30; }, [](auto& c) { return c.lvCoefficient == 7; }},
    {"ap_up_range=5,3", [](auto& c) { return RangeIs(c.apUpRange, 0, 2); }, [](auto& c) { return RangeIs(c.apUpRange, 3, 5); }},
    {"dp_up_range=4,6", [](auto& c) { return RangeIs(c.dpUpRange, 1, 2); }, [](auto& c) { return RangeIs(c.dpUpRange, 4, 6); }},
    {"hp_up_range=2,2", [](auto& c) { return RangeIs(c.hpUpRange, 1, 3); }, [](auto& c) { return RangeIs(c.hpUpRange, 2, 2); }},
    {"fps_camera_radius=0.5", [](auto& c) { return Same(c.fpsCameraRadius, 0.01f); },
     [](auto& c) { return Same(c.fpsCameraRadius, 0.5f); }},
    {"fps_camera_at_pos=1,2,3", [](auto& c) { return VecIs(c.fpsCameraAtPos, 0, 1.5f, 0); },
     [](auto& c) { return VecIs(c.fpsCameraAtPos, 1, 2, 3); }},
    {"tps_camera_radius=5", [](auto& c) { return Same(c.tpsCameraRadius, 2.0f); },
     [](auto& c) { return Same(c.tpsCameraRadius, 5.0f); }},
    {"tps_camera_at_pos=-1,0.5,2", [](auto& c) { return VecIs(c.tpsCameraAtPos, 0, 2.0f, 0); },
     [](auto& c) { return VecIs(c.tpsCameraAtPos, -1, 0.5f, 2); }},
    {"camera_phi_angle_range=80,-10", [](auto& c) { return RangeIs(c.cameraPhiAngleRange, -45, 45); },
     [](auto& c) { return RangeIs(c.cameraPhiAngleRange, -10, 80); }},
    {"camera_phi_rotation_speed_coefficient=3", [](auto& c) { return Same(c.cameraPhiRotationSpeedCoefficient, 1.0f); },
     [](auto& c) { return Same(c.cameraPhiRotationSpeedCoefficient, 3.0f); }},
    {"camera_theta_rotation_speed_coefficient=3",
     [](auto& c) { return Same(c.cameraThetaRotationSpeedCoefficient, 1.0f); },
     [](auto& c) { return Same(c.cameraThetaRotationSpeedCoefficient, 3.0f); }},
    {"simplicity_status=false", [](auto& c) { return c.simplicityStatus; }, [](auto& c) { return !c.simplicityStatus; }},
    {"player_simplicity_status=no", [](auto& c) { return c.playerSimplicityStatus; },
     [](auto& c) { return !c.playerSimplicityStatus; }},
    {"collision_shape=0", [](auto& c) { return c.collisionShape; }, [](auto& c) { return !c.collisionShape; }},
    {"fps_display=True", [](auto& c) { return c.fpsDisplay; }, [](auto& c) { return !c.fpsDisplay; }},
    {"input_key_code_display=yes", [](auto& c) { return c.inputKeyCodeDisplay; },
     [](auto& c) { return !c.inputKeyCodeDisplay; }},
};

}  // namespace

TEST_F(ConfigTest, EveryKeyWithItsDefault) {
  for (const KeyCase& k : kKeyCases) {
    // Puts the shared record back to its defaults, so a value set by the previous key cannot carry
    // over into this round.
    ResetConfig();
    // c refers to the shared record, so after the second load below it shows the newly set value
    // without being fetched again.
    const CConfigDB& c = LoadConfig("begin\r\n");  // no keys at all
    EXPECT_TRUE(k.isDefault(c)) << "default of " << k.line;
    LoadConfig(std::string("begin\r\n") + k.line + "\r\nend\r\n");
    EXPECT_TRUE(k.isSet(c)) << k.line;
    // Every other key kept its default.
    for (const KeyCase& other : kKeyCases) {
      // Compares addresses to skip the entry under test. This pairwise pass catches a key that
      // writes into another key's field, which the isSet check alone would miss.
      if (&other != &k) {
        EXPECT_TRUE(other.isDefault(c)) << k.line << " changed " << other.line;
      }
    }
  }
}

TEST_F(ConfigTest, FileSyntax) {
  struct Case {
    const char* name;
    const char* bytes;
    std::function<bool(const CConfigDB&)> check;
  };
  // Neither begin nor end is required, but the first end stops the reading. A key must match
  // exactly: "fps = 60" yields the key "fps " with its space, and a leading tab stays part of the
  // key, so both lines are ignored. The Ctrl-Z literal is split in two because the f of fps is a
  // hex digit and would otherwise join the \x1A escape.
  const Case cases[] = {
      {"empty file keeps defaults", "", [](auto& c) { return c.fps == 30 && c.gameTitle.empty(); }},
      {"only eof", "eof\n", [](auto& c) { return c.fps == 30; }},
      {"a key given twice takes the last", "fps=60\nfps=20\n", [](auto& c) { return c.fps == 20; }},
      {"lines after the first end are not read", "begin\nfps=40\nend\nbegin\nfps=50\nend\n",
       [](auto& c) { return c.fps == 40; }},
      {"begin lines are skipped anywhere", "fps=40\nbegin\nmax_lv=3\n", [](auto& c) { return c.fps == 40 && c.maxLv == 3; }},
      {"spaces around '=' do not match", "fps = 60\n", [](auto& c) { return c.fps == 30; }},
      {"leading spaces are trimmed, tabs are not", "   fps=60\n\tmax_lv=3\n",
       [](auto& c) { return c.fps == 60 && c.maxLv == 16; }},
      {"malformed numbers read as 0", "max_lv=abc\ngravity=x\n",
       [](auto& c) { return c.maxLv == 0 && c.gravity == 0.0f; }},
      {"too few parts keep the default",
       "screen_size=800\nhp_up_range=7\nfps_camera_at_pos=1,2\ncolor_key=1,2,3\n",
       [](auto& c) {
         // A short line must not store even the parts it does have: screen_size=800 leaves the
         // width at 640 as well as the height at 480.
         return c.screenWidth == 640 && c.screenHeight == 480 && RangeIs(c.hpUpRange, 1, 3) &&
                VecIs(c.fpsCameraAtPos, 0, 1.5f, 0) && c.colorKey == 0xFF000000u;
       }},
      {"an fps of 0 is kept as read", "fps=0\n", [](auto& c) { return c.fps == 0; }},
      {"a negative fps is kept as read", "fps=-30\n", [](auto& c) { return c.fps == -30; }},
      {"no final newline", "max_lv=5", [](auto& c) { return c.maxLv == 5; }},
      {"Ctrl-Z ends the file", "max_lv=5\n\x1A" "fps=60\n", [](auto& c) { return c.maxLv == 5 && c.fps == 30; }},
      {"the title keeps inner spaces and Shift-JIS", "game_title=\x83\x5C\x81\x5B\x83\x68 Quest\r\n",
       [](auto& c) { return c.gameTitle == "\x83\x5C\x81\x5B\x83\x68 Quest"; }},
  };
  for (const Case& c : cases) {
    ResetConfig();
    EXPECT_TRUE(c.check(LoadConfig(c.bytes))) << c.name;
  }
}

TEST_F(ConfigTest, MissingFileReportsAndFails) {
  // 42 differs from the default of 30, so the last check can tell a record left untouched from one
  // that was reset.
  GetConfig().fps = 42;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(CConfigDBMgr::Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  // The null backend records message boxes instead of showing them. This has to be an ASSERT
  // because the next lines index the first entry.
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CConfigDBMgr::Load");
  // The message carries the path as the game forms it, with a backslash after the folder name, not
  // the resolved host path.
  EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\config_db.txt");
  EXPECT_EQ(GetConfig().fps, 42);
}

TEST(Range, SetOrdersAndRandomStaysInside) {
  CRange r;
  r.Set(5, 3);
  EXPECT_EQ(r.min, 3);
  EXPECT_EQ(r.max, 5);
  // A fixed seed makes the 200 draws repeatable, so the check that 3, 4 and 5 all turn up cannot
  // fail by chance.
  SeedRand(1);
  bool seen[3] = {};
  // The bounds are ASSERTs because v - 3 indexes seen, which has room only for 3, 4 and 5.
  for (int i = 0; i < 200; ++i) {
    const int v = r.Random();
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);
    seen[v - 3] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

  // Restarts the sequence, whose first two values for seed 1 are 41 and 18467, as in the Windows
  // runtime.
  SeedRand(1);
  // The span counts both ends: 20 - 10 + 1 = 11, and 41 % 11 = 8, so the result is 18.
  EXPECT_EQ(CRange(10, 20).Random(), 10 + 41 % 11);  // min + rand() % span
  // Equal bounds must not use up a draw: the next line still expects 18467, the second value of
  // the sequence.
  EXPECT_EQ(CRange(2, 2).Random(), 2);
  // The span is 91 and 18467 % 91 = 85, which gives 40.
  EXPECT_EQ(CRange(-45, 45).Random(), -45 + 18467 % 91);
  // Spans that do not fit a positive int32.
  EXPECT_EQ(CRange(-2147483647 - 1, 2147483647).Random(), 0);
  // Here the span is 2147483647 + 1 + 1 = 2147483649, two more than an int32 can hold, and the
  // result is 0.
  EXPECT_EQ(CRange(-1, 2147483647).Random(), 0);
  // The span is exactly 2147483647, the largest that still fits, so this range takes the normal
  // path.
  EXPECT_GE(CRange(0, 2147483646).Random(), 0);
}
