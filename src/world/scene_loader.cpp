/*
 * Reads a scene file line by line and fills the world from it. One construction record serves the
 * whole file: key lines write into it, and an end line makes an object from what it holds at that
 * moment. The light switches go to the shader twice, first as defaults and again once the file's
 * own values are known.
 */
#include <string>

#include "core/sjis_scan.h"
#include "data/event_log.h"
#include "data/file_system.h"
#include "data/loader.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "world/object.h"
#include "world/scene.h"
#include "world/world_list.h"

namespace {

// The file name of a game path, for the event log.
std::string FileNameOf(const std::string& path) {
  // In Shift-JIS the second byte of a character can equal a backslash, so a plain byte search
  // could cut a name in half.
  std::size_t slash = SjisFindLast(path, '\\');
  const std::size_t other = SjisFindLast(path, '/');
  // The later separator wins: in a\b/c.txt they stand at 1 and 3, which leaves c.txt.
  if (slash == std::string::npos || (other != std::string::npos && other > slash)) slash = other;
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CSceneLoader::Load(CWorld& world, const std::string& path) {
  // The path and the settings' reset come first: a file that fails to open leaves both so.
  SetCurrentScenePath(path);
  CSceneSettings& settings = GetSceneSettings();
  settings.Reset();
  settings.ApplyLightSwitches();
  ObjectInitInfo record;

  CLoader loader;
  if (!OpenTableFile(loader, path, "CSceneLoader::Load")) return false;
  int added = 0;
  while (!loader.IsEof()) {
    loader.ReadLine();
    loader.TrimLeadingSpaces();
    if (loader.LineStartsWith("eof")) break;
    if (loader.LineStartsWith("end")) {
      // Such a record makes no object; its keys have already reached the settings.
      if (record.entireScene) continue;
      std::unique_ptr<IObject> object = ObjectFactory::Create(world, record, ObjectKindOf(record.modelId));
      if (object != nullptr) {
        world.AddObject(std::move(object));
        ++added;
      }
      continue;
    }
    if (loader.LineStartsWith("begin")) {
      record.Init();
      continue;
    }
    ParseSceneObjectLine(loader.GetLine(), record);
    settings.ParseLine(loader.GetLine());
  }
  loader.Close();
  settings.ApplyLightSwitches();
  EventLog::Get().Write("scene", SjisToUtf8(FileNameOf(path)) + " " + std::to_string(added));
  return true;
}

bool LoadSceneByName(CWorld& world, const std::string& fileName) {
  return CSceneLoader::Load(world, GetDataRoot() + "scene\\" + fileName);
}
