#pragma once
// The image table "basic_data\image_db.txt": every 2-D picture of the game by id.
//
// Records have the keys "id" and "path" (relative to the data root); each record's texture is
// loaded at its "end" with the configuration's colour key, and one image that fails to load
// fails the whole table. Ids are exact and case-sensitive; the first record wins. Ids are looked
// up when they are drawn, so a game needs only the ids its screens actually draw; an absent id
// asked for is fatal (box, then the process ends with exit code 1).
//
// Ids the program itself uses: "transition", "search_cursor", "found_cursor", "select_cursor",
// "title", "load", "ending", "back", "message_wait_cursor", "round_shadow".

#include <memory>
#include <string>
#include <vector>

#include "render/texture.h"

class CImageDB {
 public:
  CImageDB() = default;
  CImageDB(CImageDB&&) = default;
  CImageDB& operator=(CImageDB&&) = default;
  virtual ~CImageDB();

  void ParseLine(const char* line);

  std::string id;
  std::string path;
  std::unique_ptr<CTexture> texture;
};

class CImageDBMgr {
 public:
  virtual ~CImageDBMgr() = default;

  // Loads the table (emptied first); false after the failing part has reported.
  bool Load(IGraphicsDevice* device);
  // The first record with exactly this id. Absent: information box
  // "テクスチャIDが存在しません:" + id, then the process ends with exit code 1.
  CImageDB* GetDBPtr(const std::string& id);

  const std::vector<CImageDB>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<CImageDB> records_;
};

CImageDBMgr& GetImageDBMgr();

// The device texture of an image id (fatal when the id is absent, as GetDBPtr).
ITexture* GetTexture(const std::string& id);
