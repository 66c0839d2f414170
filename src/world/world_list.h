#pragma once
// The world of one play-through: the world list of objects in insertion order, which owns them,
// the player among them, the two cameras and their shared target, and the common script that
// belongs to the player. The session of game/ owns the one CWorld of a play-through; everything
// in it reaches the shell only through the IWorldShell it was made with.
//
// The player is destroyed only with the whole world (ClearObjects): a kill of the player is
// refused. Every destruction is announced to the scripts, so a script whose current object goes
// falls back to its owner, and ClearObjects forgets every reference it held.
//
// The probes (CollectSphereHits, CollectCapsuleHits, AnySegmentHit, AnyCameraHit, PickObject)
// behave as walks over the whole list in order; with the Indexed search (the default) they ask
// only the objects that the world's index (world/world_index.h) finds near the probe, with the
// same results. Linear asks every object, for comparison.

#include <memory>
#include <string>
#include <vector>

#include "collision/probe.h"
#include "world/camera.h"
#include "world/object.h"
#include "world/world_index.h"

class IWorldShell;
class Player;
class ScriptMgr;

class CWorld {
 public:
  explicit CWorld(IWorldShell& shell);
  ~CWorld();
  CWorld(const CWorld&) = delete;
  CWorld& operator=(const CWorld&) = delete;

  IWorldShell& Shell() const { return shell_; }

  // Appends; a null object is ignored.
  void AddObject(std::unique_ptr<IObject> object);
  // Destroys every object front to back and empties the list; the player, the camera target and
  // the picked object are forgotten.
  void ClearObjects();
  // Destroys every object but the world's player, keeping the order of what remains.
  void ClearObjectsExceptPlayer();
  // The per-frame update: Update of each object from the front, destroying at once those that
  // return 0 (the player excepted: its kill is refused and logged); then PostUpdate of the
  // survivors in list order; then UpdateLights. Writes "kill UNIQUE_ID MODEL" for every object
  // that leaves.
  void UpdateObjects();
  // Hands the enabled lights of the list, in order, to the shader.
  void UpdateLights();
  // The per-frame draw: opaque objects in list order, then transparent ones farthest first (a
  // strict weak order for any depth, NaN as farthest, equal depths in list order); only objects
  // both enabled and displayed; then every object's shadow; then, with collision_shape on, every
  // collider.
  void DrawObjects();
  // Every object's status overlay, in list order.
  void DrawStatus();
  // The first object in list order with exactly that unique id, or null.
  IObject* FindObjectByUniqueId(const std::string& uniqueId) const;
  // The nearest object (not a Player) on the ray from the screen point into the world, or null;
  // *hitPosition gets the ray's start plus its shortened vector.
  IObject* PickObject(std::int32_t x, std::int32_t y, Vector3* hitPosition = nullptr);
  // Add every object whose model record is missing or allows character collision and whose
  // probe reports a hit to the probe's hit list.
  void CollectSphereHits(CShapeInfo& probe);
  void CollectCapsuleHits(CShapeInfo& probe);
  // Every object is asked; true when any reported a hit (the probe ends at the nearest).
  bool AnySegmentHit(CShapeInfo& probe);
  // As AnySegmentHit, over the objects whose model record is missing or allows camera collision.
  bool AnyCameraHit(CShapeInfo& probe);

  const std::vector<std::unique_ptr<IObject>>& Objects() const { return objects_; }
  // How the probes find the objects they ask (Indexed unless set).
  void SetSearch(WorldSearch search) { search_ = search; }
  WorldSearch GetSearch() const { return search_; }
  CWorldIndex& Index() { return index_; }
  // The player of the play-through (null before a game is built). Code that needs it while it is
  // unset ends the process (RequirePlayer).
  Player* GetPlayer() const { return player_; }
  void SetPlayer(Player* player) { player_ = player; }
  Player& RequirePlayer() const;

  // The cameras and their shared target.
  CPlayerCameraEx& GetPlayerCamera() { return playerCamera_; }
  const CPlayerCameraEx& GetPlayerCamera() const { return playerCamera_; }
  CPolarCoordinatesCamera& GetOrbitCamera() { return orbitCamera_; }
  IObject* GetCameraTarget() const { return cameraTarget_; }
  // Both cameras follow the object; the player camera starts at tps_camera_radius and phi 30,
  // the pointer goes to the centre and the view is made valid at once.
  void SetCameraTarget(IObject* target);

  // The common script of the play-through, owned here (null before a game is built).
  ScriptMgr* GetCommonScript() const { return commonScript_.get(); }
  void SetCommonScript(std::unique_ptr<ScriptMgr> script);

 private:
  // Announces the object's leaving, forgets every reference to it and destroys it; the slot
  // stays in the list, empty, for the caller to remove.
  void Destroy(std::unique_ptr<IObject>& slot);
  void AnnounceDestruction(const IObject& object);
  // Offers the probe to the objects that accepts takes, in list order: ask(object) asks one.
  template <class Accepts, class Ask>
  void Offer(ProbeKind kind, CShapeInfo& probe, Accepts accepts, Ask ask);

  IWorldShell& shell_;
  // Before the list: the objects leave their entries as they go.
  CWorldIndex index_;
  WorldSearch search_ = WorldSearch::Indexed;
  std::vector<std::unique_ptr<IObject>> objects_;
  Player* player_ = nullptr;
  IObject* cameraTarget_ = nullptr;
  CPlayerCameraEx playerCamera_;
  CPolarCoordinatesCamera orbitCamera_;
  std::unique_ptr<ScriptMgr> commonScript_;
  // The draw's split of the list, kept between frames so that drawing allocates nothing.
  std::vector<IObject*> opaque_;
  std::vector<IObject*> transparent_;
};
