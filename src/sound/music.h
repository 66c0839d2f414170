#pragma once
// Background music: the music table and the one music player (see sound.h for the subsystem).
//
// One track plays at a time, looped by a check that runs once per frame: a track that reached its
// end starts again on the next check, so music loops only while frames run. The player keeps the
// name of the current track, so asking again for the track already loaded neither reloads nor
// restarts it. Play on a playing track does nothing; after Stop or a new LoadFile it starts from
// the beginning.

#include <string>
#include <vector>

// One record of the music table (the same keys and parser as the sound records).
class CBGMDB {
 public:
  virtual ~CBGMDB() = default;
  CBGMDB() = default;
  CBGMDB(const CBGMDB&) = default;
  CBGMDB& operator=(const CBGMDB&) = default;
  CBGMDB(CBGMDB&&) = default;
  CBGMDB& operator=(CBGMDB&&) = default;

  virtual void ParseLine(const char* line);

  std::string id;
  std::string path;  // relative to "bgm\" under the data root
};

class CBGMDBMgr {
 public:
  virtual ~CBGMDBMgr() = default;
  // Reads basic_data\bgm_db.txt. When it cannot be opened: "not open file" on standard output,
  // the file-open box captioned "CBGMDBMgr::Load", and false.
  virtual bool Load();
  // The path of the first record with that id; empty for an empty or absent id.
  std::string Track(const std::string& id) const;
  const std::vector<CBGMDB>& Records() const { return records_; }

 private:
  std::vector<CBGMDB> records_;
};

class CDirectShow {
 public:
  CDirectShow() = default;
  // Stops the music and lets the track go.
  virtual ~CDirectShow();
  CDirectShow(const CDirectShow&) = delete;
  CDirectShow& operator=(const CDirectShow&) = delete;
  // Stops the music, lets the track go and forgets the current and the stored track.
  void Reset();

  // Empty name: Stop, no current track, false. The current track's name: true, nothing reloaded
  // (a playing track plays on). Another name: it becomes the current track, then LoadFile.
  bool SetTrack(const std::string& name);
  // Stops and drops the current graph, then loads data root + "bgm\" + name, not started. A file
  // that cannot be played (missing, damaged, WMA): the file-open box captioned
  // "CDirectShow::LoadFile" and false; Play then plays nothing. Empty name: false, nothing done.
  bool LoadFile(const std::string& name);
  // Starts the loaded track from the beginning unless it plays already; sets playing and looping.
  // Nothing when there is no current track or no LoadFile was tried for it.
  void Play();
  // Stops the track (the next Play starts from the beginning); looping keeps its value.
  void Stop();
  // Once per frame, before the mode's update: restarts a playing, looping track that reached its end.
  void CheckLoop();
  // The script's store_bgm and pull_out_bgm: remember the current track; SetTrack the stored
  // one (its result ignored, not started).
  void StoreTrack() { stored_ = current_; }
  void PullOutTrack();
  // The music start of the screens and of play start: SetTrack(Track(id)); when it succeeds,
  // Play. An empty or absent id therefore stops the music, without a box.
  void StartById(const CBGMDBMgr& table, const std::string& id);

  const std::string& CurrentTrack() const { return current_; }
  const std::string& StoredTrack() const { return stored_; }
  bool IsPlaying() const { return playing_; }
  bool IsLooping() const { return looping_; }

 private:
  // What DirectShow's filter graph was: none, built but nothing rendered, or a playable track.
  enum class Graph { None, Failed, Loaded };
  Graph graph_ = Graph::None;
  bool playing_ = false;
  bool looping_ = false;
  std::string current_;
  std::string stored_;
};

// The process-wide music table and music player.
CBGMDBMgr& GetBGMDBMgr();
CDirectShow& GetMusicPlayer();
// GetMusicPlayer().StartById(GetBGMDBMgr(), id).
void StartMusicById(const std::string& id);
