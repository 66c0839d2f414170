/*
 * Keeps notices in posting order and logs each post and each successful take in UTF-8.
 */
#include "game/event_board.h"

#include "data/event_log.h"
#include "data/sjis.h"

void CEventBoard::PostEvent(const std::string& kind, const std::string& param) {
  if (param.empty()) return;
  CBulletinBoard notice;
  notice.kind = kind;
  notice.param = param;
  notices_.push_back(std::move(notice));
  EventLog::Get().Write("event", "post " + SjisToUtf8(kind) + " " + SjisToUtf8(param));
}

bool CEventBoard::TakeEvent(const std::string& kind, const std::string& param) {
  // Searches from the front and removes a single match, so two equal notices satisfy two takes.
  for (auto it = notices_.begin(); it != notices_.end(); ++it) {
    if (it->kind == kind && it->param == param) {
      notices_.erase(it);
      EventLog::Get().Write("event", "take " + SjisToUtf8(kind) + " " + SjisToUtf8(param));
      return true;
    }
  }
  return false;
}
