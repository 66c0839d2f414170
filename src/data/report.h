#pragma once
// Reports to the player: modal message boxes captioned with the failing operation's tag
// ("Class::Method"). Every text and caption given here is Shift-JIS; the box gets UTF-8.
// The cursor is shown before every box; the information and question forms hide it again after,
// the error forms leave it visible (the program normally stops loading or ends after them).
// What happens after a report is the caller's decision.

#include <string>

// "ファイルのオープンに失敗" + "\n" + detail, error style.
void ReportFileOpenError(const std::string& detail, const std::string& tag);
// "失敗" + "\n" + detail, error style.
void ReportFailure(const std::string& detail, const std::string& tag);
void ShowInfo(const std::string& text, const std::string& caption);
// True only for the yes button.
bool AskYesNo(const std::string& text, const std::string& caption);

// A game path as Shift-JIS text for a report: the data root (a UTF-8 host path) converted, the
// rest (already Shift-JIS) kept.
std::string GamePathForReport(const std::string& gamePath);
