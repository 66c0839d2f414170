/*
 * Starts the game and then carries it through one update and one draw per frame, with GameContext
 * holding the state that both share. Init must succeed first: it creates the device, loads the
 * tables and enters the title. Update waits for the frame's time, counts it, polls the keys and
 * runs the update of the current mode; Draw then reads the mode again, so a mode change shows in
 * the same frame. A model viewer, while set, takes the place of the modes in both. A false result
 * from any of the three means the program should end.
 */
#include "app/game.h"

#include <ctime>

#include "app/cursor_image.h"
#include "app/device.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "app/transition.h"
#include "data/config.h"
#include "data/ai_table.h"
#include "data/event_log.h"
#include "world/change_scene.h"
#include "data/item_table.h"
#include "data/personal_table.h"
#include "data/rand.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/start_data.h"
#include "game/game_session.h"
#include "game/message_window.h"
#include "game/play_timer.h"
#include "game/status_window.h"
#include "game/screens.h"
#include "game/title_screen.h"
#include "render/font.h"
#include "render/image_table.h"
#include "game/input_box.h"
#include "collision/collision_mesh.h"
#include "collision/collision_shape_table.h"
#include "collision/round_shadow.h"
#include "model/model_db.h"
#include "model/model_viewer.h"
#include "render/shader.h"
#include "render/sprite.h"
#include "sound/music.h"
#include "sound/sound_table.h"
#include "core/process_state.h"

namespace {

// Kept apart from the seed so that 0 can be a fixed seed too.
bool g_seedFixed = false;
// Borrowed: nothing here deletes it, so whoever sets it must clear it before the viewer goes away.
CModelViewer* g_viewer = nullptr;
std::uint32_t g_seed = 0;

// Tick differences are unsigned (right across the 32-bit wrap) and then read as signed, so the
// wait of a frame that overran its budget is negative instead of 49 days.
std::int32_t SignedTicks(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b); }

void PaceFrame(bool paced) {
  GameContext& ctx = GetGameContext();
  platform::IClock& clock = *platform::Get().clock;
  std::uint32_t now = clock.Ticks();
  if (!ctx.pacingStarted) {
    ctx.pacingStarted = true;
    ctx.lastFrameTime = now;
  }
  int fps = ctx.targetFps > 0 ? ctx.targetFps : 30;
  // At 30 fps the period is 1000 / 30 = 33 ms. With the last frame at 1000 and now at 1012 the
  // wait is 21; with now at 1050 it is -17 and there is no sleep.
  std::int32_t wait = SignedTicks(ctx.lastFrameTime + static_cast<std::uint32_t>(1000 / fps), now);
  if (wait > 0 && paced) clock.Sleep(static_cast<std::uint32_t>(wait));
  // Read again after the sleep, so time lost in a slow frame is not made up by shortening later
  // ones.
  ctx.lastFrameTime = clock.Ticks();
}

void MeasureFrameRate() {
  GameContext& ctx = GetGameContext();
  std::uint32_t t = GameClockTicks();
  if (!ctx.measuringStarted) {
    ctx.measuringStarted = true;
    ctx.secondStart = t;
  }
  // The unsigned difference stays right when the tick counter wraps.
  if (t - ctx.secondStart < 1000u) {
    ctx.framesThisSecond += 1;
  } else {
    ctx.secondStart = t;
    ctx.measuredFps = ctx.framesThisSecond;
    // The frame that closes a second is not in the count just published; it is the first of the
    // next second, hence 1.
    ctx.framesThisSecond = 1;
  }
}

}  // namespace

void SetModelViewer(CModelViewer* viewer) { g_viewer = viewer; }

void SetRandomSeedOverride(bool fixed, std::uint32_t seed) {
  g_seedFixed = fixed;
  g_seed = seed;
}

void PollKeys() {
  GameContext& ctx = GetGameContext();
  platform::IInput& input = *platform::Get().input;
  for (int key = 0; key < vk::Count; ++key) {
    if (input.IsKeyDown(key)) {
      ctx.keyHold[key] += 1;
    } else {
      // A key held for three frames and then released counts 1, 2, 3, -1, 0. A test for 1
      // therefore sees a press once, and -1 marks the frame of the release.
      ctx.keyHold[key] = ctx.keyHold[key] > 0 ? -1 : 0;
    }
  }
}

bool Game::Init() {
  GameContext& ctx = GetGameContext();
  const CConfigDB& config = GetConfig();
  ctx.screenWidth = config.screenWidth;
  ctx.screenHeight = config.screenHeight;
  SeedRand(g_seedFixed ? g_seed : static_cast<std::uint32_t>(std::time(nullptr)));

  for (std::int32_t& hold : ctx.keyHold) hold = 0;
  CreateInputBox();

  // The shader, sprites, text, shadow, images and models below all use ctx.device, so this has to
  // succeed before them.
  if (!CreateDevice(ctx.screenWidth, ctx.screenHeight)) return false;
  if (!InitShader(*ctx.device, "Lambert.fx")) {
    ReportFileOpenError("test", "Game::Init ShaderMgr::Init");
    return false;
  }
  SetAmbientLightPower(0.3f);
  if (!GetSprite().Create(ctx.device)) return false;
  PrepareTextState(ctx.device, ctx.screenWidth, ctx.screenHeight);
  if (!CreateGameFonts()) return false;

  ctx.transitionAlpha = 0;
  ctx.transitionStep = 20;
  if (!GetRoundShadow().Create(ctx.device)) return false;

  // The tables, in the order the game needs them. Tables not listed yet arrive with their
  // subsystems, each in its place of this order.
  if (!GetImageDBMgr().Load(ctx.device)) return false;
  if (!GetBGMDBMgr().Load()) return false;
  if (!GetSoundDBMgr().Load()) return false;
  // Both helpers are locals handed over by address, and they live only until Init returns.
  CDeviceTextureLoader textures(*ctx.device);
  const CCollisionMeshFactory meshes;
  if (!ModelDBCntr::Get().Load(&textures, &meshes)) return false;
  if (!GetPersonalDBMgr().Load()) return false;
  if (!GetItemDBMgr().Load()) return false;
  if (!CollisionShapeDBMgr::Get().Load()) return false;
  if (!GetAIDBMgr().Load()) return false;
  if (!GetPlayerInitStatus().Load()) return false;
  if (!GetPlayerInitItem().Load()) return false;
  if (!GetPlayerInitEquip().Load()) return false;
  if (!GetPlayerStartPoint().Load()) return false;

  GetGameSession().money.SetMax(config.maxGold);
  ctx.moneyVisible = false;
  EnterTitle();
  GetChangeScene().Reset();
  return true;
}

bool Game::Update(IFrameObserver* observer, bool paced) {
  GameContext& ctx = GetGameContext();
  PaceFrame(paced);
  ctx.frame += 1;
  EventLog::Get().SetFrame(ctx.frame);
  MeasureFrameRate();
  if (observer != nullptr) observer->BeforePoll(ctx.frame);
  PollKeys();
  if (g_viewer != nullptr) {
    g_viewer->Update(ctx.frame);
    return true;
  }
  GetMusicPlayer().CheckLoop();

  // The test for 1 toggles the shapes once per press of C, however long it is held. The input box
  // is left out because there the same keys are typed text.
  if (ctx.mode != ModeInputBox && ctx.keyHold[vk::Shift] != 0 && ctx.keyHold[vk::KeyA + ('C' - 'A')] == 1) {
    GetConfig().collisionShape = !GetConfig().collisionShape;
  }

  // Taken before the update because the update itself may switch the mode; the log then gets the
  // old and the new number, such as "0 1".
  std::int32_t before = ctx.mode;
  bool keepRunning = GetModeEntry(ctx.mode).update();
  if (ctx.mode != before) {
    EventLog::Get().Write("mode", std::to_string(before) + " " + std::to_string(ctx.mode));
  }
  return keepRunning;
}

bool Game::Draw(IFrameObserver* observer) {
  GameContext& ctx = GetGameContext();
  IGraphicsDevice* device = ctx.device;
  // Without a device the frame is skipped but the program goes on.
  if (device == nullptr) return true;
  device->Clear(0xFF000000u, 1.0f);
  device->BeginScene();
  if (g_viewer != nullptr) {
    // The viewer's picture depends on the frame number only: no clock-driven overlay.
    g_viewer->Draw(*device);
    device->EndScene();
    if (observer != nullptr) observer->BeforePresent(ctx.frame);
    device->Present();
    return true;
  }
  GetModeEntry(ctx.mode).draw();
  // Every mode, in this order: message window, cursor image, money, transition curtain, overlay.
  GetMessageWindow().Draw();
  DrawCursorImage();
  DrawMoneyWindow(GetGameSession().money);
  DrawTransition();
  DrawDebugOverlay();
  device->EndScene();
  if (observer != nullptr) observer->BeforePresent(ctx.frame);
  if (device->Present() == PresentResult::DeviceLost) {
    ShowInfo(Utf8ToSjis("デバイスがロストしました"), "Game::Draw");
    return false;
  }
  return true;
}

namespace {
// Puts the file's own state back to its starting values; a new variable of this kind has to be
// added here or it would outlive the reset.
const ProcessStateReset kGameShellReset("game shell", ResetStage::Game, [] {
  SetModelViewer(nullptr);
  SetRandomSeedOverride(false, 0);
});
}  // namespace
