// The model loader on small hand-made documents: axes, winding, the stride table, the layout's
// order rules and misreadings, and every fault failing the load instead of reading past an array.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "model/collada.h"
#include "model/model_draw.h"
#include "model/model_test_util.h"
#include "platform/null/null_backend.h"

using model_test::Block;
using model_test::ColorEffect;
using model_test::Doc;
using model_test::Effect;

namespace {

// Turns small document texts into models and compares the result with values worked out by hand. A
// test changes a few fields of a Doc, renders it with Text(), passes it to LoadText and reads back
// the arrays, materials and bounds of the Collada. A refused document shows as a false return, and
// some tests also read the captured stdout or the list of message boxes. The strings are in file
// axes and the expected values in loader axes, so a file triple (x, y, z) is looked for as (x, z,
// y). The default Doc is one triangle with three positions, one normal and three texture
// coordinates, so position index 3 or normal index 1 is already out of range.
class ColladaLoad : public model_test::ModelTest {};

// Compares position only, and exactly: the whole numbers used here have exact float forms, so no
// tolerance is needed. The arguments are in loader axes.
bool SameVertex(const VertexPNT& v, float x, float y, float z) { return v.x == x && v.y == y && v.z == z; }

}  // namespace

// One triangle (0,0,0) (1,2,3) (4,5,6) in file axes: Y and Z swap, the second and third corner
// trade places, v flips.
TEST_F(ColladaLoad, SwapsYAndZReversesWindingAndFlipsV) {
  Doc doc;
  doc.positions = "0 0 0 1 2 3 4 5 6";
  doc.normals = "0 0 2";
  // 0.25 and its flipped value 0.75 are exact in binary, so the checks below can ask for equality.
  doc.uvValues = "0.25 0.25 1 0 0 1";
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  ASSERT_EQ(model.Vertices().size(), 3u);
  // The vertex array keeps the file's order and changes axes only: entry 1 is (1, 3, 2). The
  // winding swap shows in the material's corners, where entry 1 is the file's third point, (4, 6,
  // 5).
  EXPECT_EQ(model.Vertices()[1].bindPosition.y, 3.0f);
  EXPECT_EQ(model.Vertices()[1].bindPosition.z, 2.0f);
  const auto& v = model.Materials()[0]->Vertices();
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(SameVertex(v[0], 0, 0, 0));
  EXPECT_TRUE(SameVertex(v[1], 4, 6, 5));
  EXPECT_TRUE(SameVertex(v[2], 1, 3, 2));
  EXPECT_EQ(v[0].ny, 1.0f);  // (0, 0, 2) swapped and normalised
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 0.75f);
  EXPECT_EQ(v[1].v, 0.0f);   // corner 2's texture coordinate (0, 1) after the swap
  EXPECT_EQ(model.Materials()[0]->PrimitiveCount(), 1u);
}

// Normals are normalised as read, and the corners' copies once more, bit for bit as
// Vec3Normalize gives them: awkward lengths (zero, tiny, subnormal, squares that overflow)
// included.
TEST_F(ColladaLoad, NormalsAreNormalisedAsReadAndAgainForTheCorners) {
  const Vector3 raw[] = {{0, 0, 2},       {0.1f, 0.2f, 0.3f},       {0, 0, 0},
                         {1e-30f, 2e-30f, -3e-30f}, {3e20f, -4e20f, 1e20f}, {-7.5f, 1e-3f, 12345.678f},
                         {1e-40f, 0, 0},  {0.57735f, 0.57735f, 0.57735f}, {1, 1, 1}};
  Doc doc;
  // The loop appends to this string, so the default normal has to go first or every normal index
  // would be off by one.
  doc.normals.clear();
  std::string p;
  for (std::size_t i = 0; i < std::size(raw); ++i) {
    char text[96];
    // Nine significant digits bring a float back from text with the same bits, which the byte
    // comparisons below depend on.
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g ", raw[i].x, raw[i].y, raw[i].z);
    doc.normals += text;
    // Each corner is written as position, normal, texture coordinate. The normal index runs from 0
    // to 8, while the other two repeat 0, 1, 2 to stay inside the default arrays; nine corners
    // make three whole triangles.
    p += std::to_string(i % 3) + " " + std::to_string(i) + " " + std::to_string(i % 3) + " ";
  }
  doc.blocks = {Block({"VERTEX", "NORMAL", "TEXCOORD"}, p)};
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  ASSERT_EQ(model.Normals().size(), std::size(raw));
  for (std::size_t i = 0; i < std::size(raw); ++i) {
    // The expected value swaps Y and Z before normalising, in float arithmetic throughout. The
    // order of the components can change the rounding of the squared length, so normalising first
    // and swapping afterwards might differ in the last bit.
    const Vector3 once = Vec3Normalize({raw[i].x, raw[i].z, raw[i].y});
    // memcmp is stricter than ==: it tells 0 from -0, and it can match a NaN with the same bits,
    // which == never does.
    EXPECT_EQ(std::memcmp(&model.Normals()[i].GetNormal(), &once, sizeof once), 0) << i;
  }
  const auto& corners = model.Materials()[0]->Vertices();
  const auto& indices = model.Materials()[0]->Indices();
  ASSERT_EQ(corners.size(), std::size(raw));
  for (std::size_t k = 0; k < corners.size(); ++k) {
    // Winding has moved the corners, so corner k need not carry normal k: corner 1 holds normal 2.
    // The stored index leads back to the raw normal it came from.
    const Vector3& n = raw[static_cast<std::size_t>(indices[k].normal)];
    const Vector3 twice = Vec3Normalize(Vec3Normalize({n.x, n.z, n.y}));
    const float got[3] = {corners[k].nx, corners[k].ny, corners[k].nz};
    EXPECT_EQ(std::memcmp(got, &twice, sizeof got), 0) << k;
  }
}

// Only whole triangles trade their second and third corner; corners after the last whole
// triangle keep their places.
TEST_F(ColladaLoad, WindingLeavesCornersPastTheLastTriangle) {
  Doc doc;
  // Five position and normal pairs with positions 0, 1, 2, 1, 2. The first three corners become 0,
  // 2, 1, the last two stay 1, 2, and 5 / 3 gives one primitive.
  doc.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 0 2 0 1 0 2 0")};
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));
  const auto& idx = model.Materials()[0]->Indices();
  ASSERT_EQ(idx.size(), 5u);
  const std::int32_t order[] = {0, 2, 1, 1, 2};
  for (std::size_t k = 0; k < idx.size(); ++k) EXPECT_EQ(idx[k].position, order[k]) << k;
  EXPECT_EQ(model.Materials()[0]->PrimitiveCount(), 1u);
}

// The semantics listed in a block decide how many numbers a corner takes: four with texture
// coordinate and colour, three with either of them, two with neither. A wrong stride would take a
// neighbour's number for a position.
TEST_F(ColladaLoad, StrideFollowsTheInputFlags) {
  struct Case {
    std::vector<std::string> inputs;
    const char* p;
    CIndex first, second;  // corners 0 and 2 before winding (2 and 1 are swapped)
  };
  // The 9s sit in the colour column and lie past every array, so reading one as an index would
  // show at once. In the row with a colour but no texture coordinate, the third number must be
  // skipped and uv stay 0. In the NORMAL, VERTEX row the first number of each pair is still the
  // position; taking the second would give position 0 for every corner.
  const Case cases[] = {
      {{"VERTEX", "NORMAL", "TEXCOORD", "COLOR"}, "0 0 1 9 1 0 2 9 2 0 0 9", {0, 0, 1}, {2, 0, 0}},
      {{"VERTEX", "NORMAL", "TEXCOORD"}, "0 0 1 1 0 2 2 0 0", {0, 0, 1}, {2, 0, 0}},
      {{"VERTEX", "NORMAL", "COLOR"}, "0 0 9 1 0 9 2 0 9", {0, 0, 0}, {2, 0, 0}},
      {{"VERTEX", "NORMAL"}, "0 0 1 0 2 0", {0, 0, 0}, {2, 0, 0}},
      // The offsets are not read: the order of the flags decides.
      {{"NORMAL", "VERTEX"}, "0 0 1 0 2 0", {0, 0, 0}, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    Doc doc;
    doc.blocks = {Block(c.inputs, c.p)};
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text())) << c.p;
    const auto& idx = model.Materials()[0]->Indices();
    ASSERT_EQ(idx.size(), 3u) << c.p;
    EXPECT_EQ(idx[0].position, c.first.position) << c.p;
    // The normal index is not compared, as every row uses normal 0.
    EXPECT_EQ(idx[0].uv, c.first.uv) << c.p;
    EXPECT_EQ(idx[1].position, c.second.position) << c.p;
    EXPECT_EQ(idx[1].uv, c.second.uv) << c.p;
  }
}

TEST_F(ColladaLoad, LayoutRules) {
  {  // Materials pair with effects by position, whatever the material lines say.
    // The material lines name B first and the effects name A first, so pairing by name would give
    // B the green effect. B is expected to have the red one, because both come first in their
    // lists.
    Doc doc;
    doc.effects = {ColorEffect("A-effect", "1 0 0 1"), ColorEffect("B-effect", "0 1 0 1")};
    doc.materialLines = {"<material id=\"B-material\" name=\"B\">", "<material id=\"A-material\" name=\"A\">"};
    doc.blocks = {Block({"VERTEX", "NORMAL", "TEXCOORD"}, "0 0 0 1 0 1 2 0 2"),
                  Block({"VERTEX", "NORMAL", "TEXCOORD"}, "2 0 2 1 0 1 0 0 0")};
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text()));
    ASSERT_EQ(model.Materials().size(), 2u);
    EXPECT_EQ(model.Materials()[0]->Name(), "B");
    EXPECT_EQ(model.Materials()[0]->Diffuse().x, 1.0f);
    EXPECT_EQ(model.Materials()[1]->Id(), "A-material");
    // The second index block begins with position 2 and the first with 0, which shows that blocks
    // too go to materials by their order.
    EXPECT_EQ(model.Materials()[1]->Indices()[0].position, 2);
  }
  {  // Without a texture-coordinate source every corner has (0, 0); the position is restored.
    Doc doc;
    doc.uvs = false;
    doc.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 0 2 0")};
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text()));
    EXPECT_TRUE(model.UVs().empty());
    for (const VertexPNT& v : model.Materials()[0]->Vertices()) EXPECT_TRUE(v.u == 0 && v.v == 0);
  }
  {  // A flat model gets a height of 0.0001.
    Doc doc;
    // In loader axes x and z run from 0 to 1, so the size in x is 1 and the centre in z is 0.5.
    // Only the height has no extent, and there the maximum is raised while the minimum stays 0.
    doc.positions = "0 0 0 1 0 0 0 1 0";  // file z = 0 everywhere: loader y = 0
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text()));
    EXPECT_EQ(model.GetMin().y, 0.0f);
    EXPECT_EQ(model.GetMax().y, 0.0001f);
    EXPECT_EQ(model.GetSize().x, 1.0f);
    EXPECT_EQ(model.GetCenter().z, 0.5f);
  }
  {  // A transparency after a texture: diffuse (1, 1, 1, 0.5); the texture id loses "-sampler".
    Doc doc;
    doc.images = "  <library_images>\n    <image id=\"tex_png\" name=\"tex_png\">\n      <init_from>tex.png</init_from>\n"
                 "    </image>\n  </library_images>\n";
    doc.effects = {Effect("A-effect", "<texture texture=\"tex_png-sampler\" texcoord=\"UVMap\"/>")};
    // The transparency goes in just before the closing lambert tag, so it is read after the
    // diffuse texture. The search string includes the indentation and must match the text that
    // Effect writes; if it were not found, insert would throw.
    doc.effects[0].insert(doc.effects[0].find("          </lambert>"),
                          "            <transparency>\n              <float sid=\"transparency\">0.5</float>\n"
                          "            </transparency>\n");
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text()));
    EXPECT_EQ(model.Materials()[0]->TextureFile(), "tex.png");
    const Vector4 d = model.Materials()[0]->Diffuse();
    EXPECT_TRUE(d.x == 1 && d.y == 1 && d.z == 1 && d.w == 0.5f);
  }
  {  // A polylist of one quad is read as one triangle and a stray corner.
    Doc doc;
    doc.positions = "0 0 0 1 0 0 1 1 0 0 1 0";
    // The four corners are not split into two triangles: 4 / 3 gives one primitive, and the fourth
    // corner stays in the index array.
    doc.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 0 2 0 3 0", "polylist")};
    Collada model;
    ASSERT_TRUE(LoadText(model, doc.Text()));
    EXPECT_EQ(model.Materials()[0]->Indices().size(), 4u);
    EXPECT_EQ(model.Materials()[0]->PrimitiveCount(), 1u);
  }
}

TEST_F(ColladaLoad, BadDocumentsFail) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Gives each case a fresh Doc with one change, so a failure comes from that change and not from
  // an earlier row.
  auto with = [](auto change) {
    Doc doc;
    change(doc);
    return doc.Text();
  };
  std::string tabbed = Doc().Text();
  // Replaces the first space of each indented line with a tab. The line keeps its length, so the
  // only difference is the kind of indentation.
  for (std::size_t at = tabbed.find("\n  "); at != std::string::npos; at = tabbed.find("\n  ", at + 1)) tabbed[at + 1] = '\t';
  const Case cases[] = {
      {"indented with tabs", tabbed},
      {"an input semantic other than the four",
       with([](Doc& d) { d.blocks = {Block({"VERTEX", "NORMAL", "BINORMAL"}, "0 0 0 1 0 0 2 0 0")}; })},
      {"no normal input", with([](Doc& d) { d.blocks = {Block({"VERTEX", "TEXCOORD"}, "0 0 1 1 2 2")}; })},
      {"position index past the positions", with([](Doc& d) { d.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 0 3 0")}; })},
      {"negative position index", with([](Doc& d) { d.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 -1 0 2 0")}; })},
      {"normal index past the normals", with([](Doc& d) { d.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 1 2 0")}; })},
      {"texture-coordinate index past its array",
       with([](Doc& d) { d.blocks = {Block({"VERTEX", "NORMAL", "TEXCOORD"}, "0 0 0 1 0 1 2 0 3")}; })},
      {"a diffuse colour with three numbers", with([](Doc& d) { d.effects = {ColorEffect("A", "1 1 1")}; })},
      {"no material library", with([](Doc& d) { d.materialLines.clear(); })},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    // Clearing the material lines does not remove the library element around them, so this case
    // cuts the text from that element up to the geometries. It is picked by its label, so the
    // label here and the one in the table must stay the same.
    if (std::string(c.what) == "no material library") {
      text.erase(text.find("  <library_materials>"), text.find("  <library_geometries>") - text.find("  <library_materials>"));
    }
    Collada model;
    EXPECT_FALSE(LoadText(model, text)) << c.what;
  }
  EXPECT_TRUE(Boxes().boxes.empty());  // these failures have no box
}

// An array holding fewer values than its tag's count (a file cut inside it, or a wrong count)
// fails the load with its reason; as many or more load as before, and arrays without a count are
// taken as they are.
TEST_F(ColladaLoad, ArraysShorterThanTheirCountFail) {
  // Two keys of one matrix each, so a bone's output array holds 2 * 16 = 32 numbers. A declared
  // count of 48 below is one matrix too many.
  const std::string keys = model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 0, 0);
  Doc skinned;
  skinned.tail = model_test::SkeletonTail(keys, keys);
  const std::string base = skinned.Text();
  Doc quad;
  quad.positions = "0 0 0 1 0 0 1 1 0 0 1 0";
  quad.blocks = {Block({"VERTEX", "NORMAL"}, "0 0 1 0 2 0 3 0", "polylist")};
  const std::string polylist = quad.Text();
  struct Case {
    const char* what;
    // A reference, not a copy: base and polylist have to outlive the table.
    const std::string& text;
    const char* from;
    const char* to;
    const char* reason;  // null: loads
  };
  // Each row rewrites one tag and leaves the data alone. Some declared totals are derived: two
  // triangles need 2 * 3 = 6 corners, a vcount of 4 3 needs 7, and vertex counts of 1 2 2 need 5
  // pairs where the data has 1 + 2 + 1 = 4.
  const Case cases[] = {
      {"positions short", base, "<float_array id=\"G-positions-array\">", "<float_array id=\"G-positions-array\" count=\"12\">",
       "the position array holds 9 of the 12"},
      {"positions as counted", base, "<float_array id=\"G-positions-array\">",
       "<float_array id=\"G-positions-array\" count=\"9\">", nullptr},
      {"positions past their count", base, "<float_array id=\"G-positions-array\">",
       "<float_array id=\"G-positions-array\" count=\"6\">", nullptr},
      {"a count that is no number", base, "<float_array id=\"G-positions-array\">",
       "<float_array id=\"G-positions-array\" count=\"many\">", nullptr},
      {"normals short", base, "<float_array id=\"G-normals-array\">", "<float_array id=\"G-normals-array\" count=\"6\">",
       "the normal array holds 3 of the 6"},
      {"texture coordinates short", base, "<float_array id=\"G-map-array\">",
       "<float_array id=\"G-map-array\" count=\"8\">", "the texture-coordinate array holds 6 of the 8"},
      {"triangles short", base, "<triangles material=\"m\" count=\"1\">", "<triangles material=\"m\" count=\"2\">",
       "an index block holds 3 of the 6 corners its count declares"},
      {"polygons short of their vcount", polylist, "<vcount>4</vcount>", "<vcount>4 3</vcount>",
       "an index block holds 4 of the 7 corners its <vcount> declares"},
      {"a vcount short of its polygons", polylist, "<polylist material=\"m\" count=\"1\">",
       "<polylist material=\"m\" count=\"2\">", "a <vcount> holds 1 of the 2 polygons"},
      {"joint names short", base, "<Name_array id=\"C-joints-array\">", "<Name_array id=\"C-joints-array\" count=\"3\">",
       "the joint name array holds 2 of the 3"},
      {"inverse bind matrices short", base, "<float_array id=\"C-bind_poses-array\">",
       "<float_array id=\"C-bind_poses-array\" count=\"48\">", "the inverse bind matrix array holds 32 of the 48"},
      {"weights short", base, "<float_array id=\"C-weights-array\">", "<float_array id=\"C-weights-array\" count=\"5\">",
       "the weight array holds 4 of the 5"},
      {"vcount short of its vertices", base, "<vertex_weights count=\"3\">", "<vertex_weights count=\"4\">",
       "the <vcount> holds 3 of the 4 vertices"},
      {"pairs short of their vcount", base, "<vcount>1 2 1</vcount>", "<vcount>1 2 2</vcount>",
       "the <v> holds 4 of the 5 joint and weight pairs"},
      {"key times short", base, "<float_array id=\"i\">", "<float_array id=\"i\" count=\"3\">",
       "every array as long as its count"},
      {"key matrices short", base, "<float_array id=\"o\">", "<float_array id=\"o\" count=\"48\">",
       "every array as long as its count"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const std::size_t at = text.find(c.from);
    // Stops if the tag is no longer in the text. Without this, replace would be called with npos
    // and throw instead of naming the case.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.from), c.to);
    Collada model;
    testing::internal::CaptureStdout();
    const bool loaded = LoadText(model, text);
    // The capture ends before any expectation is checked, so that a failure message is not
    // swallowed by it. It also has to end before the next round, since only one stdout capture can
    // be open at a time.
    const std::string printed = testing::internal::GetCapturedStdout();
    if (c.reason == nullptr) {
      EXPECT_TRUE(loaded) << c.what << ": " << printed;
    } else {
      EXPECT_FALSE(loaded) << c.what;
      // The prefix and the reason are looked for separately, so a rejection for some other cause
      // does not pass as the expected one.
      EXPECT_NE(printed.find("Collada::Load: "), std::string::npos) << c.what << ": " << printed;
      EXPECT_NE(printed.find(c.reason), std::string::npos) << c.what << ": " << printed;
    }
  }
}

TEST_F(ColladaLoad, MissingFileAndMissingTextureAreReported) {
  Collada missing;
  EXPECT_FALSE(missing.Load(GamePath("model\\none.dae")));
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "Collada::Load");

  Doc doc;
  doc.images = "  <library_images>\n    <image id=\"t\" name=\"t\">\n      <init_from>gone.png</init_from>\n    </image>\n"
               "  </library_images>\n";
  doc.effects = {Effect("A-effect", "<texture texture=\"t-sampler\" texcoord=\"UVMap\"/>")};
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text()));  // loading reads no texture
  EXPECT_EQ(model.Materials()[0]->TextureFile(), "gone.png");
  // Still the one box from the missing file: loading a document that names an absent texture adds
  // none. The second box appears only after Upload.
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  platform::NullGraphicsDevice device(64, 64);
  CDeviceTextureLoader loader(device);
  CModelTextures textures;
  textures.Upload(model, GamePath("model\\m.dae"), loader);  // the model stays, untextured
  ASSERT_EQ(Boxes().boxes.size(), 2u);
  EXPECT_EQ(Boxes().boxes[1].caption, "CMaterial::LoadTexture");
  EXPECT_NE(Boxes().boxes[1].text.find("gone.png"), std::string::npos) << Boxes().boxes[1].text;
  // The failed texture leaves an empty slot, which callers see as null.
  EXPECT_EQ(textures.Get(0), nullptr);
}

TEST_F(ColladaLoad, TextureBesideTheModelWithMipmaps) {
  Doc doc;
  doc.images = "  <library_images>\n    <image id=\"t\" name=\"t\">\n      <init_from>skin.png</init_from>\n    </image>\n"
               "  </library_images>\n";
  doc.effects = {Effect("A-effect", "<texture texture=\"t-sampler\" texcoord=\"UVMap\"/>")};
  // Write returns the host path of the new file, and the image below is registered under that same
  // string. The two must match exactly for the null backend to find the picture.
  const std::string host = Write("model/chara/skin.png", "png");
  Image image;
  image.width = image.height = 1;
  // One pixel of four bytes, matching the width and height of 1.
  image.rgba = {255, 0, 0, 255};
  static_cast<platform::NullBackend*>(platform::Get().backend)->images[host] = image;
  Collada model;
  ASSERT_TRUE(LoadText(model, doc.Text(), "chara\\m.dae"));
  platform::NullGraphicsDevice device(64, 64);
  CDeviceTextureLoader loader(device);
  CModelTextures textures;
  // Upload gets the model's own path because the document names just skin.png; the folder,
  // model\chara, has to come from there.
  textures.Upload(model, GamePath("model\\chara\\m.dae"), loader);
  // The cast gives null both for an empty slot and for another texture type, so the assertion
  // below covers both before mipmaps is read.
  auto* texture = dynamic_cast<platform::NullTexture*>(textures.Get(0));
  ASSERT_NE(texture, nullptr);
  EXPECT_TRUE(texture->mipmaps);
  EXPECT_EQ(textures.Get(1), nullptr);  // past the materials
}

// A document cut at any byte loads or fails; it never crashes or reads past its arrays.
TEST_F(ColladaLoad, DocumentsCutAnywhere) {
  Doc doc;
  // The skeleton and its moving keys come after the geometry, so the longer cuts fall inside
  // joints, weights and animation as well.
  doc.tail = model_test::SkeletonTail(model_test::Translation(0, 0, 0) + " " + model_test::Translation(1, 0, 0),
                                      model_test::Translation(0, 0, 0) + " " + model_test::Translation(0, 1, 0));
  const std::string text = doc.Text();
  {
    Collada whole;
    ASSERT_TRUE(LoadText(whole, text));
    // Shows that the uncut text really yields bones; otherwise the loop would not exercise the
    // skinning data.
    ASSERT_NE(whole.GetBoneMgr(), nullptr);
  }
  // Tries prefixes of 0, 7, 14 and so on bytes, each with a new model so that nothing carries over
  // from the last cut.
  for (std::size_t cut = 0; cut < text.size(); cut += 7) {
    Collada model;
    // Either result is accepted. A prefix that loads is also posed at time 12, so the arrays it
    // was accepted with are put to use.
    if (LoadText(model, text.substr(0, cut))) model.UpdateSkin(12.0f);
  }
  SUCCEED();
}
