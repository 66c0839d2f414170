#include "data/event_log.h"

#include "core/process_state.h"

EventLog& EventLog::Get() {
  static EventLog log;
  return log;
}

bool EventLog::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "w");
  return file_ != nullptr;
}

void EventLog::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void EventLog::Write(const std::string& kind, const std::string& details) {
  if (file_ == nullptr) return;
  std::string line = std::to_string(frame_) + " " + kind;
  if (!details.empty()) line += " " + details;
  // One event is one line: the text of a box may hold line breaks.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed per line: a crash or a fatal exit must not lose what led to it.
  std::fflush(file_);
}

EventLog::~EventLog() { Close(); }

namespace {
const ProcessStateReset kEventLogReset("event log", ResetStage::Data, [] {
  EventLog::Get().Close();
  EventLog::Get().SetFrame(0);
});
}  // namespace
