/*
 * Builds message boxes from Shift-JIS text and converts it to UTF-8 only in Show, just before
 * display. The cursor is made visible before each box. ShowInfo and AskYesNo hide it again
 * afterwards, while the two error reports leave it visible.
 */
#include "data/report.h"

#include "data/file_system.h"
#include "data/sjis.h"
#include "platform/services.h"

namespace {

void ShowCursorForBox() { platform::Get().cursor.ShowUntilVisible(); }

void HideCursorAfterBox() { platform::Get().cursor.HideUntilHidden(); }

bool Show(platform::BoxStyle style, const std::string& text, const std::string& caption) {
  platform::IMessageBox* box = platform::Get().messageBox;
  // With no message box service nothing is shown, and AskYesNo therefore answers no.
  if (box == nullptr) return false;
  return box->Show(style, SjisToUtf8(text), SjisToUtf8(caption));
}

const std::string& FileOpenPhrase() {
  // Converted to Shift-JIS because it is joined with the caller's detail, and Show converts the
  // joined text as a whole.
  static const std::string phrase = Utf8ToSjis("ファイルのオープンに失敗");
  return phrase;
}

const std::string& FailurePhrase() {
  static const std::string phrase = Utf8ToSjis("失敗");
  return phrase;
}

}  // namespace

void ReportFileOpenError(const std::string& detail, const std::string& tag) {
  ShowCursorForBox();
  Show(platform::BoxStyle::Error, FileOpenPhrase() + "\n" + detail, tag);
}

void ReportFailure(const std::string& detail, const std::string& tag) {
  ShowCursorForBox();
  Show(platform::BoxStyle::Error, FailurePhrase() + "\n" + detail, tag);
}

void ShowInfo(const std::string& text, const std::string& caption) {
  ShowCursorForBox();
  Show(platform::BoxStyle::Info, text, caption);
  HideCursorAfterBox();
}

bool AskYesNo(const std::string& text, const std::string& caption) {
  ShowCursorForBox();
  const bool yes = Show(platform::BoxStyle::Question, text, caption);
  HideCursorAfterBox();
  return yes;
}

std::string GamePathForReport(const std::string& gamePath) {
  const std::string& root = GetDataRoot();
  if (!root.empty() && gamePath.compare(0, root.size(), root) == 0) {
    // The root is UTF-8 and the rest Shift-JIS, so the root is converted to give the path a single
    // encoding.
    return Utf8ToSjis(root) + gamePath.substr(root.size());
  }
  return gamePath;
}
