#pragma once
// A variable store of scripts: named integer values (an object's own "s." store, the
// play-through's "g." store, the process's "tmp." store). Names are kept whole, prefix included,
// in byte order. A variable exists from its first Set, Add or Get on: reading a missing one
// creates it with 0, so a global that a script only tested is saved from then on.

#include <cstdint>
#include <map>
#include <string>

class CVariable {
 public:
  virtual ~CVariable() = default;
  virtual void Clear() { values_.clear(); }
  virtual void Set(const std::string& name, std::int32_t value) { values_[name] = value; }
  // Wraps around at the int32 range as the game's 32-bit arithmetic did.
  virtual void Add(const std::string& name, std::int32_t value) {
    std::int32_t& stored = values_[name];
    stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) + static_cast<std::uint32_t>(value));
  }
  virtual std::int32_t Get(const std::string& name) { return values_[name]; }
  virtual bool Empty() const { return values_.empty(); }

  const std::map<std::string, std::int32_t>& Values() const { return values_; }

 protected:
  std::map<std::string, std::int32_t> values_;
};

// The "tmp." store: one per process, from start to exit. New games and loads keep it and saves
// never write it; only the process reset empties it.
CVariable& GetTemporaryVariables();
