#pragma once
// The event log of automated runs: one line per observable event ("FRAME KIND DETAILS"), for
// example "120 sound decision", "121 mode 0 5", "300 box CAPTION TEXT", "400 exit 0". Every
// subsystem may write to it; it is closed (and every write a no-op) unless --log opened it.
// Details are UTF-8.

#include <cstdio>
#include <string>

class EventLog {
 public:
  static EventLog& Get();

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  // The frame number written in front of every line (0 before the first frame).
  void SetFrame(long long frame) { frame_ = frame; }
  long long Frame() const { return frame_; }
  void Write(const std::string& kind, const std::string& details);

  ~EventLog();

 private:
  std::FILE* file_ = nullptr;
  long long frame_ = 0;
};
