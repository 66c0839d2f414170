/*
 * Gives each fuzzing process its own temporary folder and puts the program back to a known state
 * between inputs. The folder is made on the first call to DataRoot, which both writing a file and
 * resetting go through, so no separate setup call is needed.
 */
#include "harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/process_state.h"
#include "data/file_system.h"
#include "data/process_exit.h"

namespace fuzz {
namespace {

std::filesystem::path& RootPath() {
  static std::filesystem::path path;
  return path;
}

void RemoveRoot() {
  // Taking an error code keeps remove_all from throwing on file system errors while the process is
  // exiting.
  std::error_code ignored;
  std::filesystem::remove_all(RootPath(), ignored);
}

[[noreturn]] void ThrowExit(int code) { throw ExitRequested{code}; }

}  // namespace

const std::string& DataRoot() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "mahoroba-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    RootPath() = pattern;
    std::filesystem::create_directories(RootPath() / "basic_data");
    // Registered after RootPath has made its static path, so the handler runs before that path is
    // destroyed.
    std::atexit(RemoveRoot);
    return pattern + "/";
  }();
  return root;
}

void WriteDataFile(const std::string& relative, std::string_view bytes) {
  const std::filesystem::path file = std::filesystem::path(DataRoot()) / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ResetState() {
  // What the previous input left anywhere (tables, caches, the backend) goes, as between tests.
  ResetProcessState();
  SetDataRoot(DataRoot());
}

void ArmExitHook() { SetExitHook(ThrowExit); }

}  // namespace fuzz
