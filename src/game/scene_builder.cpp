/*
 * Puts a player into a newly loaded scene, inside the world that the current session already owns.
 * The two CSceneBuilder methods clear that world and create a new Player through ObjectFactory,
 * while ChangeSceneTo keeps the existing one and moves it. All three load the scene before placing
 * the player, and set camera and lights after that. A false return undoes nothing: the old objects
 * are already gone by then.
 */
#include "game/scene_builder.h"

#include "data/start_data.h"
#include "game/game_context.h"
#include "game/game_mode.h"
#include "game/game_session.h"
#include "game/new_game.h"
#include "game/play_timer.h"
#include "game/save_load.h"
#include "script/script_mgr.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/world_list.h"
#include "world/world_shell.h"

bool CSceneBuilder::BuildNewGame() {
  GameSession& session = GetGameSession();
  CWorld& world = *session.world;
  world.ClearObjects();
  SetCurrentScenePath("");
  const CPlayerStartPoint& start = GetPlayerStartPoint();
  if (!LoadSceneByName(world, start.GetSceneName())) return false;

  ObjectInitInfo info;
  info.modelId = GetPlayerInitStatus().GetModelId();
  info.position = start.GetPosition();
  info.angleY = start.GetAngle();
  std::unique_ptr<IObject> created = ObjectFactory::Create(world, info, "player");
  if (created == nullptr) return false;
  // Taken before the move below empties created; the world then owns the object and this pointer
  // still refers to it. The cast relies on the factory making a Player for "player".
  auto* player = static_cast<Player*>(created.get());
  world.AddObject(std::move(created));
  world.SetPlayer(player);

  ApplyTo(GetPlayerInitStatus(), player->GetStatus(), session.money);
  ApplyTo(GetPlayerInitItem(), session.items);
  player->GetEquip()->SetLogged(true);
  ApplyTo(GetPlayerInitEquip(), *player->GetEquip());

  if (!LoadCommonScript(world, *player)) return false;
  GetGameContext().sceneScriptsActive = true;
  world.SetCameraTarget(player);
  world.UpdateLights();
  session.globals.Clear();
  StartPlayTimer(0);
  return true;
}

bool CSceneBuilder::BuildFromSave(CSavedGame& save) {
  GameSession& session = GetGameSession();
  CWorld& world = *session.world;
  const CLoadPlayerInfo& record = save.record;
  world.ClearObjects();
  SetCurrentScenePath("");
  if (!LoadSceneByName(world, record.sceneFileName)) return false;

  ObjectInitInfo info;
  info.modelId = GetPlayerInitStatus().GetModelId();
  info.position = {record.x, record.y, record.z};
  info.angleY = record.angle;
  std::unique_ptr<IObject> created = ObjectFactory::Create(world, info, "player");
  if (created == nullptr) return false;
  auto* player = static_cast<Player*>(created.get());
  world.AddObject(std::move(created));
  world.SetPlayer(player);

  record.ApplyStatus(player->GetStatus());
  session.money.SetAmount(record.money);
  // A null equip leaves the new player with the equipment it was created with.
  if (save.equip != nullptr) player->SetEquip(std::move(save.equip));

  if (!LoadCommonScript(world, *player)) return false;
  GetGameContext().sceneScriptsActive = true;
  world.SetCameraTarget(player);
  world.UpdateLights();
  StartPlayTimer(record.playTime);
  return true;
}

bool LoadCommonScript(CWorld& world, Player& player) {
  auto script = std::make_unique<ScriptMgr>(world.Shell().GetScriptHost());
  if (!script->Load("common_script.txt")) {
    // Drops the previous script too, which would otherwise stay in the world with an earlier
    // player as its owner.
    world.SetCommonScript(nullptr);
    return false;
  }
  script->SetOwner(&player);
  world.SetCommonScript(std::move(script));
  return true;
}

bool ChangeSceneTo(const ChangeScene& request) {
  CWorld& world = *GetGameSession().world;
  // This reference outlives the clearing below, which spares the player.
  Player& player = world.RequirePlayer();
  world.ClearObjectsExceptPlayer();
  if (!LoadSceneByName(world, request.sceneName)) return false;
  player.SetPosition(request.position.x, request.position.y, request.position.z);
  player.SetAngleY(request.angle);
  // Read back after SetPosition, so the shadow gets the new coordinates and not those of the scene
  // just left.
  player.GetRoundShadowInfo().groundPosition = player.GetPosition();
  world.SetCameraTarget(&player);
  world.UpdateLights();
  StartPlay();
  return true;
}
