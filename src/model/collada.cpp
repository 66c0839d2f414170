/*
 * Loads a Collada model line by line into per-material vertex arrays, skins them to a skeleton and
 * builds collision meshes. Load runs LoadFile, which clears the old model, lets LoadBody read the
 * sections and then has BuildArrays expand the indices into one vertex per corner. Positions and
 * normals stay shared in vertices_ and normals_, and each material keeps its corner indices, so
 * SkinFromPose can refresh the corners from the same tables. The order matters: the image table is
 * filled before the effects look into it, and the materials exist before their index blocks are
 * read.
 */
#include "model/collada.h"

#include <cmath>
#include <cstdio>

#include "core/path.h"
#include "data/file_system.h"
#include "data/report.h"
#include "data/sjis.h"
#include "model/model_memory.h"
#include "model/model_scanner.h"

namespace {

// One line on standard output for a load that fails where the layout says nothing.
void PrintLoadFailure(const std::string& path, const std::string& reason) {
  std::printf("Collada::Load: %s: %s\n", SjisToUtf8(GamePathForReport(path)).c_str(), reason.c_str());
}

// The first four floats of the content of the line after the current one.
bool ReadColor(CModelScanner& scanner, Vector4& out) {
  scanner.ReadLine();
  std::vector<float> f;
  scanner.ContentFloats(f);
  // Numbers after the fourth are ignored; with fewer than four, out keeps its old value.
  if (f.size() < 4) return false;
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

// Moves on one line as ReadColor does, so the caller's current line has changed even when no
// number is found.
bool ReadFirstFloat(CModelScanner& scanner, float& out) {
  scanner.ReadLine();
  std::vector<float> f;
  scanner.ContentFloats(f);
  if (f.empty()) return false;
  out = f[0];
  return true;
}

// Searches again from the place of the last removal, so a repeat that directly follows is caught
// too. The part must not be empty: an empty one would be found at the same place without end.
void RemoveAllOf(std::string& text, const std::string& part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

// The corners' normals of the model being read, one per normal: kept from one load to the next,
// as the scanner's number arrays are (ModelScratch).
std::vector<Vector3>& CornerNormals() {
  // One table per thread; BuildArrays clears and refills it for each model.
  static thread_local std::vector<Vector3> normals;
  return normals;
}

}  // namespace

// Falls back to a CTriangleList both when there is no factory and when the factory returns no
// mesh, so the callers can use the result without a null test.
std::unique_ptr<ICollisionMeshBuilder> NewCollisionMesh(const ICollisionMeshFactory* factory) {
  if (factory != nullptr) {
    if (auto mesh = factory->NewMesh()) return mesh;
  }
  return std::make_unique<CTriangleList>();
}

// Maps an image id to its file name. LoadBody fills it and LoadEffect reads it; Clear empties it,
// so ids of an earlier model do not reach the next one. Materials take the file name out during
// the load and do not come back to the table.
std::map<std::string, std::string>& ColladaImageTable() {
  static std::map<std::string, std::string> table;
  return table;
}

// ---------------------------------------------------------------------------------------------
// Materials

CMaterial::~CMaterial() {
  KeepModelArray(vertices_);
  KeepModelArray(indices_);
}

// Reads from the line after the opening tag up to the closing tag, which leaves the scanner ready
// for LoadBody's search for the next effect. The end of the file also counts as success here;
// LoadBody then goes on to look for the material library.
bool CMaterial::LoadEffect(CModelScanner& scanner, std::string& reason) {
  while (!scanner.IsEof()) {
    scanner.ReadLine();
    scanner.TrimLeadingSpaces();
    // The tests follow one another on whatever line is current, as the layout defines them.
    if (scanner.LineStartsWith("</effect>")) return true;
    if (scanner.LineStartsWith("<emission>") && !ReadColor(scanner, emission_)) {
      reason = "an emission colour has fewer than four numbers";
      return false;
    }
    if (scanner.LineStartsWith("<ambient>") && !ReadColor(scanner, ambient_)) {
      reason = "an ambient colour has fewer than four numbers";
      return false;
    }
    if (scanner.LineStartsWith("<diffuse>")) {
      scanner.ReadLine();
      scanner.TrimLeadingSpaces();
      if (scanner.LineStartsWith("<texture")) {
        // The reference names a sampler: "wall-sampler" is looked up as the image "wall". An id
        // that is not in the table leaves the material without a texture file and does not fail
        // the load.
        std::string id = scanner.GetQuoted("texture");
        RemoveAllOf(id, "-sampler");
        const auto& images = ColladaImageTable();
        const auto it = images.find(id);
        textureFile_ = it != images.end() ? it->second : std::string();
        // White, so no colour from an earlier diffuse entry remains beside the texture.
        diffuse_ = {1, 1, 1, 1};
      } else {
        textureFile_.clear();
        // The colour is on the line already read for the texture test. ReadColor would move on one
        // line more and miss it.
        std::vector<float> f;
        scanner.ContentFloats(f);
        if (f.size() < 4) {
          reason = "a diffuse colour has fewer than four numbers";
          return false;
        }
        diffuse_ = {f[0], f[1], f[2], f[3]};
      }
    }
    if (scanner.LineStartsWith("<specular>") && !ReadColor(scanner, specular_)) {
      reason = "a specular colour has fewer than four numbers";
      return false;
    }
    if (scanner.LineStartsWith("<shininess>") && !ReadFirstFloat(scanner, shininess_)) {
      reason = "a shininess without a value";
      return false;
    }
    // Transparency replaces the alpha of the diffuse colour, so whichever of the two entries comes
    // later in the effect decides it.
    if (scanner.LineStartsWith("<transparency>") && !ReadFirstFloat(scanner, diffuse_.w)) {
      reason = "a transparency without a value";
      return false;
    }
  }
  return true;
}

// Turns corners 0 1 2 into 0 2 1. One or two corners left over after the last whole triangle stay
// as they are. LoadIndexBlock already stores the corners in the reversed order, so calling this on
// a loaded material brings back the order of the file.
void CMaterial::ReverseWinding() {
  for (std::size_t t = 0; t + 2 < indices_.size(); t += 3) std::swap(indices_[t + 1], indices_[t + 2]);
}

// Gives every corner a defined start: the origin, a normal along +y and texture coordinates (0,
// 0). The SetVertex functions write into this array without a range check, so k must be below the
// corner count given here.
void CMaterial::BuildVertexArray(std::size_t corners) {
  vertices_.assign(corners, VertexPNT{0, 0, 0, 0, 1, 0, 0, 0});
}

void CMaterial::SetVertexPosition(std::size_t k, const Vector3& p) {
  vertices_[k].x = p.x, vertices_[k].y = p.y, vertices_[k].z = p.z;
}

// Stores unit length whatever the length of the given normal.
void CMaterial::SetVertexNormal(std::size_t k, const Vector3& n) {
  const Vector3 u = Vec3Normalize(n);
  vertices_[k].nx = u.x, vertices_[k].ny = u.y, vertices_[k].nz = u.z;
}

void CMaterial::SetVertexUV(std::size_t k, const Vector2& uv) {
  vertices_[k].u = uv.x, vertices_[k].v = uv.y;
}

// The result tells SetEmissionColor to stop at this material.
bool CMaterial::SetEmissionIfNamed(const Vector4& color, const std::string& name) {
  if (name != name_) return false;
  emission_ = color;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The model

Collada::~Collada() { KeepArrays(); }

// Clearing the materials runs their destructors, which hand over their own two arrays. Shared by
// Clear and the destructor.
void Collada::KeepArrays() {
  materials_.clear();
  KeepModelArray(vertices_);
  KeepModelArray(normals_);
  KeepModelArray(uvs_);
  skinStream_.Keep();
}

// The skeleton has to go as well: LoadBody takes a null skeleton_ as the mark of a static model,
// and one left from the last load would be taken for the new model's.
void Collada::Clear() {
  KeepArrays();
  skeleton_.reset();
  collisionMesh_.reset();
  ColladaImageTable().clear();
}

// Wraps LoadFile so that the scratch memory is released on each of its return paths, failures
// included.
bool Collada::Load(const std::string& path) {
  const bool ok = LoadFile(path);
  ReleaseLargeModelScratch();
  return ok;
}

// A file that cannot be opened is reported but leaves failure_ empty; a fault in the content puts
// its reason there. The bounds are gathered in locals and reach the members only after everything
// has succeeded.
bool Collada::LoadFile(const std::string& path) {
  Clear();
  failure_.clear();
  CModelScanner scanner;
  if (!scanner.Open(path)) {
    ReportFileOpenError(GamePathForReport(path), "Collada::Load");
    return false;
  }
  std::string reason;
  // Starts inside out, so that the first position replaces both ends of the box.
  Vector3 min{99999, 99999, 99999}, max{-99999, -99999, -99999};
  if (!LoadBody(scanner, path, min, max, reason)) {
    if (!reason.empty()) PrintLoadFailure(path, reason);
    failure_ = reason;
    scanner.Close();
    return false;
  }
  scanner.Close();

  // Works on the arrays alone, so the scanner is already closed.
  if (!BuildArrays(reason)) {
    PrintLoadFailure(path, reason);
    failure_ = reason;
    return false;
  }

  min_ = min;
  max_ = max;
  // A flat model gets a small height before size and centre are derived from it: a floor at y 0
  // ends up with height 0.0001 and its centre at 0.00005.
  if (max_.y == min_.y) max_.y += 0.0001f;
  size_ = max_ - min_;
  center_ = (max_ + min_) * 0.5f;
  return true;
}

// The required sections are searched forward in a fixed order: effects, materials, geometry. The
// animations and the controllers are each searched from the end of the geometry. On failure the
// arrays may be partly filled; the next Clear empties them.
bool Collada::LoadBody(CModelScanner& scanner, const std::string& path, Vector3& min, Vector3& max,
                       std::string& reason) {
  // Images (optional).
  if (!scanner.SeekLine("<library_images>")) {
    // Without this the search for the effects would begin where the failed search stopped.
    scanner.Rewind();
  } else {
    while (!scanner.IsEof()) {
      scanner.ReadLine();
      scanner.TrimLeadingSpaces();
      if (scanner.LineStartsWith("</library_images>")) break;
      if (scanner.LineStartsWith("<image")) {
        const std::string id = scanner.GetQuoted("id");
        scanner.ReadLine();
        scanner.TrimLeadingSpaces();
        // The file name is on the line after the image tag. A repeated id replaces the earlier
        // entry.
        ColladaImageTable()[id] = std::string(scanner.Content());
      }
    }
  }

  // Effects: the k-th effect becomes the k-th material.
  if (!scanner.SeekLine("<library_effects>")) {
    reason = "no effect library (searched forward from the image library)";
    return false;
  }
  while (!scanner.IsEof()) {
    scanner.ReadLine();
    scanner.TrimLeadingSpaces();
    if (scanner.LineStartsWith("</library_effects>")) break;
    if (scanner.LineStartsWith("<effect")) {
      materials_.push_back(std::make_unique<CMaterial>());
      if (!materials_.back()->LoadEffect(scanner, reason)) return false;
    }
  }

  // Materials, paired with the effects by position.
  if (!scanner.SeekLine("<library_materials>")) {
    reason = "no material library";
    return false;
  }
  // Too few material tags are not an error: the materials left over keep the id and name they were
  // created with, and SetEmissionColor finds a material only by its name.
  for (auto& material : materials_) {
    if (scanner.SeekLine("<material")) {
      material->SetId(scanner.GetQuoted("id"));
      material->SetName(scanner.GetQuoted("name"));
    }
  }

  // The first mesh: positions, normals, texture coordinates.
  if (!scanner.SeekLine("<library_geometries>")) {
    reason = "no geometry library";
    return false;
  }
  // One scratch array serves all three sources in turn, so each is copied out before the next is
  // read.
  std::vector<float>& f = ModelScratch().floats;
  if (!scanner.SeekLine("<source")) {
    reason = "no position source";
    return false;
  }
  scanner.ReadLine();
  scanner.ContentFloats(f);
  if (!HoldsDeclaredCount(scanner, f.size(), "the position array", reason)) return false;
  ReserveModelArray(vertices_, f.size() / 3);
  // Swaps the second and third coordinate: 1 2 3 in the file becomes (1, 3, 2). The swap mirrors
  // the model, which is why LoadIndexBlock reverses the winding. Numbers that do not make a whole
  // triple are dropped.
  for (std::size_t i = 0; i + 2 < f.size(); i += 3) {
    vertices_.emplace_back(Vector3{f[i], f[i + 2], f[i + 1]});
    // Measured after the swap, so the bounds are in the model's own axes.
    vertices_.back().ExpandBounds(min, max);
  }
  if (!scanner.SeekLine("<source")) {
    reason = "no normal source";
    return false;
  }
  scanner.ReadLine();
  scanner.ContentFloats(f);
  if (!HoldsDeclaredCount(scanner, f.size(), "the normal array", reason)) return false;
  ReserveModelArray(normals_, f.size() / 3);
  // The normals need the same swap as the positions, or they would point away from their faces.
  for (std::size_t i = 0; i + 2 < f.size(); i += 3) normals_.emplace_back(Vec3Normalize({f[i], f[i + 2], f[i + 1]}));
  // Texture coordinates are optional, and the next source may belong to another part of the
  // document. It is taken only if the line after its tag contains "map"; otherwise the scanner
  // returns here, so that the index blocks are not skipped.
  const std::size_t beforeUVs = scanner.Tell();
  bool haveUVs = scanner.SeekLine("<source");
  if (haveUVs) {
    scanner.ReadLine();
    haveUVs = scanner.LineContains("map");
  }
  if (haveUVs) {
    scanner.ContentFloats(f);
    if (!HoldsDeclaredCount(scanner, f.size(), "the texture-coordinate array", reason)) return false;
    ReserveModelArray(uvs_, f.size() / 2);
    // The second coordinate is flipped: 0.25 in the file becomes 0.75.
    for (std::size_t i = 0; i + 1 < f.size(); i += 2) uvs_.emplace_back(f[i], 1.0f - f[i + 1]);
  } else {
    scanner.Seek(beforeUVs);
  }

  // Index blocks, the k-th for the k-th material. Fewer blocks than materials leave the last
  // materials without corners, but only in a whole geometry library: the end of the file before
  // the library's end is a cut.
  bool geometryEnded = false;
  for (std::size_t k = 0; k < materials_.size(); ++k) {
    bool found = false;
    while (!scanner.IsEof()) {
      scanner.ReadLine();
      scanner.TrimLeadingSpaces();
      // The opening tag stays the current line, because LoadIndexBlock reads the kind of block and
      // its count from it.
      if (scanner.LineStartsWith("<polylist") || scanner.LineStartsWith("<triangles")) {
        found = true;
        break;
      }
      if (scanner.LineStartsWith("</library_geometries>")) geometryEnded = true;
    }
    if (!found) {
      if (geometryEnded) break;
      reason = "the geometry library is cut off by the end of the file before the index block of material " +
               std::to_string(k + 1) + " of " + std::to_string(materials_.size());
      return false;
    }
    if (!LoadIndexBlock(scanner, *materials_[k], reason)) return false;
  }

  // Skeleton, keys and skin, after the geometry.
  const std::size_t after = scanner.Tell();
  // The presence of this library alone makes the model a skinned one. The hierarchy is read first,
  // since the keys are checked against its bones.
  if (scanner.SeekLine("<library_animations>")) {
    skeleton_ = std::make_unique<CBoneMgr>();
    if (!skeleton_->LoadHierarchy(scanner)) {
      reason = "the bone hierarchy could not be read (no visual scene node, nodes nested deeper than " +
               std::to_string(kMaxBoneDepth) + ", or the node tree cut off by the end of the file)";
      return false;
    }
    if (!skeleton_->LoadAnimations(scanner)) {
      reason = "the animations do not give every bone of " + std::to_string(skeleton_->GetBoneCount()) +
               " its keys (an animation element per bone, a time per key, 16 floats per key, every array as long"
               " as its count)";
      return false;
    }
  }
  // The search or the skeleton's loading has moved the scanner; the next searches start from the
  // end of the geometry again.
  scanner.Seek(after);
  if (skeleton_ == nullptr) {
    // A static model reads nothing after its geometry, so only the document's end tells a whole
    // file from one cut short there, which might have lost its skin and animations.
    if (!scanner.SeekLine("</COLLADA>")) {
      reason = "the file ends after the geometry without </COLLADA> (cut off)";
      return false;
    }
    scanner.Seek(after);
  }
  // A controller library in a model without a skeleton is ignored, as there are no bones to bind
  // the weights to.
  if (scanner.SeekLine("<library_controllers>") && skeleton_ != nullptr) {
    std::string skinReason;
    if (!LoadVertexWeights(scanner, vertices_.size(), *skeleton_, skinStream_, skinReason)) {
      ReportFailure(GamePathForReport(path), "Collada::Load");
      reason = "skin: " + skinReason;
      return false;
    }
  }
  scanner.Seek(after);
  return true;
}

// Must be called with the opening tag as the current line. It gathers the inputs, the corner
// counts and the index numbers in passing and does the work at the closing tag, when the number of
// indices per corner is known.
bool Collada::LoadIndexBlock(CModelScanner& scanner, CMaterial& material, std::string& reason) {
  bool position = false, normal = false, uv = false, color = false;
  // The block's count: triangles, or polygons with one <vcount> entry each.
  const bool polylist = scanner.LineStartsWith("<polylist");
  std::size_t declared = 0;
  const bool counted = scanner.TagCount(declared);
  bool haveVcount = false;
  std::size_t vcountCorners = 0;
  std::vector<std::int32_t>& p = ModelScratch().ints;
  // The scratch array still holds the numbers of the previous block, which a block without its own
  // would otherwise reuse.
  p.clear();
  while (!scanner.IsEof()) {
    scanner.ReadLine();
    scanner.TrimLeadingSpaces();
    if (scanner.LineStartsWith("</polylist>") || scanner.LineStartsWith("</triangles>")) {
      if (!position || !normal) {
        reason = "an index block without position or normal input";
        return false;
      }
      // Each corner has one index per input: with texture coordinates and no colour the stride is
      // 3, so 18 numbers make 6 corners. The order is taken to be position, normal, texture
      // coordinate, colour; the offsets in the input tags are not read.
      const std::size_t stride = 2 + (uv ? 1 : 0) + (color ? 1 : 0);
      const std::size_t count = p.size() / stride;
      // Stays 0, which disables the check, for triangles without a count and for polygons without
      // a vcount line. Corners beyond the declared number are accepted and used.
      const std::size_t declaredCorners = polylist ? vcountCorners : counted ? 3 * declared : 0;
      if (count < declaredCorners) {
        reason = "an index block holds " + std::to_string(count) + " of the " + std::to_string(declaredCorners) +
                 " corners its " + (polylist ? "<vcount>" : "count") + " declares";
        return false;
      }
      const std::int32_t* q = p.data();
      auto corner = [&](std::size_t k) {
        // The colour index is stepped over by the stride and not kept. Without a texture input the
        // index is 0.
        const std::int32_t* c = q + k * stride;
        return CIndex{c[0], c[1], uv ? c[2] : 0};
      };
      // Read with the winding reversed (ReverseWinding's swap of the second and third corner of
      // every whole triangle), so that the corners are written once.
      auto& indices = material.Indices();
      ReserveModelArray(indices, count);
      const std::size_t whole = count - count % 3;
      // Six corners a b c d e f are stored as a c b d f e.
      for (std::size_t t = 0; t < whole; t += 3) {
        indices.push_back(corner(t));
        indices.push_back(corner(t + 2));
        indices.push_back(corner(t + 1));
      }
      // Corners beyond the last whole triangle are kept in file order; CreateCollisionMesh leaves
      // them out.
      for (std::size_t k = whole; k < count; ++k) indices.push_back(corner(k));
      return true;
    }
    if (scanner.LineStartsWith("<input")) {
      const std::string semantic = scanner.GetQuoted("semantic");
      if (semantic == "VERTEX") {
        position = true;
      } else if (semantic == "NORMAL") {
        normal = true;
      } else if (semantic == "TEXCOORD") {
        uv = true;
      } else if (semantic == "COLOR") {
        color = true;
      } else {
        // An unknown input adds an index to every corner that the stride would not count, and all
        // later corners would be read from the wrong place.
        reason = "an index block input with the semantic \"" + SjisToUtf8(semantic) + "\"";
        return false;
      }
    } else if (scanner.LineStartsWith("<p>")) {
      scanner.ContentInts(p);
    } else if (polylist && !haveVcount && scanner.LineStartsWith("<vcount>")) {
      std::vector<std::int32_t>& vcount = ModelScratch().moreInts;
      scanner.ContentInts(vcount);
      if (counted && vcount.size() < declared) {
        reason = "a <vcount> holds " + std::to_string(vcount.size()) + " of the " + std::to_string(declared) +
                 " polygons its block declares";
        return false;
      }
      haveVcount = true;
      // Zero and negative entries add nothing; cast directly, a negative one would become a huge
      // count. Three entries of 3 give 9 corners.
      for (const std::int32_t n : vcount) vcountCorners += n > 0 ? static_cast<std::size_t>(n) : 0;
    }
  }
  reason = "an index block cut off by the end of the file";
  return false;
}

// Writes one vertex per corner, so Vertices()[k] belongs to Indices()[k]; SkinFromPose depends on
// that pairing. SkinFromPose and CreateCollisionMesh use the position and normal indices without
// testing them, so the range checks here have to come first.
bool Collada::BuildArrays(std::string& reason) {
  const bool haveUVs = !uvs_.empty();
  // The corners' normals are normalised once more, as SetVertexNormal does: once per normal
  // into the table instead of once per corner (the same function of the same value).
  std::vector<Vector3>& cornerNormals = CornerNormals();
  cornerNormals.clear();
  cornerNormals.reserve(normals_.size());
  for (const CNormal& n : normals_) cornerNormals.push_back(Vec3Normalize(n.GetNormal()));
  const std::size_t positionCount = vertices_.size(), normalCount = normals_.size(), uvCount = uvs_.size();
  for (auto& material : materials_) {
    // Each corner checked and written in one pass; a fault fails the whole load, so what was
    // written before it does not matter.
    const auto& indices = material->Indices();
    auto& out = material->Vertices();
    ReserveModelArray(out, indices.size());
    for (const CIndex& c : indices) {
      // With 8 positions the valid indices are 0 to 7.
      if (c.position < 0 || static_cast<std::size_t>(c.position) >= positionCount) {
        reason = "position index " + std::to_string(c.position) + " past the " + std::to_string(positionCount) + " positions";
        return false;
      }
      if (c.normal < 0 || static_cast<std::size_t>(c.normal) >= normalCount) {
        reason = "normal index " + std::to_string(c.normal) + " past the " + std::to_string(normalCount) + " normals";
        return false;
      }
      // A model without texture coordinates skips this check, and its corners all get (0, 0).
      if (haveUVs && (c.uv < 0 || static_cast<std::size_t>(c.uv) >= uvCount)) {
        reason = "texture-coordinate index " + std::to_string(c.uv) + " past the " + std::to_string(uvCount) +
                 " texture coordinates";
        return false;
      }
      const Vector3& p = vertices_[static_cast<std::size_t>(c.position)].GetPosition();
      const Vector3& n = cornerNormals[static_cast<std::size_t>(c.normal)];
      const Vector2 uv = haveUVs ? uvs_[static_cast<std::size_t>(c.uv)].GetUV() : Vector2{0, 0};
      out.push_back(VertexPNT{p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
  }
  return true;
}

// Sets the pose for the frame and then skins to it. SkinFromPose can be called alone when the
// skeleton has already been posed. Both leave a static model untouched.
void Collada::UpdateSkin(float frame) {
  if (skeleton_ == nullptr) return;
  skeleton_->Update(frame);
  SkinFromPose();
}

void Collada::SkinFromPose() {
  if (skeleton_ == nullptr) return;
  // Must run before the loop, which copies each vertex's skinned position and uses its skin
  // matrix.
  skinStream_.Skin(vertices_, *skeleton_);
  for (auto& material : materials_) {
    auto& out = material->Vertices();
    const auto& indices = material->Indices();
    for (std::size_t k = 0; k < indices.size() && k < out.size(); ++k) {
      const CVertex& v = vertices_[static_cast<std::size_t>(indices[k].position)];
      // Starts from the loaded normal, not from the last frame's result, so rotations do not add
      // up. The matrix may change the length, hence the new normalisation. Texture coordinates
      // keep the values from BuildArrays.
      const Vector3 n = Vec3Normalize(
          Vec3TransformNormal(normals_[static_cast<std::size_t>(indices[k].normal)].GetNormal(), v.GetSkinMatrix()));
      out[k].x = v.position.x, out[k].y = v.position.y, out[k].z = v.position.z;
      out[k].nx = n.x, out[k].ny = n.y, out[k].nz = n.z;
    }
  }
}

// Changes only the first material with that name; an unknown name changes nothing.
void Collada::SetEmissionColor(const std::string& materialName, const Vector4& color) {
  for (auto& material : materials_) {
    if (material->SetEmissionIfNamed(color, materialName)) return;
  }
}

void Collada::CreateCollisionMesh(const ICollisionMeshFactory* factory) {
  CreateCollisionMesh(factory, collisionMesh_, MatrixIdentity());
}

// Leaves the model unchanged and writes to the caller's mesh, so one model can give several meshes
// with different matrices. A mesh already held by out is replaced.
void Collada::CreateCollisionMesh(const ICollisionMeshFactory* factory, std::unique_ptr<ICollisionMeshBuilder>& out,
                                  const Matrix& m) const {
  out = NewCollisionMesh(factory);
  std::size_t corners = 0;
  for (const auto& material : materials_) corners += material->Indices().size();
  // An upper bound, as incomplete triangles are dropped per material: 7 and 8 corners reserve 5
  // faces but add 4.
  out->Reserve(corners / 3);
  for (const auto& material : materials_) {
    // Declared inside the loop, so that leftover corners of one material do not join the next
    // one's first triangle.
    Vector3 corner[3];
    int n = 0;
    for (const CIndex& c : material->Indices()) {
      corner[n++] = Vec3TransformCoord(vertices_[static_cast<std::size_t>(c.position)].GetPosition(), m);
      if (n == 3) {
        out->AddFace(corner[0], corner[1], corner[2]);
        n = 0;
      }
    }
  }
}

void Collada::CreateBoxCollisionMesh(const ICollisionMeshFactory* factory) {
  CreateBoxCollisionMesh(factory, collisionMesh_, MatrixIdentity());
}

// Uses the bounds in place of the triangles. Only the two extreme corners are transformed, so the
// box stays parallel to the axes whatever the matrix.
void Collada::CreateBoxCollisionMesh(const ICollisionMeshFactory* factory, std::unique_ptr<ICollisionMeshBuilder>& out,
                                     const Matrix& m) const {
  out = NewCollisionMesh(factory);
  const Vector3 a = Vec3TransformCoord(min_, m);
  const Vector3 b = Vec3TransformCoord(max_, m);
  // Corners 0 to 3 lie at the height of b, and corner k + 4 is directly below corner k at the
  // height of a.
  const Vector3 p[8] = {{a.x, b.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                        {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}};
  // Two triangles per side, in the order a.z, b.x, b.z, a.x, top, bottom. With a below b on each
  // axis, all twelve have the same winding seen from outside.
  static constexpr int kFaces[12][3] = {{3, 2, 6}, {3, 6, 7}, {2, 1, 5}, {2, 5, 6}, {1, 0, 4}, {1, 4, 5},
                                        {0, 3, 7}, {0, 7, 4}, {0, 1, 2}, {0, 2, 3}, {5, 4, 7}, {5, 7, 6}};
  for (const auto& f : kFaces) out->AddFace(p[f[0]], p[f[1]], p[f[2]]);
}
