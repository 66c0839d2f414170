/*
 * Loads the files named by the sound table into the platform audio and plays them by id. Load
 * fills the records through LoadTable, whose callback has the player load each file and keep the
 * returned handle in the record. Play finds the record and passes that handle back to the audio.
 * Records and loaded sounds belong together, so Load replaces both in step.
 */
#include "sound/sound_table.h"

#include "data/event_log.h"
#include "data/file_system.h"
#include "data/process_exit.h"
#include "data/report.h"
#include "data/sjis.h"
#include "data/table_loader.h"
#include "platform/services.h"
#include "sound/audio_device.h"
#include "core/process_state.h"

namespace {
constexpr const char* kLoadTag = "CSoundDBMgr::Load";
}

void CSoundDB::ParseLine(const char* line) { ParseIdPathLine(line, id, path); }

bool CDirectSound::Create() { return OpenAudioDevice() != nullptr; }

bool CDirectSound::LoadFile(CSoundDB& sound, const std::string& gamePath) {
  // Cleared first so that a failing return leaves the record silent instead of holding an old
  // handle.
  sound.sound = -1;
  platform::IAudio* audio = OpenAudioDevice();
  if (audio == nullptr) return false;
  const std::string host = ResolveDataFile(gamePath);
  std::string error;
  const int handle = host.empty() ? -1 : audio->LoadSound(host, error);
  if (handle < 0) {
    ReportFileOpenError(GamePathForReport(gamePath), kLoadTag);
    return false;
  }
  sound.sound = handle;
  return true;
}

void CDirectSound::Play(const CSoundDB& sound) {
  if (sound.sound < 0) return;
  platform::IAudio* audio = platform::Get().audio;
  if (audio != nullptr) audio->PlaySound(sound.sound);
}

bool CSoundDBMgr::Load() {
  // The result is ignored on purpose of the flow below: without a device the records are still
  // read, just with no sounds.
  player_.Create();
  // The old sounds go only once the new table is known to open; until then the old records and
  // their sounds stay valid together.
  bool freed = false;
  auto freeOldSounds = [&freed] {
    if (freed) return;
    freed = true;
    if (platform::IAudio* audio = platform::Get().audio) audio->FreeSounds();
  };
  const bool ok = LoadTable("sound_db.txt", kLoadTag, records_, [&](CSoundDB& record) {
    // Has to precede LoadFile: freeing after it would also drop the sound just loaded. The flag
    // limits the freeing to the first record.
    freeOldSounds();
    player_.LoadFile(record, GetDataRoot() + "sound\\" + record.path);
    return true;
  });
  // A table without records never runs the callback, so its old sounds are freed here; otherwise
  // the flag makes this do nothing.
  if (ok) freeOldSounds();
  return ok;
}

const CSoundDB* CSoundDBMgr::Find(const std::string& id) const {
  for (const CSoundDB& record : records_) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

void CSoundDBMgr::Play(const std::string& id) {
  const CSoundDB* record = Find(id);
  if (record == nullptr) {
    // The literal is converted to Shift-JIS before joining, because the id is already in that
    // encoding.
    ShowInfo(Utf8ToSjis("IDが存在しません:") + id, "CSoundDBMgr::Play");
    ExitProcess(1);
  }
  EventLog::Get().Write("sound", SjisToUtf8(id));
  player_.Play(*record);
}

CSoundDBMgr& GetSoundDBMgr() {
  // Never destroyed: sounds may be asked for until the very end of the process.
  static CSoundDBMgr* table = new CSoundDBMgr();
  return *table;
}

namespace {
const ProcessStateReset kSoundTableReset("sound table", ResetStage::Sounds, [] { GetSoundDBMgr() = CSoundDBMgr(); });
}  // namespace
