/*
 * Finds music files by table id and keeps one track at a time loaded in the platform audio.
 * StartById runs the whole path: Track gives the file name, SetTrack makes it current, LoadFile
 * resolves and loads it, and Play starts it. The load state and the playing flag together decide
 * which calls reach the device and the event log. Both process-wide objects are emptied by hooks
 * registered for the Sounds reset stage.
 */
#include "sound/music.h"

#include <cctype>

#include "data/event_log.h"
#include "data/file_system.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "platform/services.h"
#include "sound/audio_device.h"
#include "core/process_state.h"

namespace {

bool IsWmaName(const std::string& name) {
  if (name.size() < 4) return false;
  static const char kExt[] = ".wma";
  for (std::size_t i = 0; i < 4; ++i) {
    // Bytes of a Shift-JIS name can be negative where char is signed, and std::tolower is
    // undefined for such values, hence the cast.
    if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != kExt[i]) return false;
  }
  return true;
}

}  // namespace

void CBGMDB::ParseLine(const char* line) { ParseIdPathLine(line, id, path); }

bool CBGMDBMgr::Load() { return LoadTable("bgm_db.txt", "CBGMDBMgr::Load", records_); }

std::string CBGMDBMgr::Track(const std::string& id) const {
  if (id.empty()) return std::string();
  for (const CBGMDB& record : records_) {
    if (record.id == id) return record.path;
  }
  return std::string();
}

CDirectShow::~CDirectShow() { Reset(); }

void CDirectShow::Reset() {
  // Must come before graph_ is cleared: Stop reaches the device only while the state is Loaded.
  Stop();
  if (graph_ == Graph::Loaded) {
    if (platform::IAudio* audio = platform::Get().audio) audio->FreeMusic();
  }
  graph_ = Graph::None;
  looping_ = false;
  current_.clear();
  stored_.clear();
}

bool CDirectShow::SetTrack(const std::string& name) {
  if (name.empty()) {
    Stop();
    current_.clear();
    return false;
  }
  // Also true when the earlier load of this name failed, since current_ is set before LoadFile
  // runs; the load is not tried again.
  if (name == current_) return true;
  current_ = name;
  return LoadFile(name);
}

bool CDirectShow::LoadFile(const std::string& name) {
  if (name.empty()) return false;
  Stop();
  platform::IAudio* audio = platform::Get().audio;
  if (graph_ == Graph::Loaded && audio != nullptr) audio->FreeMusic();
  // Failed stands until the load has succeeded, so the error return below cannot leave a freed
  // track marked as Loaded.
  graph_ = Graph::Failed;

  const std::string gamePath = GetDataRoot() + "bgm\\" + name;
  const std::string host = ResolveDataFile(gamePath);
  bool ok = !host.empty() && !IsWmaName(name);
  if (ok) {
    // Without a device nothing can be decoded; the track then counts as loaded when its file
    // exists, so the game behaves the same, silently.
    platform::IAudio* device = OpenAudioDevice();
    std::string error;
    if (device != nullptr) ok = device->LoadMusic(host, error);
  }
  if (!ok) {
    ReportFileOpenError(GamePathForReport(gamePath), "CDirectShow::LoadFile");
    return false;
  }
  graph_ = Graph::Loaded;
  return true;
}

void CDirectShow::Play() {
  if (current_.empty() || graph_ == Graph::None) return;
  // In the Failed state the device and the log are skipped, yet both flags below are still set.
  if (!playing_ && graph_ == Graph::Loaded) {
    if (platform::IAudio* device = OpenAudioDevice()) device->PlayMusic();
    EventLog::Get().Write("music", SjisToUtf8(current_));
  }
  playing_ = true;
  looping_ = true;
}

void CDirectShow::Stop() {
  // Needs the old playing_ value, so the flag is cleared last; stopping twice logs "stop" once.
  if (playing_ && graph_ == Graph::Loaded) {
    if (platform::IAudio* device = OpenAudioDevice()) device->StopMusic();
    EventLog::Get().Write("music", "stop");
  }
  playing_ = false;
}

void CDirectShow::CheckLoop() {
  if (!playing_ || !looping_ || graph_ != Graph::Loaded) return;
  platform::IAudio* device = OpenAudioDevice();
  if (device != nullptr && !device->MusicPlaying()) device->PlayMusic();
}

// With nothing stored the name is empty, so this stops the music and clears the current track.
void CDirectShow::PullOutTrack() { SetTrack(stored_); }

void CDirectShow::StartById(const CBGMDBMgr& table, const std::string& id) {
  if (SetTrack(table.Track(id))) Play();
}

CBGMDBMgr& GetBGMDBMgr() {
  static CBGMDBMgr* table = new CBGMDBMgr();
  return *table;
}

CDirectShow& GetMusicPlayer() {
  // Never destroyed: the platform audio it plays through is gone by the time statics are.
  static CDirectShow* player = new CDirectShow();
  return *player;
}

void StartMusicById(const std::string& id) { GetMusicPlayer().StartById(GetBGMDBMgr(), id); }

namespace {
// Assigns into the existing object, so references obtained from GetBGMDBMgr stay valid.
const ProcessStateReset kMusicTableReset("music table", ResetStage::Sounds, [] { GetBGMDBMgr() = CBGMDBMgr(); });
const ProcessStateReset kMusicPlayerReset("music player", ResetStage::Sounds, [] { GetMusicPlayer().Reset(); });
}  // namespace
