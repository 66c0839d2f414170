#pragma once
// A fresh data root per test: a temporary folder with basic_data/ inside, installed with
// SetDataRoot, removed at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>


#include "core/process_state.h"
#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "platform/services.h"
#include "test_support.h"

class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_.path();
    std::filesystem::create_directories(root_ / "basic_data");
    ResetProcessState();
    SetDataRoot(root_.string());
  }
  void TearDown() override {
    ResetProcessState();
  }

  // Writes bytes exactly as given (no newline translation).
  std::string Write(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // The game path of a file under the root, as the game forms it.
  std::string GamePath(const std::string& relativeWithBackslashes) const {
    return GetDataRoot() + relativeWithBackslashes;
  }
  static platform::NullMessageBox& Boxes() {
    return static_cast<platform::NullBackend*>(platform::Get().backend)->MessageBox();
  }

  testing_support::TempDir temp_;
  std::filesystem::path root_;
};
