/*
 * Builds small COLLADA texts out of string pieces and loads them as a game model would be loaded.
 * Effect, ColorEffect and Block make the parts that a Doc holds as fields; a test changes the
 * fields it cares about, and Text joins them into one document. SkeletonTail gives a skin, its
 * animations and its scene for the tail field, with key matrices that Translation can write.
 * ModelTest then saves the text under the data root and hands its game path to Collada::Load.
 */
#pragma once
// Small COLLADA documents in the exporter's layout, and a data root to load them from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/data_test_util.h"
#include "model/collada.h"

namespace model_test {

// The diffuse element comes in as a whole line, so a test can put something other than a plain
// colour there; the emission stays black.
inline std::string Effect(const std::string& id, const std::string& diffuseLine) {
  return "    <effect id=\"" + id + "\">\n      <profile_COMMON>\n        <technique sid=\"common\">\n          <lambert>\n"
         "            <emission>\n              <color sid=\"emission\">0 0 0 1</color>\n            </emission>\n"
         "            <diffuse>\n              " + diffuseLine + "\n            </diffuse>\n"
         "          </lambert>\n        </technique>\n      </profile_COMMON>\n    </effect>\n";
}

// The colour is four numbers separated by spaces, such as "0.5 0.25 0.125 1".
inline std::string ColorEffect(const std::string& id, const std::string& rgba) {
  return Effect(id, "<color sid=\"diffuse\">" + rgba + "</color>");
}

// Offsets are numbered in the order of the semantics, so p must hold one index per semantic for
// every corner. With VERTEX, NORMAL, TEXCOORD, the text "0 0 0 1 0 1 2 0 2" is three corners:
// positions 0, 1, 2, normal 0 each time, and UVs 0, 1, 2. The material, the count and the source
// names are the same for every block.
inline std::string Block(const std::vector<std::string>& semantics, const std::string& p,
                         const std::string& tag = "triangles") {
  std::string s = "        <" + tag + " material=\"m\" count=\"1\">\n";
  int offset = 0;
  for (const std::string& semantic : semantics) {
    s += "          <input semantic=\"" + semantic + "\" source=\"#s\" offset=\"" + std::to_string(offset++) + "\"/>\n";
  }
  // A polylist is one polygon of four corners, so its p needs four groups of indices.
  if (tag == "polylist") s += "          <vcount>4</vcount>\n";
  s += "          <p>" + p + "</p>\n        </" + tag + ">\n";
  return s;
}

// The defaults describe one complete triangle, so a test need only set what it is about. Fields
// that refer to each other must be changed together, since Text does not check them.
struct Doc {
  std::string images;  // whole library, or empty for none
  std::vector<std::string> effects{ColorEffect("A-effect", "0.5 0.25 0.125 1")};
  // Whole opening tags, so that a test can vary their attributes; Text adds the body and the
  // closing tag.
  std::vector<std::string> materialLines{"<material id=\"A-material\" name=\"A\">"};
  std::string positions = "0 0 0 1 0 0 0 1 0";
  // A single normal along +Z, shared by the three corners through index 0.
  std::string normals = "0 0 1";
  // When false, Text leaves out the UV source but not the TEXCOORD input of the blocks, which a
  // test has to replace itself.
  bool uvs = true;
  std::string uvValues = "0 0 1 0 0 1";
  std::vector<std::string> blocks{Block({"VERTEX", "NORMAL", "TEXCOORD"}, "0 0 0 1 0 1 2 0 2")};
  std::string tail;  // controllers, animations, visual scenes

  std::string Text() const {
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA>\n";
    s += images;
    s += "  <library_effects>\n";
    for (const auto& e : effects) s += e;
    s += "  </library_effects>\n  <library_materials>\n";
    // Every material gets the same url, whatever effects are listed, so the url does not tell
    // which effect belongs to it.
    for (const auto& m : materialLines) s += "    " + m + "\n      <instance_effect url=\"#x\"/>\n    </material>\n";
    s += "  </library_materials>\n  <library_geometries>\n    <geometry id=\"G\" name=\"G\">\n      <mesh>\n";
    s += "        <source id=\"G-positions\">\n          <float_array id=\"G-positions-array\">" + positions +
         "</float_array>\n        </source>\n";
    s += "        <source id=\"G-normals\">\n          <float_array id=\"G-normals-array\">" + normals +
         "</float_array>\n        </source>\n";
    if (uvs) {
      s += "        <source id=\"G-map\">\n          <float_array id=\"G-map-array\">" + uvValues +
           "</float_array>\n        </source>\n";
    }
    s += "        <vertices id=\"G-vertices\">\n          <input semantic=\"POSITION\" source=\"#G-positions\"/>\n"
         "        </vertices>\n";
    for (const auto& b : blocks) s += b;
    s += "      </mesh>\n    </geometry>\n  </library_geometries>\n";
    s += tail;
    s += "</COLLADA>\n";
    return s;
  }
};

// A two-bone skeleton (Root with child Child under the armature node), two keys per bone, and a
// controller giving vertex 0 to Root, vertex 1 half to each, vertex 2 to Child.
inline std::string SkeletonTail(const std::string& rootKeys, const std::string& childKeys,
                                const std::string& vcount = "1 2 1", const std::string& v = "0 0 0 1 1 2 1 3") {
  // Each pair in v is a joint and an index into the weights 1, 0.5, 0.5, 1, and vcount says how
  // many pairs a vertex takes. With "1 2 1", vertex 1 takes the pairs "0 1" and "1 2": half Root,
  // half Child. The keys stand at times 0 and 1, so rootKeys and childKeys each need two matrices,
  // 32 floats.
  return "  <library_controllers>\n    <controller id=\"C\">\n      <skin source=\"#G\">\n"
         "        <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n"
         "        <source id=\"C-joints\">\n          <Name_array id=\"C-joints-array\">Root Child</Name_array>\n        </source>\n"
         "        <source id=\"C-bind_poses\">\n          <float_array id=\"C-bind_poses-array\">"
         "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</float_array>\n        </source>\n"
         "        <source id=\"C-weights\">\n          <float_array id=\"C-weights-array\">1 0.5 0.5 1</float_array>\n        </source>\n"
         "        <vertex_weights count=\"3\">\n          <vcount>" + vcount + "</vcount>\n          <v>" + v + "</v>\n"
         "        </vertex_weights>\n      </skin>\n    </controller>\n  </library_controllers>\n"
         "  <library_animations>\n    <animation id=\"all\">\n"
         "      <animation id=\"A-Root\">\n        <source id=\"A-Root-input\">\n          <float_array id=\"i\">0 1</float_array>\n        </source>\n"
         "        <source id=\"A-Root-output\">\n          <float_array id=\"o\">" + rootKeys + "</float_array>\n        </source>\n"
         "        <source id=\"A-Root-interpolation\">\n          <Name_array id=\"n\">LINEAR LINEAR</Name_array>\n        </source>\n"
         "      </animation>\n"
         "      <animation id=\"A-Child\">\n        <source id=\"A-Child-input\">\n          <float_array id=\"i\">0 1</float_array>\n        </source>\n"
         "        <source id=\"A-Child-output\">\n          <float_array id=\"o\">" + childKeys + "</float_array>\n        </source>\n"
         "      </animation>\n    </animation>\n  </library_animations>\n"
         "  <library_visual_scenes>\n    <visual_scene id=\"Scene\">\n"
         "      <node id=\"Armature\" name=\"Armature\" type=\"NODE\">\n        <matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
         "        <node id=\"Armature_Root\" name=\"Root\" sid=\"Root\" type=\"JOINT\">\n          <matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
         "          <node id=\"Armature_Child\" name=\"Child\" sid=\"Child\" type=\"JOINT\">\n            <matrix sid=\"transform\">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n"
         "          </node>\n        </node>\n      </node>\n    </visual_scene>\n  </library_visual_scenes>\n";
}

// 16 floats of a COLLADA translation matrix (column vectors, file axes).
inline std::string Translation(float x, float y, float z) {
  // With %g a float takes at most 12 characters, so the buffer has room to spare, but values are
  // rounded to six significant digits. The offsets end the first three rows: 1, 2, 3 gives "1 0 0
  // 1 0 1 0 2 0 0 1 3 0 0 0 1".
  char b[160];
  std::snprintf(b, sizeof b, "1 0 0 %g 0 1 0 %g 0 0 1 %g 0 0 0 1", static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z));
  return b;
}

class ModelTest : public DataRootTest {
 protected:
  // Writes the document as model\name and loads it.
  bool LoadText(Collada& model, const std::string& text, const std::string& name = "m.dae") {
    std::string relative = name;
    // The file is written with forward slashes, while the load below keeps the backslashes of a
    // game path: sword\m.dae is written as model/sword/m.dae.
    for (char& c : relative) c = c == '\\' ? '/' : c;
    Write("model/" + relative, text);
    return model.Load(GamePath("model\\" + name));
  }
};

}  // namespace model_test
