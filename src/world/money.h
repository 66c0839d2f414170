#pragma once
// The player's money: an amount kept within 0 ... a maximum after every change. The session of a
// play-through holds the one instance; the status's reward pays into it, scripts, the shop and
// saves change it. Every change of the amount writes "money OLD NEW" to the event log.
//
// Sums are formed in 64 bits and then clamped, so no delta, however large, wraps the amount.

#include <cstdint>

class CMoney {
 public:
  CMoney() = default;
  virtual ~CMoney() = default;
  CMoney(const CMoney&) = default;
  CMoney& operator=(const CMoney&) = default;

  // Amount 999, maximum 9999.
  virtual bool Init();
  virtual void Add(std::int64_t delta);
  virtual std::int32_t GetAmount() const { return amount_; }
  virtual std::int32_t GetMax() const { return max_; }
  virtual void SetAmount(std::int64_t amount);
  // A negative maximum counts as 0, so the amount always has a range to stay in.
  virtual void SetMax(std::int64_t max);
  virtual void Clamp();

 private:
  void Store(std::int64_t amount);

  std::int32_t amount_ = 999;
  std::int32_t max_ = 9999;
};
