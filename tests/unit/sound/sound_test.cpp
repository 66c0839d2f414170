/*
 * Loads a table of sound ids and files through the null audio device, then checks which files were
 * loaded, which sound each request played, and what is reported when something is missing. A test
 * writes its sound files and table first and calls Load afterwards, because the files are opened
 * during Load. The device's plays list holds indices into its sounds list, which follows record
 * order, so reordering records changes the expected numbers. An id that is not in the table ends
 * the process, so that case runs as a death test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/event_log.h"
#include "data/process_exit.h"
#include "data/sjis.h"
#include "data/data_test_util.h"
#include "platform/null/null_audio.h"
#include "sound/sound_table.h"
#include "test_support.h"

namespace {

class SoundTable : public DataRootTest {
 protected:
  static platform::NullAudio& Audio() { return *static_cast<platform::NullAudio*>(platform::Get().audio); }
  // Adds the closing eof line itself, so callers pass nothing but records.
  void WriteTable(const std::string& body) { Write("basic_data/sound_db.txt", body + "eof\r\n"); }
  static std::string Record(const std::string& id, const std::string& path) {
    return "begin\r\nid=" + id + "\r\npath=" + path + "\r\nend\r\n";
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
};

TEST_F(SoundTable, EveryRecordIsKeptAndTheFirstOfAnIdIsPlayed) {
  Write("sound/a1.wav", "x");
  Write("sound/a2.wav", "x");
  Write("sound/Sub/b.wav", "x");
  // A Windows path in another letter case still finds its file.
  WriteTable(Record("a", "a1.wav") + Record("a", "a2.wav") + Record("b", "sub\\B.WAV"));
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  ASSERT_EQ(table.Records().size(), 3u);
  // Both records of id a are loaded, so a1.wav, a2.wav and b.wav take the indices 0, 1 and 2.
  ASSERT_EQ(Audio().sounds.size(), 3u);
  EXPECT_EQ(Audio().sounds[0], Host("sound/a1.wav"));
  EXPECT_EQ(Audio().sounds[2], Host("sound/Sub/b.wav"));
  table.Play("a");
  table.Play("b");
  table.Play("a");
  // Playing a gives 0, the first of its two records, and b gives 2; index 1 is loaded but not
  // reached through its id.
  EXPECT_EQ(Audio().plays, (std::vector<int>{0, 2, 0}));
  EXPECT_TRUE(Boxes().boxes.empty());
}

TEST_F(SoundTable, AFileThatDoesNotLoadLeavesItsRecordSilentAfterItsBox) {
  Write("sound/ok.wav", "x");
  Write("sound/bad.wav", "x");
  // Has to be set before Load, which is when the device is asked to open the file.
  Audio().refused.insert(Host("sound/bad.wav"));
  // No path asks for the folder sound\ itself; a missing file; a file that does not decode.
  WriteTable("begin\r\nid=nopath\r\nend\r\n" + Record("missing", "none.wav") + Record("bad", "bad.wav") +
             Record("ok", "ok.wav"));
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  ASSERT_EQ(table.Records().size(), 4u);
  // The expected text is joined in Shift-JIS and converted as a whole, since the box holds UTF-8.
  const std::string phrase = Utf8ToSjis("ファイルのオープンに失敗") + "\n";
  const std::string root = Utf8ToSjis(GetDataRoot());
  ASSERT_EQ(Boxes().boxes.size(), 3u);
  // The boxes come in record order, and one failure does not keep the later records from loading.
  const char* paths[] = {"sound\\", "sound\\none.wav", "sound\\bad.wav"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Boxes().boxes[i].caption, "CSoundDBMgr::Load");
    EXPECT_EQ(Boxes().boxes[i].text, SjisToUtf8(phrase + root + paths[i]));
  }
  for (const char* id : {"nopath", "missing", "bad"}) {
    ASSERT_NE(table.Find(id), nullptr);
    EXPECT_EQ(table.Find(id)->sound, -1) << id;
    table.Play(id);  // silent, not fatal
  }
  table.Play("ok");
  // The record ok is the fourth in the table but has index 0, because files that failed to load
  // take no index on the device.
  EXPECT_EQ(Audio().plays, (std::vector<int>{0}));
}

TEST_F(SoundTable, AMissingTableFailsWithItsBoxAndKeepsTheOldTable) {
  Write("sound/a.wav", "x");
  WriteTable(Record("a", "a.wav"));
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  std::filesystem::remove(root_ / "basic_data" / "sound_db.txt");
  ::testing::internal::CaptureStdout();
  // This is a second Load on the same object, so the Play below shows that a failed load leaves
  // the earlier records and their sounds usable.
  EXPECT_FALSE(table.Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CSoundDBMgr::Load");
  table.Play("a");
  EXPECT_EQ(Audio().plays, (std::vector<int>{0}));
}

TEST_F(SoundTable, WithoutADeviceTheGameIsSilentWithOneNoticeAndNoBox) {
  Audio().failOpen = true;
  // Neither file exists, yet no box is expected: without a device a missing sound file is not
  // reported.
  WriteTable(Record("a", "missing.wav") + Record("b", "missing2.wav"));
  CSoundDBMgr table;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(table.Load());
  // The second Load checks that the notice is not repeated, and the record count of 2 below that
  // loading replaces the records instead of adding to them.
  ASSERT_TRUE(table.Load());
  const std::string out = ::testing::internal::GetCapturedStdout();
  // This also ensures that the output is not empty, which the next check relies on: with no text
  // at all, both of its sides would be npos.
  EXPECT_NE(out.find("no audio device"), std::string::npos) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // exactly one line
  EXPECT_TRUE(Boxes().boxes.empty());
  EXPECT_EQ(table.Records().size(), 2u);
  table.Play("a");
  EXPECT_TRUE(Audio().plays.empty());
}

TEST_F(SoundTable, EveryPlayOfAKnownIdIsLoggedAlsoWhenSilent) {
  Write("sound/a.wav", "x");
  const std::string kana = Utf8ToSjis("決定");
  WriteTable(Record("a", "a.wav") + Record(kana, "none.wav"));
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  testing_support::TempDir dir;
  const auto log = dir.path() / "events.log";
  // Opened after Load, so the file holds just what the two plays write.
  ASSERT_TRUE(EventLog::Get().Open(log.string()));
  EventLog::Get().SetFrame(7);
  table.Play("a");
  table.Play(kana);
  EventLog::Get().Close();
  // The event log is shared by the whole process, so the frame number is put back for later tests.
  EventLog::Get().SetFrame(0);
  // The second id is logged although its file never loaded, and it appears in UTF-8 while the
  // table holds it in Shift-JIS.
  EXPECT_EQ(testing_support::ReadFile(log), "7 sound a\n7 sound 決定\n");
}

TEST_F(SoundTable, TheNamedShortcutsPlayTheirIds) {
  std::string body;
  const char* ids[] = {"decision", "cancel", "next_message", "warning", "level_up"};
  for (const char* id : ids) {
    Write(std::string("sound/") + id + ".wav", "x");
    body += Record(id, std::string(id) + ".wav");
  }
  WriteTable(body);
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  // The shortcuts are called in the reverse of table order, so the expected 4, 3, 2, 1, 0 can only
  // come from each one finding its own id.
  table.PlayLevelUp();
  table.PlayWarning();
  table.PlayNextMessage();
  table.PlayCancel();
  table.PlayDecision();
  EXPECT_EQ(Audio().plays, (std::vector<int>{4, 3, 2, 1, 0}));
}

// Prints the last box where the death test can read it, then lets the process end.
void PrintLastBox(int code) {
  auto* backend = static_cast<platform::NullBackend*>(platform::Get().backend);
  const auto& boxes = backend->MessageBox().boxes;
  std::fprintf(stderr, "exit %d boxes %zu", code, boxes.size());
  if (!boxes.empty()) std::fprintf(stderr, " [%s] [%s]", boxes.back().caption.c_str(), boxes.back().text.c_str());
  std::fprintf(stderr, "\n");
}

TEST_F(SoundTable, AnIdNotInTheTableShowsItsBoxThenEndsTheProcessWithCode1) {
  Write("sound/a.wav", "x");
  WriteTable(Record("decision", "a.wav"));
  CSoundDBMgr table;
  ASSERT_TRUE(table.Load());
  // The threadsafe style runs the test binary again for each child, so the set-up and the table
  // load above are repeated there before Play is reached.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Lookups are exact and case-sensitive.
  for (const char* id : {"Decision", "decision ", "cancel", ""}) {
    // The hook is set inside the statement so that it acts in the child alone, whose stderr is
    // matched against the pattern. The closing bracket directly after the id makes the trailing
    // space of "decision " count and shows that an empty id prints nothing.
    EXPECT_EXIT(
        {
          SetExitHook(PrintLastBox);
          table.Play(id);
        },
        testing::ExitedWithCode(1),
        std::string("exit 1 boxes 1 \\[CSoundDBMgr::Play\\] \\[IDが存在しません:") + id + "\\]")
        << id;
  }
}

}  // namespace
