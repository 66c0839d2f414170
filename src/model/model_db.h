#pragma once
// The model table: every model of the game, declared in "basic_data\model_db.txt" (the table
// syntax of data/table_loader.h), loaded once at start-up and shared by every object that shows
// it. Finishing a record loads its model from the data root's "model\" folder, builds the
// collision mesh its collision shape asks for ("mesh" or "box"), and gives an animated model its
// frame rate and frame table. A record enters the table only when all of that succeeded.
// Lookups compare ids exactly, first match in file order; missing ids give neutral values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/collada.h"
#include "model/frame.h"
#include "model/model_draw.h"
#include "platform/graphics_device.h"
#include "core/math.h"

class ModelDB {
 public:
  ModelDB() = default;
  ModelDB(ModelDB&&) = default;
  ModelDB& operator=(ModelDB&&) = default;
  virtual ~ModelDB() = default;
  virtual void ParseLine(const char* line);

  std::unique_ptr<Collada> model;
  CModelTextures textures;
  std::unique_ptr<CFrameMgr> frameMgr;
  std::string id;
  std::string registClassId = "static";
  std::string path;
  std::string collisionShape = "empty";
  std::string emissionMaterialName;
  Vector3 pos;
  Vector3 pos2;
  Vector3 lightSource;
  float length = 1.0f;
  float height = 1.7f;
  float radius = 1.0f;
  std::int32_t fps = 24;
  std::int32_t shadingPass = 0;
  std::int32_t defaultAngleY = 0;
  bool transparent = false;
  bool cameraCollision = true;
  bool charaCollision = true;
};

class ModelDBCntr {
 public:
  static ModelDBCntr& Get();

  // Reads the table and loads every model, its textures through the loader (null: none, as on a
  // machine without a device) and its collision mesh from the factory (null: CTriangleList).
  // False at the first record whose model or frame table fails (records read so far stay), or
  // after the file-open box.
  bool Load(IModelTextureLoader* textures, const ICollisionMeshFactory* meshes = nullptr);
  bool Exists(const std::string& id) const { return Find(id) != nullptr; }
  const ModelDB* Find(const std::string& id) const;
  std::int32_t IndexOf(const std::string& id) const;
  const ModelDB* At(std::int32_t index) const;
  const CFrameMgr* GetFrameMgr(const std::string& id) const;
  float GetLength(const std::string& id) const;
  float GetHeight(const std::string& id) const;
  float GetRadius(const std::string& id) const;
  std::string GetRegistClassId(const std::string& id) const;
  std::string GetCollisionShape(const std::string& id) const;
  std::string GetEmissionMaterialName(const std::string& id) const;
  std::int32_t GetShadingPass(const std::string& id) const;
  Vector3 GetLightSource(const std::string& id) const;
  Collada* GetModel(const std::string& id) const;

  std::size_t Count() const { return records_.size(); }
  void Clear() { records_.clear(); }

 private:
  std::vector<ModelDB> records_;
};

// Finishing one record: the model, its textures, collision mesh, frame rate and frame table.
bool FinishModelRecord(ModelDB& record, IModelTextureLoader* textures, const ICollisionMeshFactory* meshes);
