/*
 * Drives a music player against the null audio device and compares the player's own state (current
 * track, playing flag) with what the device recorded (loads, starts, stops). The fixture writes a
 * small data root and loads a table from it that maps ids to file names, which the tests then hand
 * to a player by id or by name. Loading a track and starting it are separate steps, and many of
 * the expected counts rest on that difference. The remaining checks cover the error boxes, the
 * notice on standard output and the event log.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/event_log.h"
#include "data/sjis.h"
#include "data/data_test_util.h"
#include "platform/null/null_audio.h"
#include "sound/music.h"
#include "test_support.h"

namespace {

class Music : public DataRootTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the files below are written into the data root it
    // prepares, and the table can only be loaded once they exist.
    DataRootTest::SetUp();
    Write("bgm/title.mid", "x");
    Write("bgm/field.ogg", "x");
    // The second title record is there to show that the first match wins. The record gone names a
    // file that is never written, so its lookup works but opening it fails.
    Write("basic_data/bgm_db.txt",
          "begin\r\nid=title\r\npath=title.mid\r\nend\r\n"
          "begin\r\nid=title\r\npath=field.ogg\r\nend\r\n"
          "begin\r\nid=field\r\npath=field.ogg\r\nend\r\n"
          "begin\r\nid=gone\r\npath=gone.mid\r\nend\r\neof\r\n");
    ASSERT_TRUE(table.Load());
  }
  static platform::NullAudio& Audio() { return *static_cast<platform::NullAudio*>(platform::Get().audio); }
  // Gives the path in the form the null device records, so that expected and recorded paths can be
  // compared as plain strings.
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }

  CBGMDBMgr table;
};

TEST_F(Music, TrackOfAnIdIsTheFirstMatchAndEmptyForAnEmptyOrAbsentId) {
  EXPECT_EQ(table.Track("title"), "title.mid");
  EXPECT_EQ(table.Track("field"), "field.ogg");
  // Ids are compared with their letter case, so Title finds nothing although title is in the
  // table.
  EXPECT_EQ(table.Track("Title"), "");
  EXPECT_EQ(table.Track(""), "");
}

TEST_F(Music, AMissingTableFailsWithItsBox) {
  std::filesystem::remove(root_ / "basic_data" / "bgm_db.txt");
  CBGMDBMgr other;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(other.Load());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "not open file\n");
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CBGMDBMgr::Load");
}

TEST_F(Music, AskingForTheCurrentTrackAgainNeitherReloadsNorRestartsIt) {
  CDirectShow player;
  player.StartById(table, "title");
  EXPECT_EQ(player.CurrentTrack(), "title.mid");
  EXPECT_TRUE(player.IsPlaying());
  player.StartById(table, "title");  // back at the title screen
  player.Play();
  // One entry means that the second StartById found the track already current, and the extra Play
  // on a running track adds no start either.
  EXPECT_EQ(Audio().musicLoads, (std::vector<std::string>{Host("bgm/title.mid")}));
  EXPECT_EQ(Audio().musicStarts, 1);
  EXPECT_EQ(Audio().musicStops, 0);
}

TEST_F(Music, StopThenPlayStartsTheTrackAgainAndANewLoadIsNotStarted) {
  CDirectShow player;
  player.StartById(table, "title");
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_TRUE(player.IsLooping());  // Stop keeps the looping flag
  player.Play();
  // The first start came from StartById and the second from Play after Stop. SetTrack below
  // changes the device's file but leaves this count at 2.
  EXPECT_EQ(Audio().musicStarts, 2);
  ASSERT_TRUE(player.SetTrack("field.ogg"));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(Audio().music, Host("bgm/field.ogg"));
  EXPECT_EQ(Audio().musicStarts, 2);
}

TEST_F(Music, TheLoopCheckRestartsATrackThatReachedItsEnd) {
  CDirectShow player;
  player.StartById(table, "title");
  player.CheckLoop();
  EXPECT_EQ(Audio().musicStarts, 1);  // still playing
  // The track runs out on the device without a call to the player, which is the situation
  // CheckLoop has to notice by itself.
  Audio().EndMusic();
  player.CheckLoop();
  EXPECT_EQ(Audio().musicStarts, 2);
  EXPECT_TRUE(Audio().MusicPlaying());
  // A stopped track stays stopped.
  player.Stop();
  player.CheckLoop();
  EXPECT_EQ(Audio().musicStarts, 2);
}

TEST_F(Music, StoreLoadAnotherThenPullOutReloadsTheStoredTrackNotStarted) {
  CDirectShow player;
  player.StartById(table, "title");
  player.StoreTrack();
  ASSERT_TRUE(player.SetTrack("field.ogg"));
  player.Play();
  player.PullOutTrack();
  EXPECT_EQ(player.CurrentTrack(), "title.mid");
  // Pulling the track out does not clear the stored name, so it could be pulled out again.
  EXPECT_EQ(player.StoredTrack(), "title.mid");
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(Audio().music, Host("bgm/title.mid"));
  // The three loads are title, field, and title again: going back to a stored track opens its file
  // anew.
  EXPECT_EQ(Audio().musicLoads.size(), 3u);
  player.Play();
  // StartById, Play on field and this last Play make three; PullOutTrack itself starts nothing.
  EXPECT_EQ(Audio().musicStarts, 3);
}

TEST_F(Music, AnEmptyOrAbsentIdStopsTheMusicWithoutABox) {
  for (const char* id : {"none", ""}) {
    CDirectShow player;
    player.StartById(table, "title");
    player.StartById(table, id);
    EXPECT_FALSE(player.IsPlaying()) << id;
    EXPECT_EQ(player.CurrentTrack(), "") << id;
    EXPECT_FALSE(Audio().MusicPlaying()) << id;
    EXPECT_TRUE(Boxes().boxes.empty()) << id;
  }
}

TEST_F(Music, AnUnplayableTrackGivesItsBoxKeepsItsNameAndPlaysNothing) {
  Write("bgm/broken.mid", "x");
  Write("bgm/song.WMA", "x");
  Audio().refused.insert(Host("bgm/broken.mid"));
  struct Case {
    const char* id;
    const char* file;
  };
  // Three ways to fail: the file is absent, the device refuses it, or it is on disk and not
  // refused but is still not accepted.
  const Case cases[] = {{"gone", "gone.mid"}, {"broken", "broken.mid"}, {"wma", "song.WMA"}};
  for (const Case& c : cases) {
    // A new null platform lets the box and start counts begin from zero in each case. The refused
    // entry belongs to the device, so it has to be added again afterwards.
    platform::InstallNull();
    Audio().refused.insert(Host("bgm/broken.mid"));
    CDirectShow player;
    player.StartById(table, "title");
    EXPECT_FALSE(player.SetTrack(c.file)) << c.file;
    ASSERT_EQ(Boxes().boxes.size(), 1u) << c.file;
    EXPECT_EQ(Boxes().boxes[0].caption, "CDirectShow::LoadFile");
    // The box shows the path as the game builds it, with a backslash after bgm, not the resolved
    // host path.
    EXPECT_EQ(Boxes().boxes[0].text, "ファイルのオープンに失敗\n" + GetDataRoot() + "bgm\\" + c.file);
    EXPECT_EQ(player.CurrentTrack(), c.file);
    // The same name again counts as loaded: no second box, and Play is heard nowhere.
    EXPECT_TRUE(player.SetTrack(c.file));
    player.Play();
    EXPECT_EQ(Boxes().boxes.size(), 1u);
    EXPECT_TRUE(player.IsPlaying());  // the flag is set, but no track runs
    EXPECT_FALSE(Audio().MusicPlaying());
    // The single start is that of title before the failed load; neither Play nor CheckLoop adds
    // another, although the playing flag is set.
    EXPECT_EQ(Audio().musicStarts, 1) << c.file;
    player.CheckLoop();
    EXPECT_EQ(Audio().musicStarts, 1) << c.file;
  }
}

TEST_F(Music, WithoutADeviceTracksKeepTheirStateSilentlyAndAMissingFileStillShowsItsBox) {
  // Set before the player exists, so that its first use of the audio device already fails.
  Audio().failOpen = true;
  CDirectShow player;
  ::testing::internal::CaptureStdout();
  // The file exists, so the call succeeds even though nothing can sound; the missing file further
  // down still fails and shows its box.
  EXPECT_TRUE(player.SetTrack("title.mid"));
  player.Play();
  player.CheckLoop();
  EXPECT_FALSE(player.SetTrack("gone.mid"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;  // one notice
  EXPECT_EQ(Audio().musicStarts, 0);
  ASSERT_EQ(Boxes().boxes.size(), 1u);
  EXPECT_EQ(Boxes().boxes[0].caption, "CDirectShow::LoadFile");
}

TEST_F(Music, StartsAndStopsAreLogged) {
  testing_support::TempDir dir;
  const auto log = dir.path() / "events.log";
  ASSERT_TRUE(EventLog::Get().Open(log.string()));
  EventLog::Get().SetFrame(0);  // earlier tests may have left their frame number
  {
    // The player lives in an inner scope and is gone before the log closes, so a line written on
    // its destruction would also show up in the comparison.
    CDirectShow player;
    player.StartById(table, "title");
    player.StartById(table, "title");
    Audio().EndMusic();
    player.CheckLoop();  // a loop is no change of music
    // Changing tracks while one is playing logs two lines, the stop of title and then the start of
    // field.
    player.StartById(table, "field");
    player.Play();
    player.Stop();
    player.Stop();
  }
  EventLog::Get().Close();
  // Four lines remain from the calls above: the repeated StartById, the loop restart, Play on a
  // running track and the second Stop each add none.
  EXPECT_EQ(testing_support::ReadFile(log), "0 music title.mid\n0 music stop\n0 music field.ogg\n0 music stop\n");
}

}  // namespace
