// The effect file format: sections, pass states, parameter declarations and the errors that name
// the file and line.
#include <gtest/gtest.h>

#include <string>

#include "render/effect_file.h"

namespace {

// Four lines that make a complete pass: both stages, each with an empty main. The length matters,
// because the line numbers expected below count these lines whenever more text follows the body.
const char* const kPassBody = "#vertex\nvoid main() {}\n#fragment\nvoid main() {}\n";

std::string Minimal(const std::string& common = "uniform float g_x;\n", const std::string& passLine = "#pass 0") {
  return "#technique T\n#common\n" + common + passLine + "\n" + kPassBody;
}

// One malformed file and the error it must give. The text is a std::string because the NUL byte
// row needs its length kept; a plain C string would end at that byte.
struct BadCase {
  const char* name;
  std::string text;
  const char* message;  // expected "x.fx(LINE): ..." prefix and text
};

TEST(EffectFileParse, BadFilesFailWithTheFileLineAndReason) {
  const BadCase cases[] = {
      {"no technique", std::string("#common\nuniform float a;\n#pass 0\n") + kPassBody,
       "x.fx(1): no #technique line before this"},
      {"empty file", "", "x.fx(1): no #technique line"},
      {"technique only", "#technique T\n", "x.fx(1): technique T has no #pass"},
      {"technique without name", std::string("#technique\n#pass 0\n") + kPassBody, "x.fx(1): #technique takes one name"},
      {"second technique", std::string("#technique A\n#technique B\n"), "x.fx(2): second #technique"},
      {"text before technique", std::string("float x;\n#technique T\n#pass 0\n") + kPassBody,
       "x.fx(1): text before #technique"},
      {"text between sections", std::string("#technique T\n#pass 0\nfloat stray;\n") + kPassBody,
       "x.fx(3): text outside a section"},
      {"pass without vertex", "#technique T\n#pass 0\n#fragment\nvoid main() {}\n",
       "x.fx(2): pass 0 has no #vertex section"},
      {"earlier pass without vertex",
       std::string("#technique T\n#pass 0\n#fragment\nvoid main() {}\n#pass 1\n") + kPassBody,
       "x.fx(2): pass 0 has no #vertex section"},
      {"pass without fragment", "#technique T\n#pass 0\n#vertex\nvoid main() {}\n",
       "x.fx(2): pass 0 has no #fragment section"},
      {"second vertex section", "#technique T\n#pass 0\n#vertex\n#vertex\n", "x.fx(4): second #vertex section in pass 0"},
      {"vertex outside pass", "#technique T\n#vertex\n", "x.fx(2): #vertex outside a #pass"},
      {"duplicate pass", Minimal() + "#pass 0\n" + kPassBody, "x.fx(9): duplicate pass 0"},
      {"pass out of order", Minimal() + "#pass 2\n" + kPassBody, "x.fx(9): pass 2 out of order: pass 1 comes first"},
      {"pass without number", Minimal("", "#pass"), "x.fx(3): #pass needs its number"},
      {"pass with a word for number", Minimal("", "#pass one"), "x.fx(3): #pass needs its number"},
      {"unknown state", Minimal("", "#pass 0 wire=on"), "x.fx(3): unknown pass state 'wire=on'"},
      {"state without value", Minimal("", "#pass 0 blend"), "x.fx(3): pass state 'blend' is not of the form name=value"},
      {"bad blend value", Minimal("", "#pass 0 blend=maybe"), "x.fx(3): pass state 'blend=maybe': blend is off, alpha or add"},
      {"bad switch value", Minimal("", "#pass 0 zwrite=1"), "x.fx(3): pass state 'zwrite=1': zwrite is on or off"},
      {"state named twice", Minimal("", "#pass 0 cull=none cull=cw"), "x.fx(3): pass state 'cull' named twice"},
      {"common after pass", std::string("#technique T\n#pass 0\n") + kPassBody + "#common\n",
       "x.fx(7): #common must come before the first #pass"},
      {"second common", "#technique T\n#common\n#common\n", "x.fx(3): second #common section"},
      {"unsupported type", Minimal("uniform float a;\nuniform vec3 g_dir;\n"),
       "x.fx(4): parameter type 'vec3' is not supported"},
      {"duplicate parameter", Minimal("uniform float a;\n\nuniform vec4 a;\n"),
       "x.fx(5): parameter 'a' declared twice (first at line 3)"},
      {"array size not a number", Minimal("uniform float a[N];\n"), "x.fx(3): array size of 'a' must be a number"},
      {"array size zero", Minimal("uniform float a[0];\n"), "x.fx(3): array size of 'a' must be a number"},
      {"array too large", Minimal("uniform vec4 a[100000];\n"), "x.fx(3): array size of 'a' must be a number"},
      {"unterminated declaration", Minimal("uniform float a\n"), "x.fx(3): declaration of 'a' does not end with ';'"},
      {"uniform block", Minimal("uniform Block { float a; };\n"), "x.fx(3): uniform blocks are not supported"},
      {"uniform in a stage",
       "#technique T\n#pass 0\n#vertex\nvoid main() {}\n#fragment\nuniform float g_own;\nvoid main() {}\n",
       "x.fx(6): uniform in the fragment section of pass 0: declare parameters in #common"},
      {"NUL byte", std::string("#technique T\n#common\nfloat a;") + '\0' + "\n", "x.fx(3): NUL byte in the file"},
  };
  for (const BadCase& c : cases) {
    // Fresh objects for each row, so an error left by the previous row cannot satisfy this one.
    EffectSource source;
    std::string error;
    // EXPECT rather than ASSERT, so one failing row does not hide the results of the rows after
    // it.
    EXPECT_FALSE(ParseEffectFile(c.text, "x.fx", source, error)) << c.name;
    // Only the start of the error is compared, which lets the parser add detail after the expected
    // text. An error shorter than the expected message makes substr return all of it, and the
    // comparison then fails normally.
    EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.name << ": " << error;
  }
}

TEST(EffectFileParse, DeclarationsGiveTheParametersWithTypesAndArraySizes) {
  const std::string common =
      "uniform mat4 g_m;\n"
      "uniform highp vec4 g_v = vec4(1.0, -1.0, 1.0, 0.0), g_w;\n"
      "uniform float g_f[4] = float[4](1.0, 2.0, 3.0, 4.0);\n"
      "uniform int g_i; uniform bool g_b = true;\n"
      "uniform sampler2D g_tex;\n"
      "/* uniform float g_commented; */\n"
      "// uniform float g_alsoCommented;\n"
      "#define NOT_A_UNIFORM uniform float g_macro;\n"
      "float Helper(float x) { return x * 2.0; }\n";
  EffectSource source;
  std::string error;
  ASSERT_TRUE(ParseEffectFile(Minimal(common), "x.fx", source, error)) << error;
  // An arraySize of 0 means the parameter was declared without brackets, which differs from an
  // array of one element.
  struct Expected {
    const char* name;
    EffectParamType type;
    int arraySize;
    int line;
  };
  const Expected expected[] = {{"g_m", EffectParamType::Mat4, 0, 3},  {"g_v", EffectParamType::Vec4, 0, 4},
                               {"g_w", EffectParamType::Vec4, 0, 4},  {"g_f", EffectParamType::Float, 4, 5},
                               {"g_i", EffectParamType::Int, 0, 6},   {"g_b", EffectParamType::Bool, 0, 6},
                               {"g_tex", EffectParamType::Sampler2D, 0, 7}};
  // Fatal on a mismatch, because the loop below indexes both lists by the same position.
  // Parameters are expected in the order of their declarations.
  ASSERT_EQ(source.uniforms.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(source.uniforms[i].name, expected[i].name);
    EXPECT_EQ(source.uniforms[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(source.uniforms[i].arraySize, expected[i].arraySize) << expected[i].name;
    EXPECT_EQ(source.uniforms[i].line, expected[i].line) << expected[i].name;
  }
}

TEST(EffectFileParse, PassStatesBecomeRenderStatesAndUnnamedStatesAreLeftAlone) {
  // Pass 1 spells its blend state with capitals to show that case is ignored in both the name and
  // the value.
  const std::string text = std::string("#technique T\n#pass 0\n") + kPassBody +
                           "#pass 1 Blend=Alpha zwrite=off cull=none ztest=on\n" + kPassBody +
                           "#pass 2 blend=add cull=cw\n" + kPassBody + "#pass 3 blend=off cull=ccw\n" + kPassBody;
  EffectSource source;
  std::string error;
  ASSERT_TRUE(ParseEffectFile(text, "x.fx", source, error)) << error;
  ASSERT_EQ(source.passes.size(), 4u);
  using States = std::vector<std::pair<RenderState, std::uint32_t>>;
  // A pass line without states gives an empty list, not a list of defaults.
  EXPECT_EQ(source.passes[0].states, States{});
  // The vectors are compared element by element, so order counts: states follow the order on the
  // pass line. The single blend=alpha expands to three entries, the enable switch and both
  // factors, which is why four named states give six entries.
  EXPECT_EQ(source.passes[1].states, (States{{RenderState::AlphaBlendEnable, 1},
                                             {RenderState::SrcBlend, d3d::BlendSrcAlpha},
                                             {RenderState::DestBlend, d3d::BlendInvSrcAlpha},
                                             {RenderState::ZWriteEnable, 0},
                                             {RenderState::CullMode, d3d::CullNone},
                                             {RenderState::ZEnable, 1}}));
  // Additive blending still weights the source by its alpha; compared with blend=alpha, only the
  // destination factor changes.
  EXPECT_EQ(source.passes[2].states, (States{{RenderState::AlphaBlendEnable, 1},
                                             {RenderState::SrcBlend, d3d::BlendSrcAlpha},
                                             {RenderState::DestBlend, d3d::BlendOne},
                                             {RenderState::CullMode, d3d::CullCW}}));
  // Turning blending off gives just the switch. The factors are not listed, so applying this pass
  // leaves them as they were.
  EXPECT_EQ(source.passes[3].states,
            (States{{RenderState::AlphaBlendEnable, 0}, {RenderState::CullMode, d3d::CullCCW}}));
}

// The stage texts are compared whole, so an extra or lost newline fails here just as a wrong line
// number does.
TEST(EffectFileParse, StageSourcesCarryLineDirectivesOfTheFile) {
  // CR LF lines, a Shift-JIS comment (光源 = 8C F5 8C B9) and a marker inside a block comment.
  const std::string text =
      "// header\r\n"
      "#technique T\r\n"
      "#common\r\n"
      "uniform float g_x; // \x8C\xF5\x8C\xB9\r\n"
      "/*\r\n"
      "#pass 7\r\n"
      "*/\r\n"
      "#pass 0\r\n"
      "#vertex\r\n"
      "void main() { gl_Position = vec4(g_x); }\r\n"
      "#fragment\r\n"
      "out vec4 c;\r\n"
      "void main() { c = vec4(1.0); }\r\n";
  EffectSource source;
  std::string error;
  ASSERT_TRUE(ParseEffectFile(text, "x.fx", source, error)) << error;
  // Must hold before passes[0] is used. It also shows that the marker inside the block comment did
  // not open a pass.
  ASSERT_EQ(source.passes.size(), 1u);
  const std::string common = "#line 4\nuniform float g_x; //     \n/*\n#pass 7\n*/\n";
  EXPECT_EQ(source.VertexSource(source.passes[0]), common + "#line 10\nvoid main() { gl_Position = vec4(g_x); }\n");
  EXPECT_EQ(source.FragmentSource(source.passes[0]), common + "#line 12\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
}

}  // namespace
