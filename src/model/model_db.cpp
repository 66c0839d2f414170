/*
 * Fills the process-wide model table from its text file and answers lookups by id. ParseLine
 * stores the fields of a record, then FinishModelRecord uses them to load what the record owns:
 * model, textures, collision mesh and frame table. The lookups scan the records in order and hand
 * out pointers into the table, so these must not be used after Clear.
 */
#include "model/model_db.h"

#include "data/convert.h"
#include "data/file_system.h"
#include "data/table_loader.h"
#include "core/process_state.h"

// Unknown keys are ignored, and a field whose key is absent keeps the default from its
// declaration.
void ModelDB::ParseLine(const char* line) {
  KeyValue kv;
  if (!SplitKeyValue(line, kv)) return;
  const std::string& k = kv.key;
  const std::string& v = kv.value;
  if (k == "model_id" || k == "id") {
    id = v;
  } else if (k == "regist_class_id") {
    registClassId = v;
  } else if (k == "path") {
    path = v;
  } else if (k == "collision_shape") {
    collisionShape = v;
  } else if (k == "emission_material_name") {
    emissionMaterialName = v;
  } else if (k == "pos") {
    ParseVector3(v, pos);
  } else if (k == "pos2") {
    ParseVector3(v, pos2);
  } else if (k == "light_source") {
    ParseVector3(v, lightSource);
  } else if (k == "length") {
    length = ToFloat(v);
  } else if (k == "height") {
    height = ToFloat(v);
  } else if (k == "radius") {
    radius = ToFloat(v);
  } else if (k == "fps") {
    fps = ToInt(v);
  } else if (k == "shading_pass") {
    shadingPass = ToInt(v);
  } else if (k == "default_angle_y") {
    defaultAngleY = ToInt(v);
  } else if (k == "transparent") {
    transparent = ToBool(v);
  } else if (k == "camera_collision") {
    cameraCollision = ToBool(v);
  } else if (k == "chara_collision") {
    charaCollision = ToBool(v);
  }
}

// The model must load first, since every later step reads from it. A failed model or frame table
// rejects the record, whereas a texture that cannot be loaded does not, because Upload returns no
// result.
bool FinishModelRecord(ModelDB& record, IModelTextureLoader* textures, const ICollisionMeshFactory* meshes) {
  // A record path of "chara\a.dae" gives "model\chara\a.dae" under the data root. Textures and the
  // frame table are then looked for in that same folder.
  const std::string modelPath = GetDataRoot() + "model\\" + record.path;
  record.model = std::make_unique<Collada>();
  if (!record.model->Load(modelPath)) return false;
  if (textures != nullptr) record.textures.Upload(*record.model, modelPath, *textures);
  // Any other shape, the default "empty" included, builds no mesh here.
  if (record.collisionShape == "mesh") {
    record.model->CreateCollisionMesh(meshes);
  } else if (record.collisionShape == "box") {
    record.model->CreateBoxCollisionMesh(meshes);
  }
  // Only a model with a skeleton needs a frame table, so a static one is accepted without
  // "frame_info.txt" and its frameMgr stays null.
  if (CBoneMgr* skeleton = record.model->GetBoneMgr()) {
    skeleton->SetFrameRate(record.fps);
    record.frameMgr = std::make_unique<CFrameMgr>();
    if (!record.frameMgr->Load(modelPath)) return false;
  }
  return true;
}

ModelDBCntr& ModelDBCntr::Get() {
  // Built on first use, so static objects in other source files can call Get whatever their
  // initialisation order.
  static ModelDBCntr table;
  return table;
}

bool ModelDBCntr::Load(IModelTextureLoader* textures, const ICollisionMeshFactory* meshes) {
  return LoadTable("model_db.txt", "ModelDBCntr::Load", records_,
                   [textures, meshes](ModelDB& record) { return FinishModelRecord(record, textures, meshes); });
}

const ModelDB* ModelDBCntr::Find(const std::string& id) const {
  for (const ModelDB& record : records_) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// The -1 for an unknown id can go straight to At, which answers null for it.
std::int32_t ModelDBCntr::IndexOf(const std::string& id) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (records_[i].id == id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

const ModelDB* ModelDBCntr::At(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) return nullptr;
  return &records_[static_cast<std::size_t>(index)];
}

const CFrameMgr* ModelDBCntr::GetFrameMgr(const std::string& id) const {
  const ModelDB* r = Find(id);
  // Null means either an unknown id or a model without a skeleton.
  return r != nullptr ? r->frameMgr.get() : nullptr;
}

float ModelDBCntr::GetLength(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->length : 1.0f;
}

float ModelDBCntr::GetHeight(const std::string& id) const {
  const ModelDB* r = Find(id);
  // An unknown id gives 1.0, while a known record with no height line gives its default of 1.7.
  return r != nullptr ? r->height : 1.0f;
}

float ModelDBCntr::GetRadius(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->radius : 1.0f;
}

std::string ModelDBCntr::GetRegistClassId(const std::string& id) const {
  // This id is answered before the table is searched, so a record of that name cannot change its
  // class.
  if (id == "DM_WarpBox") return "warp_box";
  const ModelDB* r = Find(id);
  return r != nullptr ? r->registClassId : std::string();
}

std::string ModelDBCntr::GetCollisionShape(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->collisionShape : std::string();
}

std::string ModelDBCntr::GetEmissionMaterialName(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->emissionMaterialName : std::string();
}

std::int32_t ModelDBCntr::GetShadingPass(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->shadingPass : 0;
}

Vector3 ModelDBCntr::GetLightSource(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->lightSource : Vector3{};
}

// The model is shared and can be changed through this pointer. UpdateSkin rewrites its vertices in
// place, so an object has to pose and draw it before another object poses the same model.
Collada* ModelDBCntr::GetModel(const std::string& id) const {
  const ModelDB* r = Find(id);
  return r != nullptr ? r->model.get() : nullptr;
}

namespace {
// Clearing the records also destroys the device textures they own, hence the device-objects stage.
const ProcessStateReset kModelTableReset("model table", ResetStage::DeviceObjects, [] { ModelDBCntr::Get().Clear(); });
}  // namespace
