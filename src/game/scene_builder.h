#pragma once
// Building a playable world around a scene: a new game from the start data, a saved game (with
// the saves), and moving the player to another scene during play. Each works on the world of the
// session in force.

#include "world/change_scene.h"

class CWorld;
class Player;
struct CSavedGame;

class CSceneBuilder {
 public:
  virtual ~CSceneBuilder() = default;
  // Empties the world and the current scene path, loads the start point's scene, creates the
  // player there from the start data (model, position, angle, status, money, items,
  // equipment), loads the common script, switches the scene scripts on, aims the camera at the
  // player, uploads the lights, empties the global variables and starts the play timer at 0.
  // False when the scene, the player or the common script fails (each has reported itself).
  virtual bool BuildNewGame();
  // A saved game: empties the world and the current scene path, loads the saved scene, creates
  // the player there from the start data's model at the saved position and heading, gives it the
  // saved status and the saved equipment (moved out of save), sets the money (clamped), loads the
  // common script, switches the scene scripts on, aims the camera, uploads the lights and starts
  // the play timer at the saved play time. The items and the global variables are the caller's
  // (they stay in save). False when the scene, the player or the common script fails.
  virtual bool BuildFromSave(CSavedGame& save);
};

// A new common script ("common_script.txt") for the world, owned by the player; false when it
// cannot be loaded (the load has reported it).
bool LoadCommonScript(CWorld& world, Player& player);

// Carries out a scene-change request: every object but the player goes, the scene is loaded, the
// player is placed at the request's position and angle (its round shadow with it), the camera
// aims at it again, the lights are uploaded and play starts (the scene's music, control on).
// False when the scene cannot be loaded.
bool ChangeSceneTo(const ChangeScene& request);
