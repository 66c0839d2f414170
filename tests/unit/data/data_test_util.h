#pragma once
// A fresh data root per test: a temporary folder with basic_data/ inside, installed with
// SetDataRoot, removed at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/process_state.h"
#include "data/file_system.h"
#include "platform/null/null_backend.h"
#include "platform/services.h"

class DataRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            ("mahoroba-data-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "basic_data");
    ResetProcessState();
    SetDataRoot(root_.string());
  }
  void TearDown() override {
    ResetProcessState();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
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

  std::filesystem::path root_;
};
