#pragma once
// The COLLADA subset reader.
//
// A model file is not parsed as XML. The loader scans it line by line for a fixed set of tags at
// the start of lines (after leading spaces; tabs are not skipped), takes attribute values and the
// text of one-line elements, and relies on the order in which the exporter writes its libraries:
// images (optional; when absent the file is rewound), effects, materials (paired with the effects
// by position), the first mesh's positions, normals and texture coordinates (Y and Z swapped, v
// flipped), one index block per material in order, then controllers and animations. Polygons
// are always taken as triangles. The result is one array of 32-byte vertices per material, drawn
// straight from memory, and re-skinned on the processor for animated models.
//
// Faults the layout does not cover (indices past their arrays, counts larger than the data,
// short colours or key matrices, bones without keys, nodes nested too deep) fail the load with
// one line on standard output naming the file and the reason; nothing reads past an array. So
// does a file cut short: an array holding less than its tag's count, the file ending inside the
// geometry library or the node tree, or a model without animations ending before </COLLADA>.
// A cut after everything the model takes from the file loads the whole file's model.
//
// Loading needs no device: it reads the file into processor data (vertices, indices, materials
// with their texture file names, skeleton, keys, skin), so it runs on the null backend; the
// model table uploads the textures when it has a device. The device side of models (textures, drawing)
// is model/model_draw.h.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/collision_mesh_builder.h"
#include "model/skeleton.h"
#include "platform/graphics_device.h"
#include "core/math.h"

class CModelScanner;

// One triangle corner.
struct CIndex {
  std::int32_t position = 0;
  std::int32_t normal = 0;
  std::int32_t uv = 0;
};

class CNormal {
 public:
  explicit CNormal(const Vector3& n) : normal_(n) {}
  const Vector3& GetNormal() const { return normal_; }

 private:
  Vector3 normal_;
};

class CUV {
 public:
  CUV(float u, float v) : uv_{u, v} {}
  const Vector2& GetUV() const { return uv_; }

 private:
  Vector2 uv_;
};

// Colours as r, g, b, a in x, y, z, w.
class CMaterial {
 public:
  virtual ~CMaterial();

  // Reads one <effect> element (after its opening line) up to "</effect>". False (reason set)
  // when a colour has fewer than four numbers or a value none.
  virtual bool LoadEffect(CModelScanner& scanner, std::string& reason);
  // Swaps the second and third corner of every triangle (the loader reads the index blocks so
  // already).
  virtual void ReverseWinding();
  void SetName(const std::string& name) { name_ = name; }
  void SetId(const std::string& id) { id_ = id; }
  void SetVertexPosition(std::size_t k, const Vector3& p);
  void SetVertexNormal(std::size_t k, const Vector3& n);
  void SetVertexUV(std::size_t k, const Vector2& uv);
  // Takes the colour as its emission colour when the name is its own.
  bool SetEmissionIfNamed(const Vector4& color, const std::string& name);
  std::size_t GetIndexCount() const { return indices_.size(); }
  std::int32_t GetPositionIndex(std::size_t k) const { return indices_[k].position; }
  std::int32_t GetNormalIndex(std::size_t k) const { return indices_[k].normal; }
  std::int32_t GetUVIndex(std::size_t k) const { return indices_[k].uv; }
  void BuildVertexArray(std::size_t corners);

  const std::string& Name() const { return name_; }
  const std::string& Id() const { return id_; }
  const std::string& TextureFile() const { return textureFile_; }
  void SetTextureFile(const std::string& file) { textureFile_ = file; }
  const Vector4& Diffuse() const { return diffuse_; }
  const Vector4& Ambient() const { return ambient_; }
  const Vector4& Specular() const { return specular_; }
  const Vector4& Emission() const { return emission_; }
  float Shininess() const { return shininess_; }
  std::vector<CIndex>& Indices() { return indices_; }
  const std::vector<CIndex>& Indices() const { return indices_; }
  const std::vector<VertexPNT>& Vertices() const { return vertices_; }
  std::vector<VertexPNT>& Vertices() { return vertices_; }
  std::size_t PrimitiveCount() const { return vertices_.size() / 3; }

 private:
  std::string name_;
  std::string id_;
  std::string textureFile_;
  Vector4 diffuse_, ambient_, specular_, emission_;
  float shininess_ = 0.0f;
  std::vector<VertexPNT> vertices_;
  std::vector<CIndex> indices_;
};

class Collada {
 public:
  Collada() = default;
  Collada(const Collada&) = delete;
  Collada& operator=(const Collada&) = delete;
  virtual ~Collada();

  // Reads the model from a game path. False after reporting (see the header comment).
  virtual bool Load(const std::string& path);
  // Why the last Load failed where the layout says nothing (the line it printed); empty after a
  // load that succeeded or failed to open the file.
  const std::string& GetLoadFailure() const { return failure_; }
  // Poses the skeleton at the frame and re-skins the vertices and every material's array.
  virtual void UpdateSkin(float frame);
  ICollisionMeshBuilder* GetCollisionMesh() const { return collisionMesh_.get(); }
  CBoneMgr* GetBoneMgr() const { return skeleton_.get(); }
  Vector3 GetMin() const { return min_; }
  Vector3 GetMax() const { return max_; }
  Vector3 GetSize() const { return size_; }
  Vector3 GetCenter() const { return center_; }
  // The first material with that exact name takes the colour as its emission colour.
  void SetEmissionColor(const std::string& materialName, const Vector4& color);
  // The collision mesh of the triangles (or of the bounding box) from the factory (null: a
  // CTriangleList).
  void CreateCollisionMesh(const ICollisionMeshFactory* factory);
  void CreateCollisionMesh(const ICollisionMeshFactory* factory, std::unique_ptr<ICollisionMeshBuilder>& out,
                           const Matrix& m) const;
  void CreateBoxCollisionMesh(const ICollisionMeshFactory* factory);
  void CreateBoxCollisionMesh(const ICollisionMeshFactory* factory, std::unique_ptr<ICollisionMeshBuilder>& out,
                              const Matrix& m) const;

  const std::vector<std::unique_ptr<CMaterial>>& Materials() const { return materials_; }
  const std::vector<CVertex>& Vertices() const { return vertices_; }
  std::vector<CVertex>& Vertices() { return vertices_; }
  const std::vector<CNormal>& Normals() const { return normals_; }
  const std::vector<CUV>& UVs() const { return uvs_; }
  // A vertex's influences (none for a model without a skin).
  std::span<const CVertexWeight> Influences(std::size_t vertex) const { return skinStream_.Influences(vertex); }
  const CSkinStream& SkinStream() const { return skinStream_; }
  // Skins the vertices from the skeleton's current pose (the fast kernel) and refreshes the
  // materials' arrays; UpdateSkin is Update + this.
  void SkinFromPose();

 private:
  bool LoadFile(const std::string& path);
  // Also gives the bounds of the bind positions.
  bool LoadBody(CModelScanner& scanner, const std::string& path, Vector3& min, Vector3& max, std::string& reason);
  bool LoadIndexBlock(CModelScanner& scanner, CMaterial& material, std::string& reason);
  bool BuildArrays(std::string& reason);
  void Clear();
  // Gives the arrays to the next loads (model/model_memory.h).
  void KeepArrays();

  std::unique_ptr<CBoneMgr> skeleton_;
  std::string failure_;
  std::unique_ptr<ICollisionMeshBuilder> collisionMesh_;
  Vector3 min_, max_, size_, center_;
  std::vector<std::unique_ptr<CMaterial>> materials_;
  std::vector<CVertex> vertices_;
  std::vector<CNormal> normals_;
  std::vector<CUV> uvs_;
  CSkinStream skinStream_;
};

// The image table of the model being read (image id to file name); emptied by every Load.
std::map<std::string, std::string>& ColladaImageTable();
