#include "core/process_state.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

struct Entry {
  const char* name;
  ResetStage stage;
  ProcessStateReset::Function reset;
};

// A function-local static: registrars in other files run during static initialisation, in an
// order the language leaves open, and must find the list already made.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

bool RunsBefore(const Entry& a, const Entry& b) {
  if (a.stage != b.stage) return a.stage < b.stage;
  return std::strcmp(a.name, b.name) < 0;
}

}  // namespace

ProcessStateReset::ProcessStateReset(const char* name, ResetStage stage, Function reset) {
  std::vector<Entry>& entries = Entries();
  assert(std::none_of(entries.begin(), entries.end(),
                      [name](const Entry& e) { return std::strcmp(e.name, name) == 0; }));
  const Entry entry{name, stage, reset};
  entries.insert(std::upper_bound(entries.begin(), entries.end(), entry, RunsBefore), entry);
}

void ResetProcessState() {
  for (const Entry& entry : Entries()) entry.reset();
}

std::vector<std::string> ProcessStateResetNames() {
  std::vector<std::string> names;
  for (const Entry& entry : Entries()) names.emplace_back(entry.name);
  return names;
}
