/*
 * Turns the text of an effect file into a technique name, a list of uniforms and, for each pass,
 * render states and two shader sources. The text is first split into lines with comments blanked.
 * ParseEffectFile then walks those lines as a state machine in which marker lines switch the
 * section and other lines are collected into the open one. Uniform declarations are read in a
 * second walk, once the structure has been accepted. The first error ends the parse with one
 * message, and the output may then be partly filled. VertexSource and FragmentSource later join
 * the common text to a stage's own text.
 */
#include "render/effect_file.h"

#include <cctype>
#include <cstddef>

// Values per array element. The default covers float, int, bool and also sampler2D, so a mat4
// array of 3 elements takes 3 * 16 = 48 values and an int array of 3 takes 3.
int EffectParamComponents(EffectParamType type) {
  switch (type) {
    case EffectParamType::Vec4: return 4;
    case EffectParamType::Mat4: return 16;
    default: return 1;
  }
}

// False for samplers as well as for int and bool, so a false result does not by itself mean an
// integer parameter.
bool EffectParamIsFloat(EffectParamType type) {
  return type == EffectParamType::Float || type == EffectParamType::Vec4 || type == EffectParamType::Mat4;
}

const char* EffectParamTypeName(EffectParamType type) {
  switch (type) {
    case EffectParamType::Float: return "float";
    case EffectParamType::Vec4: return "vec4";
    case EffectParamType::Mat4: return "mat4";
    case EffectParamType::Int: return "int";
    case EffectParamType::Bool: return "bool";
    case EffectParamType::Sampler2D: return "sampler2D";
  }
  // Reached only by a value outside the listed enumerators; the switch has no default.
  return "?";
}

namespace {

// One line of the file in two forms: as passed to the compiler (bytes above 0x7F inside
// comments blanked, since a Shift-JIS comment is legal in a Windows effect file but not GLSL's
// character set), and as code only (every comment blanked).
struct Line {
  // Both forms keep the length of the source line, because blanking replaces bytes one for one. A
  // position in one is the same position in the other.
  std::string text;
  std::string code;
  int number = 0;
};

// Fills lines with one entry per source line, numbered from 1. The numbers feed both the error
// messages and the #line directives, so no line may be skipped or merged here.
void SplitLines(std::string_view file, std::vector<Line>& lines) {
  // A UTF-8 byte order mark would otherwise count as code on the first line and be rejected as
  // text before #technique.
  if (file.size() >= 3 && file.substr(0, 3) == "\xEF\xBB\xBF") file.remove_prefix(3);
  // Declared outside the line loop because a block comment can run over several lines.
  bool inBlock = false;
  std::size_t start = 0;
  int number = 1;
  // The newline that ends the last line opens no line of its own.
  while (start < file.size()) {
    std::size_t end = file.find('\n', start);
    if (end == std::string_view::npos) end = file.size();
    std::string_view raw = file.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    line.number = number;
    line.text.assign(raw);
    line.code.assign(raw);
    auto blank = [&line](std::size_t i) {
      line.code[i] = ' ';
      if (static_cast<unsigned char>(line.text[i]) > 0x7F) line.text[i] = ' ';
    };
    const std::size_t n = raw.size();
    std::size_t i = 0;
    while (i < n) {
      if (inBlock) {
        // Scanning byte by byte works for Shift-JIS comments too: the second byte of a two-byte
        // character is 0x40 or higher, so it cannot look like '*' (0x2A) or '/' (0x2F).
        if (raw[i] == '*' && i + 1 < n && raw[i + 1] == '/') {
          blank(i);
          blank(i + 1);
          i += 2;
          inBlock = false;
          continue;
        }
        blank(i++);
        continue;
      }
      if (raw[i] == '/' && i + 1 < n && raw[i + 1] == '/') {
        while (i < n) blank(i++);
        break;
      }
      if (raw[i] == '/' && i + 1 < n && raw[i + 1] == '*') {
        blank(i);
        blank(i + 1);
        i += 2;
        inBlock = true;
        continue;
      }
      ++i;
    }
    lines.push_back(std::move(line));
    // For a last line without a newline, end is the file size and start passes it, which ends the
    // loop.
    start = end + 1;
    ++number;
  }
}

bool IsBlank(std::string_view s) {
  for (char c : s) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) words.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads an unsigned decimal number from 0 to limit; signs, spaces and names are refused. At most
// nine digits are accepted, so the largest value built is 999999999, which fits a 32-bit int and
// cannot overflow before the limit is checked. out is written on success only.
bool ParseCount(std::string_view s, int limit, int& out) {
  if (s.empty() || s.size() > 9) return false;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > limit) return false;
  out = value;
  return true;
}

enum class Marker { None, Technique, Common, Pass, Vertex, Fragment };

// The marker a line holds, and the text after the marker word.
Marker ReadMarker(const Line& line, std::string_view& rest) {
  // Markers are looked for in the code form, so one inside a comment is ignored and one followed
  // by a comment still takes no arguments. rest points into line.code and is valid only as long as
  // that line.
  std::string_view code = line.code;
  std::size_t i = 0;
  while (i < code.size() && (code[i] == ' ' || code[i] == '\t')) ++i;
  if (i >= code.size() || code[i] != '#') return Marker::None;
  std::size_t j = i + 1;
  while (j < code.size() && std::isalpha(static_cast<unsigned char>(code[j]))) ++j;
  const std::string_view word = code.substr(i + 1, j - i - 1);
  // The word must end at a space or at the end of the line: "#pass 0" is a marker, but "#pass0"
  // stops at the digit and is not.
  if (j < code.size() && !std::isspace(static_cast<unsigned char>(code[j]))) return Marker::None;
  rest = code.substr(j);
  if (word == "technique") return Marker::Technique;
  if (word == "common") return Marker::Common;
  if (word == "pass") return Marker::Pass;
  if (word == "vertex") return Marker::Vertex;
  if (word == "fragment") return Marker::Fragment;
  // Other directives, such as #define or #if, are ordinary lines of the section they stand in and
  // go to the compiler with it.
  return Marker::None;
}

// The render states one "name=value" word of a pass line stands for.
bool ParseState(const std::string& word, std::vector<std::pair<RenderState, std::uint32_t>>& states,
                std::string& key, std::string& message) {
  const std::size_t eq = word.find('=');
  // Words are split at white space before they get here, so "cull = none" arrives as three words
  // and the first one already fails. Name and value must both be present around the '='.
  if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) {
    message = "pass state '" + word + "' is not of the form name=value";
    return false;
  }
  // Names and values are matched without regard to case. The lowered key is handed back so that
  // the caller can find repeated names; messages quote the word as it was written.
  key = Lower(word.substr(0, eq));
  const std::string value = Lower(word.substr(eq + 1));
  auto onOff = [&](RenderState state) {
    if (value == "on" || value == "off") {
      states.emplace_back(state, value == "on" ? 1u : 0u);
      return true;
    }
    message = "pass state '" + word + "': " + key + " is on or off";
    return false;
  };
  if (key == "blend") {
    if (value == "off") {
      states.emplace_back(RenderState::AlphaBlendEnable, 0u);
    } else if (value == "alpha" || value == "add") {
      // One word can give several states. "blend=add" appends three: blending on, source factor
      // source alpha, destination factor one. "blend=off" appends just the enable state and leaves
      // the factors alone.
      states.emplace_back(RenderState::AlphaBlendEnable, 1u);
      states.emplace_back(RenderState::SrcBlend, d3d::BlendSrcAlpha);
      states.emplace_back(RenderState::DestBlend, value == "alpha" ? d3d::BlendInvSrcAlpha : d3d::BlendOne);
    } else {
      message = "pass state '" + word + "': blend is off, alpha or add";
      return false;
    }
    return true;
  }
  if (key == "ztest") return onOff(RenderState::ZEnable);
  if (key == "zwrite") return onOff(RenderState::ZWriteEnable);
  if (key == "cull") {
    if (value == "none") {
      states.emplace_back(RenderState::CullMode, d3d::CullNone);
    } else if (value == "cw") {
      states.emplace_back(RenderState::CullMode, d3d::CullCW);
    } else if (value == "ccw") {
      states.emplace_back(RenderState::CullMode, d3d::CullCCW);
    } else {
      message = "pass state '" + word + "': cull is none, cw or ccw";
      return false;
    }
    return true;
  }
  message = "unknown pass state '" + word + "' (known: blend, ztest, zwrite, cull)";
  return false;
}

struct Token {
  std::string text;
  int line = 0;
};

// Identifiers, numbers and single punctuation characters of code lines; preprocessor lines are
// left out.
std::vector<Token> Tokenize(const std::vector<const Line*>& lines) {
  std::vector<Token> tokens;
  for (const Line* line : lines) {
    const std::string& code = line->code;
    std::size_t i = 0;
    while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
    // Conditionals are not evaluated. The lines between #if and #else are read as well as those
    // after #else, so a uniform declared in both branches counts as declared twice.
    if (i < code.size() && code[i] == '#') continue;
    while (i < code.size()) {
      const unsigned char c = static_cast<unsigned char>(code[i]);
      if (std::isspace(c)) {
        ++i;
        continue;
      }
      std::size_t j = i + 1;
      // A dot joins a token only if the token began with a digit: "1.5" is one token, while "a.b"
      // gives "a", "." and "b". Exponents with a sign split, as "1e-3" gives "1e", "-" and "3",
      // which does no harm because initialisers are skipped, not evaluated.
      if (std::isalnum(c) || c == '_') {
        while (j < code.size() && (std::isalnum(static_cast<unsigned char>(code[j])) || code[j] == '_' ||
                                   (std::isdigit(c) && code[j] == '.'))) {
          ++j;
        }
      }
      tokens.push_back({code.substr(i, j - i), line->number});
      i = j;
    }
  }
  return tokens;
}

// Names are matched exactly, and mat4 and mat4x4 give the same type. type is left as it was when
// the name is unknown.
bool TypeByName(const std::string& name, EffectParamType& type) {
  static const std::pair<const char*, EffectParamType> kTypes[] = {
      {"float", EffectParamType::Float}, {"vec4", EffectParamType::Vec4},  {"mat4", EffectParamType::Mat4},
      {"mat4x4", EffectParamType::Mat4}, {"int", EffectParamType::Int},    {"bool", EffectParamType::Bool},
      {"sampler2D", EffectParamType::Sampler2D}};
  for (const auto& [text, value] : kTypes) {
    if (name == text) {
      type = value;
      return true;
    }
  }
  return false;
}

bool IsIdentifier(const std::string& s) {
  // The first character is enough, since Tokenize continues a token that starts with a letter or
  // underscore with letters, digits and underscores only.
  return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
}

// Reads uniform declarations and formats error messages for one file. It keeps references to the
// file name and the error string, so both must outlive it.
class Parser {
 public:
  Parser(const std::string& fileName, std::string& error) : fileName_(fileName), error_(error) {}

  // Writes "file(line): message" and returns false, so that callers can report and leave in one
  // return statement. The error string is touched only here, so a successful parse leaves its old
  // content.
  bool Fail(int line, const std::string& message) {
    error_ = fileName_ + "(" + std::to_string(line) + "): " + message;
    return false;
  }

  // The uniform declarations of the common section.
  bool ReadUniforms(const std::vector<const Line*>& lines, std::vector<EffectUniform>& out) {
    const std::vector<Token> tokens = Tokenize(lines);
    int braces = 0;
    std::size_t i = 0;
    while (i < tokens.size()) {
      const std::string& t = tokens[i].text;
      if (t == "{") ++braces;
      // A stray closing brace is not counted below zero; otherwise a later block would appear to
      // be at the outer level.
      if (t == "}" && braces > 0) --braces;
      if (t != "uniform") {
        ++i;
        continue;
      }
      if (braces > 0) return Fail(tokens[i].line, "'uniform' inside a block");
      // Moves i past the closing ';' itself, so the loop does not advance it in this case.
      if (!ReadDeclaration(tokens, i, out)) return false;
    }
    return true;
  }

  // Stages declare no parameters: a uniform there could never be set through the effect.
  bool CheckNoUniforms(const std::vector<const Line*>& lines, int pass, const char* stage) {
    for (const Token& token : Tokenize(lines)) {
      if (token.text == "uniform") {
        return Fail(token.line, std::string("uniform in the ") + stage + " section of pass " + std::to_string(pass) +
                                    ": declare parameters in #common");
      }
    }
    return true;
  }

 private:
  // Reads one statement, which may declare several parameters of one type, as in "uniform float a,
  // b[4];". On entry i is at "uniform"; on success it is just past the ';'. Parameters are
  // appended in the order they are declared.
  bool ReadDeclaration(const std::vector<Token>& tokens, std::size_t& i, std::vector<EffectUniform>& out) {
    const int line = tokens[i].line;
    ++i;
    // Reading past the last token gives an empty text, which equals no expected token. A
    // declaration cut off by the end of the section therefore ends in one of the errors below
    // without separate bounds checks.
    auto at = [&](std::size_t k) -> const std::string& {
      static const std::string kEnd;
      return k < tokens.size() ? tokens[k].text : kEnd;
    };
    auto lineAt = [&](std::size_t k) { return k < tokens.size() ? tokens[k].line : line; };
    // A precision qualifier is accepted and dropped from the description; the compiler still sees
    // it in the common text.
    if (at(i) == "lowp" || at(i) == "mediump" || at(i) == "highp") ++i;
    const std::string typeName = at(i);
    if (at(i + 1) == "{") return Fail(lineAt(i), "uniform blocks are not supported; declare each parameter");
    EffectParamType type;
    if (!TypeByName(typeName, type)) {
      return Fail(lineAt(i), "parameter type '" + typeName +
                                 "' is not supported (use float, vec4, mat4, int, bool or sampler2D)");
    }
    ++i;
    for (;;) {
      EffectUniform uniform;
      uniform.type = type;
      uniform.line = lineAt(i);
      // "uniform" passes as an identifier, so it is refused by name. This catches a new
      // declaration that starts where a name is due.
      if (!IsIdentifier(at(i)) || at(i) == "uniform") return Fail(lineAt(i), "expected a parameter name");
      uniform.name = at(i);
      ++i;
      if (at(i) == "[") {
        int size = 0;
        // The size must be a plain number because constants and macros are not resolved here.
        // ParseCount admits 0, hence the extra test for less than 1.
        if (!ParseCount(at(i + 1), kMaxEffectArraySize, size) || size < 1 || at(i + 2) != "]") {
          return Fail(lineAt(i), "array size of '" + uniform.name + "' must be a number from 1 to " +
                                     std::to_string(kMaxEffectArraySize));
        }
        uniform.arraySize = size;
        i += 3;
      }
      // Each parameter is appended before the next name is read, so this also finds a repeat
      // within the same statement.
      for (const EffectUniform& other : out) {
        if (other.name == uniform.name) {
          return Fail(uniform.line, "parameter '" + uniform.name + "' declared twice (first at line " +
                                        std::to_string(other.line) + ")");
        }
      }
      out.push_back(uniform);
      if (at(i) == "=") {
        // Skips the initialiser up to the ',' or ';' that ends it. In "a = vec4(1, 0, 0, 1), b"
        // the inner commas are met at depth 1 and passed over; the ')' brings the depth back to 0,
        // and the next comma ends the value, so b is read as a parameter.
        int depth = 0;
        ++i;
        while (i < tokens.size()) {
          const std::string& t = tokens[i].text;
          if (t == "(" || t == "[") ++depth;
          if ((t == ")" || t == "]") && depth > 0) --depth;
          if (depth == 0 && (t == "," || t == ";")) break;
          ++i;
        }
      }
      if (at(i) == ",") {
        ++i;
        continue;
      }
      if (at(i) == ";") {
        ++i;
        return true;
      }
      return Fail(lineAt(i), "declaration of '" + uniform.name + "' does not end with ';'");
    }
  }

  const std::string& fileName_;
  std::string& error_;
};

// The directive makes the compiler count lines as in the effect file, so its messages can be
// matched to the file although the source was put together from separate sections.
std::string WithLine(int line, const std::string& text) {
  return "#line " + std::to_string(line) + "\n" + text;
}

}  // namespace

// A commonLine of 0 means there is no #common section. A real one cannot be 0, since the value is
// the marker's line number plus one.
std::string EffectSource::VertexSource(const EffectPass& pass) const {
  return (commonLine > 0 ? WithLine(commonLine, common) : std::string()) + WithLine(pass.vertexLine, pass.vertex);
}

// Uses the same common text as the vertex stage, so both stages see identical uniform
// declarations.
std::string EffectSource::FragmentSource(const EffectPass& pass) const {
  return (commonLine > 0 ? WithLine(commonLine, common) : std::string()) +
         WithLine(pass.fragmentLine, pass.fragment);
}

bool ParseEffectFile(std::string_view text, const std::string& fileName, EffectSource& out, std::string& error) {
  out = EffectSource{};
  // The parser reports into the caller's error string, also for the structural errors found in the
  // loop below.
  Parser parser(fileName, error);
  std::vector<Line> lines;
  SplitLines(text, lines);

  enum class Section { Lead, Common, PassLead, Vertex, Fragment };
  Section section = Section::Lead;
  bool haveTechnique = false;
  bool haveCommon = false;
  int techniqueLine = 0;
  // These pointers stay valid because lines is filled before the walk and not changed afterwards.
  // vertexLines and fragmentLines run parallel to out.passes, one entry for each pass at the same
  // index.
  std::vector<const Line*> commonLines;
  std::vector<std::vector<const Line*>> vertexLines;
  std::vector<std::vector<const Line*>> fragmentLines;

  for (const Line& line : lines) {
    // A NUL would end the source early wherever it is handled as a C string, so the line is
    // refused before it is used.
    if (line.text.find('\0') != std::string::npos) return parser.Fail(line.number, "NUL byte in the file");
    std::string_view rest;
    const Marker marker = ReadMarker(line, rest);
    const std::vector<std::string> words = Words(rest);
    if (marker == Marker::None) {
      switch (section) {
        case Section::Lead:
        case Section::PassLead:
          if (!IsBlank(line.code)) {
            return parser.Fail(line.number, haveTechnique ? "text outside a section (put it under #common, #vertex or "
                                                            "#fragment)"
                                                          : "text before #technique");
          }
          break;
        case Section::Common:
          // One output line for each source line, blank and comment lines included; this is what
          // keeps the numbering set by #line right through the section.
          out.common += line.text + "\n";
          commonLines.push_back(&line);
          break;
        case Section::Vertex:
          out.passes.back().vertex += line.text + "\n";
          vertexLines.back().push_back(&line);
          break;
        case Section::Fragment:
          out.passes.back().fragment += line.text + "\n";
          fragmentLines.back().push_back(&line);
          break;
      }
      continue;
    }
    if (marker != Marker::Technique && !haveTechnique) return parser.Fail(line.number, "no #technique line before this");
    switch (marker) {
      case Marker::Technique:
        if (haveTechnique) {
          return parser.Fail(line.number,
                             "second #technique (a file holds one technique; the first is at line " +
                                 std::to_string(techniqueLine) + ")");
        }
        if (words.size() != 1) return parser.Fail(line.number, "#technique takes one name");
        out.technique = words[0];
        haveTechnique = true;
        techniqueLine = line.number;
        section = Section::Lead;
        break;
      case Marker::Common:
        if (!words.empty()) return parser.Fail(line.number, "#common takes nothing after it");
        if (haveCommon) return parser.Fail(line.number, "second #common section");
        if (!out.passes.empty()) return parser.Fail(line.number, "#common must come before the first #pass");
        haveCommon = true;
        out.commonLine = line.number + 1;
        section = Section::Common;
        break;
      case Marker::Pass: {
        // A pass is known to be complete only when the next one starts, so the check is made here
        // and repeated after the loop for the last pass. The error points to the line of the
        // incomplete pass.
        if (!out.passes.empty()) {
          const EffectPass& last = out.passes.back();
          if (last.vertexLine == 0) {
            return parser.Fail(last.line, "pass " + std::to_string(last.number) + " has no #vertex section");
          }
          if (last.fragmentLine == 0) {
            return parser.Fail(last.line, "pass " + std::to_string(last.number) + " has no #fragment section");
          }
        }
        EffectPass pass;
        pass.line = line.number;
        if (words.empty() || !ParseCount(words[0], kMaxEffectPasses, pass.number)) {
          return parser.Fail(line.number, "#pass needs its number (0 to " + std::to_string(kMaxEffectPasses) + ")");
        }
        // Numbers must run 0, 1, 2 without gaps, which makes a pass's number equal to its index.
        // After passes 0 and 1 the expected number is 2: "#pass 1" is a duplicate and "#pass 3" is
        // out of order.
        const int expected = static_cast<int>(out.passes.size());
        if (pass.number < expected) return parser.Fail(line.number, "duplicate pass " + std::to_string(pass.number));
        if (pass.number > expected) {
          return parser.Fail(line.number, "pass " + std::to_string(pass.number) + " out of order: pass " +
                                              std::to_string(expected) + " comes first");
        }
        std::vector<std::string> keys;
        for (std::size_t k = 1; k < words.size(); ++k) {
          std::string key;
          std::string message;
          if (!ParseState(words[k], pass.states, key, message)) return parser.Fail(line.number, message);
          // Names are compared, not states, because one name can give several states. Lowered keys
          // make "Cull=cw cull=none" a repeat too.
          for (const std::string& seen : keys) {
            if (seen == key) return parser.Fail(line.number, "pass state '" + key + "' named twice");
          }
          keys.push_back(key);
        }
        out.passes.push_back(std::move(pass));
        vertexLines.emplace_back();
        fragmentLines.emplace_back();
        section = Section::PassLead;
        break;
      }
      case Marker::Vertex:
      case Marker::Fragment: {
        const bool vertex = marker == Marker::Vertex;
        const char* name = vertex ? "#vertex" : "#fragment";
        if (!words.empty()) return parser.Fail(line.number, std::string(name) + " takes nothing after it");
        if (out.passes.empty()) return parser.Fail(line.number, std::string(name) + " outside a #pass");
        EffectPass& pass = out.passes.back();
        // The start line doubles as the mark that the section exists, so a fresh pass must hold 0
        // in both fields. The two stages may come in either order, and a section without lines
        // still counts as present.
        int& start = vertex ? pass.vertexLine : pass.fragmentLine;
        if (start != 0) {
          return parser.Fail(line.number, std::string("second ") + name + " section in pass " +
                                              std::to_string(pass.number));
        }
        start = line.number + 1;
        section = vertex ? Section::Vertex : Section::Fragment;
        break;
      }
      case Marker::None:
        break;
    }
  }

  const int lastLine = lines.empty() ? 1 : lines.back().number;
  if (!haveTechnique) return parser.Fail(lastLine, "no #technique line");
  if (out.passes.empty()) return parser.Fail(lastLine, "technique " + out.technique + " has no #pass");
  const EffectPass& last = out.passes.back();
  if (last.vertexLine == 0) return parser.Fail(last.line, "pass " + std::to_string(last.number) + " has no #vertex section");
  if (last.fragmentLine == 0) {
    return parser.Fail(last.line, "pass " + std::to_string(last.number) + " has no #fragment section");
  }

  // Runs after the structure check, so a missing section is reported before a bad declaration that
  // stands earlier in the file.
  if (!parser.ReadUniforms(commonLines, out.uniforms)) return false;
  for (std::size_t p = 0; p < out.passes.size(); ++p) {
    const int number = out.passes[p].number;
    if (!parser.CheckNoUniforms(vertexLines[p], number, "vertex")) return false;
    if (!parser.CheckNoUniforms(fragmentLines[p], number, "fragment")) return false;
  }
  return true;
}
