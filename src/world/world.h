#pragma once
// world: everything that exists in a scene.
//
// Owns: the world objects (characters, scenery, markers, lights) and the world list that updates
// and draws them, the object factory and scene files, postures (world/posture.h), actions and the
// action manager, character AI, the player's and non-player characters' behaviour, the cameras
// and the scene-change request. Each object owns its per-object state (posture, collider, action
// manager, variables, script, and for characters dynamics, status, equipment, round shadow and
// motion). The RPG records that characters carry are here too: the status with its reward and
// level-up rule and name label (world/status.h), the equipment (world/equipment.h) and the money
// that rewards pay into (world/money.h); the session of game/ holds the one money.
// May call: core, platform, data, render, sound, model, collision, script. It never includes SDL
// or OpenGL headers.
// Files: world/object.h (IObject), world/static_objects.h, world/motion_object.h (the classes),
// world/object_init_info.h (the construction record), world/world_list.h (CWorld: the world
// list, the player, the cameras' target, the common script), world/camera.h, world/scene.h
// (scene settings, the object factory, scene files), world/change_scene.h (the request),
// world/action_mgr.h, world/actions.h (falling, body collision, the shadow's ground ray, the
// pointer's search, attacks and damage), world/ai.h, world/world_index.h (the broad phase the
// world list's probes walk: only the objects whose colliders can answer, in list order). The world reaches the game shell only through world/world_shell.h, which
// game/ implements.
// Called by: game and app.
// Implements: the collider owner (collision/probe.h), the motion owner
// (model/motion_controller.h) and the script object (script/script_host.h); the host's object
// lookup by unique id is the world list's.
