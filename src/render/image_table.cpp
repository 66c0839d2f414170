/*
 * Fills a table of picture records through LoadTable, with a callback that makes and uploads a
 * record's texture, and then looks pictures up by id. GetTexture searches the records in order and
 * lends a pointer that the record still owns. Load has to come before the first lookup, and
 * borrowed pointers end when the table is loaded again or cleared.
 */
#include "render/image_table.h"

#include "data/config.h"
#include "data/convert.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "core/process_state.h"

CImageDB::~CImageDB() = default;

void CImageDB::ParseLine(const char* line) { ParseIdPathLine(line, id, path); }

bool CImageDBMgr::Load(IGraphicsDevice* device) {
  const std::uint32_t colorKey = GetConfig().colorKey;
  return LoadTable("image_db.txt", "CImageDBMgr::Load", records_, [device, colorKey](CImageDB& record) {
    record.texture = std::make_unique<CTexture>();
    return record.texture->LoadTexture(device, colorKey, record.path);
  });
}

CImageDB* CImageDBMgr::GetDBPtr(const std::string& id) {
  for (CImageDB& record : records_) {
    if (record.id == id) return &record;
  }
  ShowInfo(Utf8ToSjis("テクスチャIDが存在しません:") + id, "CImageDBMgr::GetDBPtr");
  ExitProcess(1);
}

CImageDBMgr& GetImageDBMgr() {
  static CImageDBMgr* manager = new CImageDBMgr();  // lives until the process ends
  return *manager;
}

ITexture* GetTexture(const std::string& id) {
  CImageDB* record = GetImageDBMgr().GetDBPtr(id);
  return record->texture != nullptr ? record->texture->texture.get() : nullptr;
}

namespace {
// Clearing the records destroys their textures too.
const ProcessStateReset kImageTableReset("image table", ResetStage::DeviceObjects, [] { GetImageDBMgr().Clear(); });
}  // namespace
