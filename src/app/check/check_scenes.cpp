// The scene files: every record the object factory would refuse, the ids and files the records
// name, their numbers; the ground each scene's objects make; and the places the player arrives
// at (the start point, load_scene), each cast down onto its scene's ground.

#include <algorithm>
#include <cmath>
#include <map>

#include "app/check/check_local.h"
#include "data/sjis.h"
#include "world/object_init_info.h"
#include "world/scene.h"

namespace {

const std::set<std::string>& NumericSceneKeys() {
  static const std::set<std::string> keys = {"pos",        "scale",       "angle",
                                             "light_color", "attn_dist",  "light_power",
                                             "ambient_light_power"};
  return keys;
}

// Checks one scene file: Run walks its lines and hands every finished object record to
// FinishRecord, which finds the line numbers for its messages in lines_.
class CSceneCheck {
 public:
  CSceneCheck(CCheckReport& report, CCheckIndex& index, const std::string& fileName)
      : report_(report), index_(index), path_(GetDataRoot() + "scene\\" + fileName), file_("scene\\" + fileName) {}

  void Run() {
    CCheckLoader loader;
    std::string host;
    MatchDataPath(path_, &host);
    if (host.empty() || !loader.Open(path_)) return;
    // Creating the entry marks the scene as walked even when it has no ground, and CheckArrivals
    // relies on that. The key is the host path, so names that differ only in letter case share one
    // entry. A scene that cannot be opened gets none.
    std::vector<CGroundFace>& ground = index_.ground[host];
    CSceneSettings settings;
    ObjectInitInfo record;
    int bgmLine = 0;
    std::string bgmId;
    // The scene loader's walk (world/scene_loader.cpp): only "begin" resets the record.
    while (!loader.IsEof()) {
      loader.ReadLine();
      loader.TrimLeadingSpaces();
      const int line = loader.LineNumber();
      if (loader.LineStartsWith("eof")) break;
      if (loader.LineStartsWith("end")) {
        // A record for the entire scene is not checked as an object; its settings have already
        // been taken line by line.
        if (!record.entireScene) FinishRecord(record, line, ground);
        continue;
      }
      if (loader.LineStartsWith("begin")) {
        record.Init();
        // The line numbers are cleared together with the record, so that a message never points
        // into the record before.
        lines_.clear();
        continue;
      }
      // Both parsers see each key line. The object record starts afresh at "begin", while the
      // settings gather over the whole file.
      ParseSceneObjectLine(loader.GetLine(), record);
      settings.ParseLine(loader.GetLine());
      KeyValue kv;
      if (!SplitKeyValue(loader.GetLine(), kv)) continue;
      lines_[kv.key] = line;
      if (NumericSceneKeys().count(kv.key) > 0) CheckDecimalValue(report_, file_, {line, kv.key, kv.value});
      if (kv.key == "bgm_id") {
        // Kept apart from lines_, which the next "begin" clears, because the music id is checked
        // only after the walk.
        bgmLine = line;
        bgmId = kv.value;
      }
    }
    if (!settings.bgmId.empty() && index_.music.count(settings.bgmId) == 0) {
      report_.Problem(file_, bgmLine, "music id " + Quote(settings.bgmId) + " is not in basic_data\\bgm_db.txt");
    }
  }

 private:
  int LineOf(const std::string& key, int fallback) const {
    auto it = lines_.find(key);
    return it != lines_.end() ? it->second : fallback;
  }

  // The unique id and the script are noted before the model is checked, so they are known to the
  // later families even when the record is given up below.
  void FinishRecord(const ObjectInitInfo& record, int endLine, std::vector<CGroundFace>& ground) {
    if (!record.uniqueId.empty()) index_.uniqueIds.insert(record.uniqueId);
    if (!record.scriptFileName.empty()) {
      const int line = LineOf("script_file_name", endLine);
      if (CheckFileReference(report_, file_, line, GetDataRoot() + "script\\" + record.scriptFileName, "script")) {
        index_.scriptsNamed.insert(record.scriptFileName);
      }
    }
    const int modelLine = LineOf("model_id", endLine);
    // Without a model_id there is no key line to point at, so the problem stands at the "end"
    // line.
    if (record.modelId.empty()) {
      report_.Problem(file_, endLine, "the record has no model_id: the game makes no object of it");
      return;
    }
    if (record.modelId == "DM_WarpBox") {
      report_.Problem(file_, modelLine, "the model id \"DM_WarpBox\" is always refused: write doors as scripts (load_scene)");
      return;
    }
    // The checks from here on need the model's kind and faces, so an unknown id ends the record.
    auto model = index_.models.find(record.modelId);
    if (model == index_.models.end()) {
      report_.Problem(file_, modelLine, "model id " + Quote(record.modelId) + " is not in basic_data\\model_db.txt");
      return;
    }
    const std::string& kind = model->second.kind;
    static const std::set<std::string> kinds = {"null", "light", "static", "npc", "player"};
    if (kinds.count(kind) == 0) {
      report_.Problem(file_, modelLine, "model " + Quote(record.modelId) + " has the regist_class_id " + Quote(kind) +
                                            ", which no object is made of");
      return;
    }
    // An unknown personal id is reported without leaving, and the object still adds its ground.
    if (!record.personalId.empty() && index_.characters.count(record.personalId) == 0) {
      report_.Problem(file_, LineOf("personal_id", endLine),
                      "personal id " + Quote(record.personalId) + " is not in basic_data\\personal_db.txt");
    }
    // Scaling comes first, then rotation, then the move. With scale 2, no rotation and position
    // 10,0,5 the point 1,0,0 lands on 12,0,5.
    const Matrix world = MatrixScaling(record.scale.x, record.scale.y, record.scale.z) *
                         MatrixRotationQuaternion(record.angle) *
                         MatrixTranslation(record.position.x, record.position.y, record.position.z);
    for (const CGroundFace& face : model->second.faces) {
      ground.push_back({Vec3TransformCoord(face.a, world), Vec3TransformCoord(face.b, world),
                        Vec3TransformCoord(face.c, world)});
    }
  }

  CCheckReport& report_;
  CCheckIndex& index_;
  std::string path_;
  std::string file_;
  std::map<std::string, int> lines_;  // key -> line of its last occurrence since "begin"
};

// The height of the highest face under (x, z) that is not above y + 1, or false when none is.
bool GroundBelow(const std::vector<CGroundFace>& faces, const Vector3& p, float* groundY) {
  // Ground may lie up to one unit above the asked point: for y = 0 a face at 0.8 counts and one at
  // 1.5 does not.
  const float top = p.y + 1.0f;
  bool found = false;
  float best = -INFINITY;
  for (const CGroundFace& f : faces) {
    // Barycentric coordinates of (x, z) in the face seen from above.
    const float d = (f.b.z - f.c.z) * (f.a.x - f.c.x) + (f.c.x - f.b.x) * (f.a.z - f.c.z);
    // d is twice the signed area of the face seen from above. An upright face such as a wall has
    // almost none: it carries nobody, and dividing by d would be meaningless.
    if (std::fabs(d) < 1e-12f) continue;
    // For corners (x, z) of 0,0 and 4,0 and 0,4 and the point 1,1, d is 16, u is 0.5, and v and w
    // are 0.25. No weight is negative, so the point lies inside, and the same weights give the
    // height.
    const float u = ((f.b.z - f.c.z) * (p.x - f.c.x) + (f.c.x - f.b.x) * (p.z - f.c.z)) / d;
    const float v = ((f.c.z - f.a.z) * (p.x - f.c.x) + (f.a.x - f.c.x) * (p.z - f.c.z)) / d;
    const float w = 1.0f - u - v;
    // The small tolerance keeps a point on the edge shared by two faces from being lost to
    // rounding in both.
    constexpr float kEdge = -1e-4f;
    if (u < kEdge || v < kEdge || w < kEdge) continue;
    const float y = u * f.a.y + v * f.b.y + w * f.c.y;
    if (y > top || y <= best) continue;
    best = y;
    found = true;
  }
  // The height is written only on success; otherwise the caller's value stays as it was.
  if (found) *groundY = best;
  return found;
}

}  // namespace

// Needs index.models complete, since both the lookups and the ground faces come from it.
void CheckScenes(CCheckReport& report, CCheckIndex& index) {
  for (const std::string& name : DataFolderFiles("scene")) {
    CSceneCheck(report, index, name).Run();
  }
}

// Runs last, because it takes the collected arrivals together with the ground that the scene walks
// left in the index.
void CheckArrivals(CCheckReport& report, CCheckIndex& index) {
  for (const CArrival& arrival : index.arrivals) {
    const std::string path = GetDataRoot() + "scene\\" + arrival.scene;
    if (!CheckFileReference(report, arrival.file, arrival.line, path, "scene")) continue;
    std::string host;
    MatchDataPath(path, &host);
    // Uses count because operator[] would itself create an entry and make the scene look walked.
    if (index.ground.count(host) == 0) {
      // A scene outside the scene folder's own listing (a path with folders in it).
      CSceneCheck(report, index, arrival.scene).Run();
    }
    float y = 0.0f;
    const Vector3& p = arrival.position;
    // Only the answer matters here; the height found is not compared with the arrival's own.
    if (!GroundBelow(index.ground[host], p, &y)) {
      char where[96];
      std::snprintf(where, sizeof where, "%g,%g,%g", static_cast<double>(p.x), static_cast<double>(p.y),
                    static_cast<double>(p.z));
      report.Problem(arrival.file, arrival.line,
                     "the player arrives at " + std::string(where) + " in " + Quote("scene\\" + arrival.scene) +
                         " with no ground below (no mesh or box object under it)");
    }
  }
}
