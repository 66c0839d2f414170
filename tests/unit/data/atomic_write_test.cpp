// Replacing a file whole or not at all, and the lookups of the folder it lives in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "data/atomic_write.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class AtomicWriteTest : public testing::Test {
 protected:
  void SetUp() override { ResetProcessState(); }
  void TearDown() override { ResetProcessState(); }
  std::string Read(const std::string& name) const { return testing_support::ReadFile(dir_.path() / name); }
  // Counts every entry of the folder, whatever its name, so a result of 1 also proves that no
  // temporary file stayed behind.
  std::size_t Entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()));
  }
  // Its root() ends in a separator, which is why the tests append names to it directly.
  testing_support::TempDir dir_;
};

TEST_F(AtomicWriteTest, WritesANewFileAndReplacesAnOldOneWhole) {
  EXPECT_EQ(WriteFileAtomically(dir_.root(), "save1.txt", "first"), WriteResult::Ok);
  EXPECT_EQ(Read("save1.txt"), "first");
  // The explicit length keeps the zero byte and what follows; built from the literal alone, the
  // string would end after x.
  EXPECT_EQ(WriteFileAtomically(dir_.root(), "save1.txt", std::string("x\0y", 3)), WriteResult::Ok);
  EXPECT_EQ(Read("save1.txt"), std::string("x\0y", 3));
  EXPECT_EQ(Entries(), 1u);
  // Nothing at all is a file too.
  EXPECT_EQ(WriteFileAtomically(dir_.root(), "save1.txt", ""), WriteResult::Ok);
  EXPECT_EQ(Read("save1.txt"), "");
}

TEST_F(AtomicWriteTest, TheFileReplacedIsTheOneWhoseNameMatchesWithoutRegardToCase) {
  dir_.Write("Save1.TXT", "old");
  EXPECT_EQ(FindNameInFolder(dir_.root(), "save1.txt"), "Save1.TXT");
  EXPECT_EQ(WriteFileAtomically(dir_.root(), "save1.txt", "new"), WriteResult::Ok);
  // The new bytes land under the spelling already on disk, so no second file appears beside it.
  EXPECT_EQ(Read("Save1.TXT"), "new");
  EXPECT_EQ(Entries(), 1u);
  // A name as written wins over one that differs in case; none matches nothing.
  dir_.Write("save1.txt", "exact");
  // Both spellings can exist side by side only on a case-sensitive file system.
  EXPECT_EQ(FindNameInFolder(dir_.root(), "save1.txt"), "save1.txt");
  EXPECT_EQ(FindNameInFolder(dir_.root(), "save2.txt"), "");
}

TEST_F(AtomicWriteTest, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
  dir_.Write("slot", "the old bytes");
  const std::string bytes(100, 'n');
  for (std::size_t n = 0; n <= bytes.size() + 1; n += 7) {
    AtomicWriteFaults faults;
    faults.failAfterBytes = n;
    // The hook receives the address of a local object, so it is cleared again before that object
    // goes out of scope.
    SetAtomicWriteFaults(&faults);
    const WriteResult result = WriteFileAtomically(dir_.root(), "slot", bytes);
    SetAtomicWriteFaults(nullptr);
    if (n < bytes.size()) {
      EXPECT_EQ(result, WriteResult::Failed) << n;
      EXPECT_EQ(Read("slot"), "the old bytes") << n;
    } else {
      // The limit lies past the file: all of it is written.
      EXPECT_EQ(result, WriteResult::Ok) << n;
      dir_.Write("slot", "the old bytes");
    }
    EXPECT_EQ(Entries(), 1u) << n;
  }
  // These failures come after the bytes are written: step 0 fails the sync, 1 the close and 2 the
  // rename. The conditional yields a reference to one flag, so the assignment sets that flag
  // alone.
  for (int step = 0; step < 3; ++step) {
    AtomicWriteFaults faults;
    (step == 0 ? faults.failSync : step == 1 ? faults.failClose : faults.failRename) = true;
    SetAtomicWriteFaults(&faults);
    std::string error;
    EXPECT_EQ(WriteFileAtomically(dir_.root(), "slot", bytes, &error), WriteResult::Failed) << step;
    SetAtomicWriteFaults(nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Read("slot"), "the old bytes");
    EXPECT_EQ(Entries(), 1u);
  }
}

TEST_F(AtomicWriteTest, AFolderThatIsNotThereCannotBeWrittenInto) {
  std::string error;
  // A missing folder is not created, and it is told apart from a write that fails midway, which
  // gives Failed.
  EXPECT_EQ(WriteFileAtomically(dir_.root() + "missing/", "slot", "x", &error), WriteResult::CannotCreate);
  // This is the system's own text for a missing path, so the check depends on the wording of the C
  // library.
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // A temporary file that a killed process left behind does not stand in the way.
  dir_.Write(TemporaryNameFor("slot"), "half a save");
  // The temporary name is derived from the target name alone, so a new save meets the leftover,
  // and must replace it and then move it away.
  EXPECT_EQ(WriteFileAtomically(dir_.root(), "slot", "whole"), WriteResult::Ok);
  EXPECT_EQ(Read("slot"), "whole");
  EXPECT_FALSE(fs::exists(dir_.path() / TemporaryNameFor("slot")));
}

TEST_F(AtomicWriteTest, ReadsRegularFilesOnlyAndUpToALimit) {
  dir_.Write("file", "0123456789");
  fs::create_directories(dir_.path() / "folder");
  std::string out;
  EXPECT_TRUE(ReadFileBytes(dir_.root() + "file", out));
  EXPECT_EQ(out, "0123456789");
  // Hitting the limit still counts as success: 4 of the 10 bytes come back with true, so the
  // return value does not reveal a cut. The output is replaced, not appended to.
  EXPECT_TRUE(ReadFileBytes(dir_.root() + "file", out, 4));
  EXPECT_EQ(out, "0123");
  // POSIX systems can open a folder for reading, so a successful open alone does not prove a
  // regular file.
  EXPECT_FALSE(ReadFileBytes(dir_.root() + "folder", out));
  EXPECT_FALSE(ReadFileBytes(dir_.root() + "absent", out));
}

}  // namespace
