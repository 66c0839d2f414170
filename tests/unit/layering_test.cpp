// The layer order of the source folders. A folder includes only folders below it, lowest first:
//   core < platform < data < render, sound < model < collision < script < world < game < app
// (render and sound stand side by side and include neither each other). Only the backends under
// platform/sdl/ and platform/freetype/ include SDL, OpenGL, FreeType or fontconfig headers, and only
// they and the program's entry (app/main.cpp, which picks the backend) include those backends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "layering.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(MAHOROBA_SOURCE_DIR) / "src";

std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext == ".h" || ext == ".cpp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace

TEST(Layering, EveryIncludeOfTheTreeKeepsTheLayerOrder) {
  std::vector<std::string> problems;
  for (const fs::path& file : SourceFiles(kSourceRoot)) {
    std::ifstream in(file);
    const std::string relative = fs::relative(file, kSourceRoot).generic_string();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (auto problem = layering::CheckInclude(relative, line)) {
        problems.push_back("src/" + relative + ":" + std::to_string(number) + ": " + *problem);
      }
    }
  }
  EXPECT_TRUE(problems.empty()) << Joined(problems);
}

TEST(Layering, UpwardAndBackendIncludesAreNamed) {
  struct Case {
    const char* file;
    const char* line;
    bool allowed;
  };
  const Case cases[] = {
      {"game/screens.cpp", "#include \"world/posture.h\"", true},
      {"game/screens.cpp", "#include \"app/program.h\"", false},
      {"data/config.h", "#include \"render/math.h\"", false},
      {"core/math.cpp", "#include \"platform/platform.h\"", false},
      {"render/font.cpp", "#include \"sound/sound.h\"", false},
      {"sound/music.cpp", "#include \"render/sprite.h\"", false},
      {"model/frame.cpp", "#include \"collision/collider.h\"", false},
      {"model/frame.cpp", "  #  include \"collision/collider.h\"  // indented", false},
      {"model/frame.cpp", "// #include \"collision/collider.h\"", true},
      {"render/font.cpp", "#include <ft2build.h>", false},
      {"render/sprite.cpp", "#include <SDL2/SDL.h>", false},
      {"render/sprite.cpp", "#include <epoxy/gl.h>", false},
      {"platform/null/null_backend.cpp", "#include \"platform/sdl/sdl_backend.h\"", false},
      {"platform/sdl/sdl_window.cpp", "#include <SDL2/SDL.h>", true},
      {"platform/freetype/freetype_fonts.cpp", "#include <ft2build.h>", true},
      {"platform/sdl/sdl_window.cpp", "#include \"data/log.h\"", false},
      {"app/main.cpp", "#include \"platform/sdl/sdl_backend.h\"", true},
      {"app/program.cpp", "#include \"platform/sdl/sdl_backend.h\"", false},
      {"world/world.h", "#include \"script/script.h\"", true},
      {"script/script.h", "#include \"world/world.h\"", false},
  };
  for (const Case& c : cases) {
    const auto problem = layering::CheckInclude(c.file, c.line);
    EXPECT_EQ(!problem.has_value(), c.allowed) << c.file << ": " << c.line << " -> " << problem.value_or("allowed");
  }
  // The message names both folders, so the fix is plain from the report alone.
  const auto problem = layering::CheckInclude("data/config.h", "#include \"render/math.h\"");
  ASSERT_TRUE(problem.has_value());
  EXPECT_NE(problem->find("data/ may not include render/"), std::string::npos) << *problem;
}

TEST(Layering, EveryFolderOpensWithItsContract) {
  for (const auto& [folder, rank] : layering::Ranks()) {
    const fs::path contract = kSourceRoot / folder / (folder + ".h");
    EXPECT_TRUE(fs::is_regular_file(contract)) << "src/" << folder << "/ has no " << folder << ".h";
  }
}
