#pragma once
// A variable store of scripts: named integer values (an object's own "s." store, the
// play-through's "g." store). The operations of the expressions arrive with them.

#include <cstdint>
#include <map>
#include <string>

class CVariable {
 public:
  virtual ~CVariable() = default;
  virtual void Clear() { values_.clear(); }
  virtual bool Empty() const { return values_.empty(); }

 protected:
  std::map<std::string, std::int32_t> values_;
};
