/*
 * Maps a model id to a kind and a kind to a new world object. The kind comes from the model
 * table's registClassId, apart from one id that is fixed in code. The caller owns the result and
 * must be ready for null.
 */
#include "data/report.h"
#include "data/sjis.h"
#include "model/model_db.h"
#include "world/motion_object.h"
#include "world/scene.h"
#include "world/static_objects.h"

std::string ObjectKindOf(const std::string& modelId) {
  if (modelId == "DM_WarpBox") return "warp_box";
  const ModelDB* record = ModelDBCntr::Get().Find(modelId);
  // An unknown id gives the empty kind, which Create refuses.
  return record != nullptr ? record->registClassId : std::string();
}

std::unique_ptr<IObject> ObjectFactory::Create(CWorld& world, const ObjectInitInfo& info, const std::string& kind) {
  // Tested before the table lookup, so a null object may carry a model id the table lacks.
  if (kind == "null") return std::make_unique<NullObject>(world, info);
  // Every other kind needs the model in the table; without it the kind matches nothing.
  if (ModelDBCntr::Get().Exists(info.modelId)) {
    if (kind == "light") return std::make_unique<LightObject>(world, info);
    if (kind == "static") return std::make_unique<StaticObject>(world, info);
    if (kind == "npc") return std::make_unique<NPC>(world, info);
    if (kind == "player") return std::make_unique<Player>(world, info);
  }
  static const std::string failure = Utf8ToSjis("オブジェクトの生成に失敗:");
  ReportFailure(failure + info.modelId, "ObjectFactory::Create");
  return nullptr;
}
