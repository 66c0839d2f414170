#pragma once
// Scene files (scene\NAME, the table syntax of data/table_loader.h with the scene's own keys):
// the scene-wide settings, the object factory that picks each record's class, and the loader
// that fills a world from a file. Only "begin" resets the construction record, so values carry
// over into a record without one; "end..." closes a record, "eof" ends the file. Every key line
// goes both to the construction record and to the scene settings. Numbers are decimal floats.

#include <memory>
#include <string>

#include "world/object_init_info.h"

class CWorld;
class IObject;

// The scene-wide settings of the scene last loaded (process-wide; reset at every scene load).
class CSceneSettings {
 public:
  virtual ~CSceneSettings() = default;
  virtual void Reset();
  // A scene-wide key of a scene line; other keys are ignored.
  virtual void ParseLine(const char* line);
  // Hands the two light switches to the shader.
  void ApplyLightSwitches() const;

  bool entireScene = false;
  float ambientLightPower = 0.3f;
  bool ambientLightEnabled = true;
  bool diffusedLightEnabled = true;
  std::string bgmId;
  std::string sceneName;
};

CSceneSettings& GetSceneSettings();
// The full path of the last scene file opened ("" after a game start empties it).
const std::string& GetCurrentScenePath();
void SetCurrentScenePath(const std::string& path);

// The object key of a scene line into the record; other keys are ignored.
void ParseSceneObjectLine(const char* line, ObjectInitInfo& info);

// The kind of a model id: "warp_box" for "DM_WarpBox", else the model table's regist_class_id
// ("" for an id it lacks).
std::string ObjectKindOf(const std::string& modelId);

class ObjectFactory {
 public:
  // A new object of the kind ("null", "light", "static", "npc", "player"), or null after the box
  // "オブジェクトの生成に失敗:" + model id captioned "ObjectFactory::Create" for any other kind
  // or for a model id the model table lacks (every kind but "null" needs one). The caller adds it
  // to the world.
  static std::unique_ptr<IObject> Create(CWorld& world, const ObjectInitInfo& info, const std::string& kind);
};

class CSceneLoader {
 public:
  // Reads the scene file at the full path into the world (objects appended). False after
  // "not open file" and the file-open box captioned "CSceneLoader::Load" when it cannot be
  // opened; an object the factory refuses is skipped and loading goes on. Writes
  // "scene FILE OBJECTS" to the event log after a load (the file name and the objects added).
  static bool Load(CWorld& world, const std::string& path);
};

// CSceneLoader::Load of the data root + "scene\" + fileName.
bool LoadSceneByName(CWorld& world, const std::string& fileName);
