// The model table: every model loaded by the game's COLLADA loader, its triangles, its collision
// mesh (kept as the scenes' ground), and for a model with a skeleton its frame table checked
// against the model's animation and the sound and collision shape tables.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "app/check/check_local.h"
#include "core/path.h"
#include "data/convert.h"
#include "model/collada.h"
#include "model/frame.h"
#include "model/model_db.h"
#include "render/effect_file.h"
#include "render/shader.h"

namespace {

// The last frame the model's animation has keys for, at the model table's frame rate.
float LastAnimatedFrame(const CBoneMgr& skeleton, std::int32_t fps) {
  // Key times are in seconds, so the latest one over the bones times fps is a frame number: 2.5 s
  // at 30 fps gives frame 75. A skeleton without keys gives 0.
  float last = 0.0f;
  for (std::size_t i = 0; i < skeleton.GetBoneCount(); ++i) {
    const CPoseMgr& poses = skeleton.GetBone(i)->GetPoseMgr();
    for (std::size_t k = 0; k < poses.KeyCount(); ++k) last = std::max(last, poses.Key(k).GetTime());
  }
  return last * static_cast<float>(fps);
}

// Checks the frame_info.txt that lies in the model file's own folder. It looks ids up in
// index.sounds and index.collisionShapes, so those sets must be filled before the models are
// checked.
void CheckFrameTable(CCheckReport& report, const CCheckIndex& index, const std::string& modelFile, int modelLine,
                     const std::string& modelPath, const CBoneMgr& skeleton, std::int32_t fps) {
  const std::string path = DirectoryOf(modelPath) + "frame_info.txt";
  const std::string file = RelativeName(path);
  std::vector<CTracked<CFrame>> frames;
  // A missing frame table is reported at the path line of the model table, because that line is
  // what makes the game look for it.
  if (!ReadTrackedTable(report, path, modelFile, modelLine, frames, "frame table",
                        "the model table does not load: the game does not start")) {
    return;
  }
  if (frames.empty()) report.Problem(file, 1, "the frame table has no record (no \"begin\" ... \"end\")");
  const float last = LastAnimatedFrame(skeleton, fps);
  for (const CTracked<CFrame>& tracked : frames) {
    const CFrame& frame = tracked.record;
    for (const CKeyLine& line : tracked.lines) {
      if (line.key == "range" || line.key == "speed" || line.key == "sound" || line.key == "attack") {
        CheckDecimalValue(report, file, line);
      }
    }
    // A motion whose frames the animation never reaches shows the model frozen in its last pose.
    if (static_cast<float>(frame.rangeStart) > last + 0.5f || static_cast<float>(frame.rangeEnd) > last + 1.5f) {
      // The start may lie half a frame past the last key and the end one and a half. With the last
      // key at frame 75, the range 75-76 passes, while 76-80 and 60-77 are reported.
      char lastText[32];
      std::snprintf(lastText, sizeof lastText, "%g", static_cast<double>(last));
      report.Problem(file, tracked.LineOf("range"),
                     "motion " + Quote(frame.motionId) + ": frames " + std::to_string(frame.rangeStart) + "-" +
                         std::to_string(frame.rangeEnd) + " lie past the model's animation, which ends at frame " +
                         lastText);
    }
    // This goes over the key lines instead of the parsed record, so that a repeated sound or
    // attack line is checked too and reported at its own number.
    for (const CKeyLine& line : tracked.lines) {
      if (line.key != "sound" && line.key != "attack") continue;
      const std::vector<std::string> parts = SplitText(line.value, ',');
      // "12,step" has its two parts and goes on to the lookup. "12" has no second part to look up,
      // so the loop must leave the line here.
      if (parts.size() != 2) {
        report.Problem(file, line.line, line.key + "=" + line.value + " is not FRAME,ID: the game ignores it");
        continue;
      }
      // The id is compared as the raw bytes of the table; Quote converts it to UTF-8 for the
      // message only.
      if (line.key == "sound" && index.sounds.count(parts[1]) == 0) {
        report.Problem(file, line.line, "sound id " + Quote(parts[1]) + " is not in basic_data\\sound_db.txt");
      } else if (line.key == "attack" && index.collisionShapes.count(parts[1]) == 0) {
        report.Problem(file, line.line,
                       "collision shape id " + Quote(parts[1]) + " is not in basic_data\\collision_shape_db.txt");
      }
    }
  }
}

// The one effect every model is drawn with: the game does not start without it.
void CheckEffect(CCheckReport& report) {
  const std::string path = GetDataRoot() + "fxfile\\Lambert.fx";
  const std::string file = RelativeName(path);
  if (!CheckFileReference(report, file, 1, path, "file", "the game does not start without it")) return;
  std::FILE* in = OpenDataFile(path, "rb");
  if (in == nullptr) return;
  std::string text;
  char buffer[4096];
  // The file is read in binary and kept whole, because the marker's line is found further down by
  // counting newlines in this same text.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
  std::fclose(in);
  EffectSource source;
  std::string error;
  if (!ParseEffectFile(text, "Lambert.fx", source, error)) {
    // "FILE(LINE): text"
    int line = 1;
    std::string message = error;
    const std::size_t open = error.find('(');
    const std::size_t close = error.find("): ");
    if (open != std::string::npos && close != std::string::npos && close > open) {
      line = std::atoi(error.c_str() + open + 1);
      message = error.substr(close + 3);
    }
    report.Problem(file, line, message);
    return;
  }
  if (source.technique != kShaderTechnique) {
    // The marker's line: the parser keeps none for it.
    int line = 1;
    const std::size_t at = text.find("#technique");
    if (at != std::string::npos) line += static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    report.Problem(file, line, "the technique is " + Quote(source.technique) + ", not the \"" +
                                std::string(kShaderTechnique) + "\" the program draws with");
  }
}

}  // namespace

// Fills index.models, which the scene check needs for kinds and ground, and resolves the model ids
// collected in index.modelReferences by what ran before it. The effect comes first, so it is
// checked even when the model table cannot be read.
void CheckModels(CCheckReport& report, CCheckIndex& index) {
  CheckEffect(report);
  const std::string file = "basic_data\\model_db.txt";
  std::vector<CTracked<ModelDB>> records;
  // Returning here also skips the references at the end: with no table read, each of them would be
  // reported as an unknown id.
  if (!ReadTrackedTable(report, BasicDataPath("model_db.txt"), file, 1, records)) return;
  if (records.empty()) report.Problem(file, 1, "the table has no record (no \"begin\" ... \"end\")");
  for (const CTracked<ModelDB>& tracked : records) {
    for (const CKeyLine& line : tracked.lines) {
      // Only the values of these keys are tested as numbers; ids and paths are text and may look
      // like anything.
      static const std::set<std::string> numeric = {"pos",    "pos2", "light_source", "length",       "height",
                                                    "radius", "fps",  "shading_pass", "default_angle_y"};
      if (numeric.count(line.key) > 0) CheckDecimalValue(report, file, line);
    }
    const ModelDB& record = tracked.record;
    const int pathLine = tracked.LineOf("path");
    if (index.models.count(record.id) > 0) {
      // The id may stand under either key, and LineOf falls back to the "begin" line for the
      // absent one, so the larger number is the line wanted: "begin" on 40 and the id on 42 give
      // 42.
      report.Warning(file, std::max(tracked.LineOf("model_id"), tracked.LineOf("id")),
                     "a second record with the id " + Quote(record.id) + " is never used");
      continue;
    }
    // The entry is made before the model file is looked at. A model that fails below is thus still
    // a known id, with its kind but without faces, and the scenes naming it do not report it
    // again.
    CCheckedModel& checked = index.models[record.id];
    checked.kind = record.registClassId;
    if (record.path.empty()) {
      report.Problem(file, pathLine, "model " + Quote(record.id) + " has no path");
      continue;
    }
    const std::string modelPath = GetDataRoot() + "model\\" + record.path;
    if (!CheckFileReference(report, file, pathLine, modelPath, "model file")) continue;
    Collada model;
    if (!model.Load(modelPath)) {
      const std::string& reason = model.GetLoadFailure();
      report.Problem(file, pathLine, "model file " + Quote(RelativeName(modelPath)) + " does not load" +
                                         (reason.empty() ? std::string() : ": " + reason));
      continue;
    }
    // Triangles are summed over the materials, so a single material without triangles is accepted
    // as long as another has some.
    std::size_t triangles = 0;
    for (const auto& material : model.Materials()) triangles += material->PrimitiveCount();
    if (triangles == 0) {
      report.Problem(file, pathLine, "model file " + Quote(RelativeName(modelPath)) + " has no triangles");
      continue;
    }
    // A texture that does not open shows a box at start-up and draws the model untextured.
    for (const auto& material : model.Materials()) {
      // A texture is looked for in the folder of the model file. The result is ignored on purpose:
      // a missing texture is reported, but the collision mesh and the frame table can still be
      // checked.
      if (material->TextureFile().empty()) continue;
      CheckFileReference(report, file, pathLine, DirectoryOf(modelPath) + material->TextureFile(),
                         "texture");
    }
    // With another collision_shape the faces stay empty, and objects of the model do not count as
    // ground. The identity matrix keeps the faces in model space, since each scene object places
    // them with its own matrix.
    if (record.collisionShape == "mesh" || record.collisionShape == "box") {
      std::unique_ptr<ICollisionMeshBuilder> mesh;
      if (record.collisionShape == "mesh") {
        model.CreateCollisionMesh(nullptr, mesh, MatrixIdentity());
      } else {
        model.CreateBoxCollisionMesh(nullptr, mesh, MatrixIdentity());
      }
      // The cast gives null when no mesh was built or the builder is of another type; the model
      // then has no faces.
      if (const auto* list = dynamic_cast<const CTriangleList*>(mesh.get())) {
        for (const CTriangleList::Face& face : list->faces) checked.faces.push_back({face.a, face.b, face.c});
      }
    }
    if (const CBoneMgr* skeleton = model.GetBoneMgr()) {
      if (record.fps <= 0) {
        // Seconds per frame are 1 / fps: the animation's clock would be infinite.
        report.Problem(file, tracked.LineOf("fps"), "fps=" + std::to_string(record.fps) + " of the animated model " +
                                                        Quote(record.id) + " must be above 0");
        continue;
      }
      CheckFrameTable(report, index, file, pathLine, modelPath, *skeleton, record.fps);
    }
  }
  // References are resolved only after the loop, when the ids of the whole table are known, so the
  // order of the records does not matter.
  for (const CCheckIndex::CModelReference& reference : index.modelReferences) {
    if (index.models.count(reference.id) == 0) {
      report.Problem(reference.file, reference.line,
                     "model id " + Quote(reference.id) + " is not in basic_data\\model_db.txt");
    }
  }
}
