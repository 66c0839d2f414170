#pragma once
// The sound table (basic_data\sound_db.txt): one decoded sound per record, each with one voice.
// The folder's contract is in sound/sound.h.

#include <string>
#include <vector>

// One record of the sound table.
class CSoundDB {
 public:
  virtual ~CSoundDB() = default;
  CSoundDB() = default;
  CSoundDB(const CSoundDB&) = default;
  CSoundDB& operator=(const CSoundDB&) = default;
  CSoundDB(CSoundDB&&) = default;
  CSoundDB& operator=(CSoundDB&&) = default;

  // Stores the value of "id" or "path"; other keys are ignored.
  virtual void ParseLine(const char* line);

  std::string id;
  std::string path;
  int sound = -1;  // the platform audio's handle; -1 when the file did not load
};

// The sound effect player over the platform audio.
class CDirectSound {
 public:
  virtual ~CDirectSound() = default;
  // Opens the playback device (once per process); false when there is none.
  virtual bool Create();
  // Loads the file at a game path into the record. Without a device: false, silently. A missing,
  // empty, truncated or undecodable file: the file-open box captioned "CSoundDBMgr::Load", false.
  virtual bool LoadFile(CSoundDB& sound, const std::string& gamePath);
  // Restarts the record's sound from its start; nothing for a record without one.
  virtual void Play(const CSoundDB& sound);
};

class CSoundDBMgr {
 public:
  virtual ~CSoundDBMgr() = default;
  // Opens the device, then reads the table and every file. Every record is kept whether or not its
  // file loaded. False only when the table cannot be opened (the table is then kept as it was).
  virtual bool Load();
  // Plays the first record with that id from its start and writes "sound ID" to the event log
  // (also when the record is silent). An unknown id: the box "IDが存在しません:" + id captioned
  // "CSoundDBMgr::Play", then exit code 1.
  virtual void Play(const std::string& id);

  void PlayDecision() { Play("decision"); }
  void PlayCancel() { Play("cancel"); }
  void PlayNextMessage() { Play("next_message"); }
  void PlayWarning() { Play("warning"); }
  void PlayLevelUp() { Play("level_up"); }

  // The first record with that id; null when there is none.
  const CSoundDB* Find(const std::string& id) const;
  const std::vector<CSoundDB>& Records() const { return records_; }

 private:
  std::vector<CSoundDB> records_;
  CDirectSound player_;
};

// The process-wide sound table.
CSoundDBMgr& GetSoundDBMgr();
