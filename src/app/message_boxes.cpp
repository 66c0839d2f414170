/*
 * Answers message boxes without a user and puts boxes in the event log. The logging box writes its
 * entry before it calls the inner box and a question's answer after it, so the two entries enclose
 * whatever the inner box does.
 */
#include "app/message_boxes.h"

#include <cstdio>

#include "data/event_log.h"
#include "data/script_line.h"

bool ConsoleMessageBox::Show(platform::BoxStyle style, const std::string& text, const std::string& caption) {
  bool answer = true;
  const char* kind = "info";
  if (style == platform::BoxStyle::Error) kind = "error";
  if (style == platform::BoxStyle::Question) {
    kind = "question";
    // Each question uses up one queued answer, oldest first; info and error boxes leave the queue
    // alone.
    answer = false;
    if (!answers_.empty()) {
      answer = answers_.front();
      answers_.pop_front();
    }
  }
  // A box raised while a script line runs names that line, so the author finds the cause.
  std::fprintf(stderr, "[%s] %s\n%s%s\n", kind, caption.c_str(), text.c_str(), CurrentScriptLineSuffix().c_str());
  if (style == platform::BoxStyle::Question) std::fprintf(stderr, "-> %s\n", answer ? "はい" : "いいえ");
  std::fflush(stderr);
  return answer;
}

bool LoggingMessageBox::Show(platform::BoxStyle style, const std::string& text, const std::string& caption) {
  EventLog::Get().Write("box", caption + " " + text + CurrentScriptLineSuffix());
  bool answer = inner_.Show(style, text, caption);
  if (style == platform::BoxStyle::Question) EventLog::Get().Write("answer", answer ? "yes" : "no");
  return answer;
}
