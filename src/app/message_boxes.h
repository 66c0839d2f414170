#pragma once
// Message boxes of automated runs: printed instead of shown, and written to the event log.

#include <deque>

#include "platform/services.h"

// --no-dialogs: the box goes to stderr and takes its default answer (OK; No for a question,
// unless an input script queued an answer).
class ConsoleMessageBox : public platform::IMessageBox {
 public:
  bool Show(platform::BoxStyle style, const std::string& text, const std::string& caption) override;
  void QueueAnswer(bool yes) { answers_.push_back(yes); }

 private:
  std::deque<bool> answers_;
};

// Puts every box in the event log ("box CAPTION TEXT"), then shows it with the inner box.
class LoggingMessageBox : public platform::IMessageBox {
 public:
  explicit LoggingMessageBox(platform::IMessageBox& inner) : inner_(inner) {}
  bool Show(platform::BoxStyle style, const std::string& text, const std::string& caption) override;

 private:
  platform::IMessageBox& inner_;
};
