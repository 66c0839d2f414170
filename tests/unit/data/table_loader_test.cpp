/*
 * Checks the table loader, which turns begin/end blocks of a text file into a vector of records,
 * and its variant for one record. Lines that are no keyword go to the ParseLine of the current
 * record. At its "end" a record passes through an optional finish hook and, if that succeeds, is
 * in the table. The tests fix what counts as a keyword, what happens to lines outside a block, and
 * what a failure leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/convert.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "data_test_util.h"

namespace {

struct TestRecord {
  std::string id;
  // Starts at -1 so that a value that was never read can be told from a 0 in the file.
  std::int32_t value = -1;
  int finished = 0;
  void ParseLine(const char* line) {
    KeyValue kv;
    // A line that does not split is ignored, and an unknown key passes both tests below without
    // effect.
    if (!SplitKeyValue(line, kv)) return;
    if (kv.key == "id") id = kv.value;
    if (kv.key == "value") value = ToInt(kv.value);
  }
};

class TableLoaderTest : public DataRootTest {
 protected:
  std::vector<TestRecord> Load(const std::string& bytes) {
    Write("basic_data/test_db.txt", bytes);
    std::vector<TestRecord> records;
    // The hook counts its calls in the record itself, so a test can see whether a record was
    // finished more than once.
    EXPECT_TRUE(LoadTable("test_db.txt", "TestDBMgr::Load", records, [](TestRecord& r) {
      ++r.finished;
      return true;
    }));
    return records;
  }
};

}  // namespace

TEST_F(TableLoaderTest, RecordsBetweenBeginAndEnd) {
  const auto records = Load(
      "begin\r\n id=a\r\n\tvalue=5\r\nvalue=1\r\nend\r\n"
      "begin\r\nid=b\r\nunknown=3\r\nid = c\r\nend\r\neof\r\nbegin\r\nid=after\r\nend\r\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "a");
  EXPECT_EQ(records[0].value, 1);  // "\tvalue" is no key: tabs are not trimmed
  EXPECT_EQ(records[0].finished, 1);
  EXPECT_EQ(records[1].id, "b");  // "id " is not "id"
  EXPECT_EQ(records[1].value, -1);
}

TEST_F(TableLoaderTest, KeywordsAreRecognisedByPrefix) {
  // "endurance=5" counts as an end and closes the first record, "beginning" opens the second, "end
  // here" closes it, and "eofx" stops the load before id=d.
  const auto records = Load(
      "   begin of the first\nid=a\nendurance=5\nbeginning\nid=b\nend here\n\tbegin\nid=c\neofx\nbegin\nid=d\nend\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "a");
  // "\tbegin" opened nothing, so id=c changed the record still current after its end.
  EXPECT_EQ(records[1].id, "c");
}

TEST_F(TableLoaderTest, RecordStaysCurrentAfterItsEnd) {
  const auto records = Load("begin\nid=a\nend\nvalue=9\nend\nbegin\nid=b\nend\n");
  ASSERT_EQ(records.size(), 2u);
  // value=9 stands after the "end" with no new "begin", so it changes the first record although
  // that is already in the table.
  EXPECT_EQ(records[0].value, 9);
  EXPECT_EQ(records[0].finished, 1);  // the second "end" neither finishes nor appends it again
  EXPECT_EQ(records[1].id, "b");
}

TEST_F(TableLoaderTest, EndBeforeBeginAndUnfinishedRecords) {
  // The first two lines come before any "begin" and have no record to act on.
  auto records = Load("id=x\nend\nbegin\nid=a\nend\nbegin\nid=open");
  ASSERT_EQ(records.size(), 1u);  // the record without "end" is not in the table
  EXPECT_EQ(records[0].id, "a");
  // No final newline, no eof: the last line still counts.
  records = Load("begin\nid=z\nend");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "z");
  EXPECT_TRUE(Load("").empty());
  // The "end" behind the Ctrl-Z is not seen, so the record stays unfinished and is not added.
  EXPECT_TRUE(Load(std::string("begin\nid=q\n\x1A" "end\n")).empty());  // Ctrl-Z ends the file
}

TEST_F(TableLoaderTest, ReloadEmptiesTheTableAndAFailingFinishStopsTheLoad) {
  Write("basic_data/test_db.txt", "begin\nid=a\nend\nbegin\nid=bad\nend\nbegin\nid=c\nend\n");
  std::vector<TestRecord> records(3);
  EXPECT_FALSE(LoadTable("test_db.txt", "TestDBMgr::Load", records,
                         [](TestRecord& r) { return r.id != "bad"; }));
  // The three old records are gone. The first new one was finished before the failure and stays,
  // the refused one is not added, and id=c is not reached.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "a");
  EXPECT_TRUE(Boxes().boxes.empty());  // the hook reports its own failure
}

TEST_F(TableLoaderTest, MissingFileReportsWithTheTagAndKeepsTheTable) {
  std::vector<TestRecord> records(2);
  ::testing::internal::CaptureStdout();
  // The finish hook is left out here, as it is optional.
  EXPECT_FALSE(LoadTable("nothing.txt", "CImageDBMgr::Load", records));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  // The table is emptied only once the file is open, so a failed open leaves the two old records
  // in place.
  EXPECT_EQ(records.size(), 2u);
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  const auto& box = Boxes().boxes[0];
  EXPECT_EQ(box.style, platform::BoxStyle::Error);
  EXPECT_EQ(box.caption, "CImageDBMgr::Load");
  EXPECT_EQ(box.text, "ファイルのオープンに失敗\n" + GetDataRoot() + "basic_data\\nothing.txt");
}

TEST_F(TableLoaderTest, SingleRecordVariant) {
  Write("basic_data/one.txt", "begin\nid=a\nbegin\nvalue=4\nend\nid=b\n");
  TestRecord record;
  EXPECT_TRUE(LoadSingleRecord("one.txt", "One::Load", record));
  // A second "begin" does not start a new record, so both keys end up together. "end" stops the
  // load before id=b could replace the id.
  EXPECT_EQ(record.id, "a");
  EXPECT_EQ(record.value, 4);
  Write("basic_data/one.txt", "value=5\neof\nvalue=6\n");
  EXPECT_TRUE(LoadSingleRecord("one.txt", "One::Load", record));
  // No "begin" is needed, and "eof" stops the reading before value=6.
  EXPECT_EQ(record.value, 5);
  EXPECT_EQ(record.id, "a");  // absent keys keep what the record held
}

TEST_F(TableLoaderTest, ShiftJisValuesArriveAsBytes) {
  // id=ソード (the ソ ends in 0x5C) in Shift-JIS.
  const auto records = Load("begin\r\nid=\x83\x5C\x81\x5B\x83\x68\r\nend\r\n");
  ASSERT_EQ(records.size(), 1u);
  // The loader passes the bytes on unconverted; turning them into UTF-8 is a separate step.
  EXPECT_EQ(records[0].id, "\x83\x5C\x81\x5B\x83\x68");
  EXPECT_EQ(SjisToUtf8(records[0].id), "ソード");
}
