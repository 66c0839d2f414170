/*
 * Holds an amount between 0 and a maximum by sending every change through Store, which clamps and
 * logs.
 */
#include "world/money.h"

#include <string>

#include "core/math.h"
#include "data/event_log.h"

bool CMoney::Init() {
  // Set before Store, which clamps against it.
  max_ = 9999;
  Store(999);
  return true;
}

void CMoney::Add(std::int64_t delta) { Store(std::int64_t{amount_} + delta); }

void CMoney::SetAmount(std::int64_t amount) { Store(amount); }

void CMoney::SetMax(std::int64_t max) {
  max_ = max < 0 ? 0 : ClampToInt32(max);
  Clamp();
}

void CMoney::Clamp() { Store(amount_); }

void CMoney::Store(std::int64_t amount) {
  const std::int32_t old = amount_;
  if (amount > max_) amount = max_;
  // With 999 held, Add(-2000) arrives as -1001, is stored as 0 and logs "999 0".
  if (amount < 0) amount = 0;
  amount_ = static_cast<std::int32_t>(amount);
  if (amount_ != old) EventLog::Get().Write("money", std::to_string(old) + " " + std::to_string(amount_));
}
