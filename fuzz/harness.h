#pragma once
// What every fuzz target shares: a private data root made once per process, the null backend,
// and a guard that turns the game's fatal-data exit into a return from the reader.
//
// A target writes the input bytes to the file its reader opens (WriteDataFile), then calls the
// reader inside RunReader. Readers end the process on some fatal data errors (ExitProcess, after
// their box); inside RunReader the exit hook throws instead, so the fuzzer goes on with the next
// input and the reader's locals are unwound (a leak check still sees what the reader kept).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The data root of this process (created on first call, removed at exit), with basic_data/.
const std::string& DataRoot();

// Writes bytes as they are to a file under the data root ('/' separators), replacing it.
void WriteDataFile(const std::string& relative, std::string_view bytes);

// Back to the state of a fresh process between inputs: the null backend with no boxes, the
// default configuration, the data root in force, no cached listings.
void ResetState();

// Runs the reader; true when it returned, false when it asked to end the process.
template <class Reader>
bool RunReader(Reader&& reader);

// Details of RunReader.
struct ExitRequested {
  int code;
};
void ArmExitHook();

template <class Reader>
bool RunReader(Reader&& reader) {
  ArmExitHook();
  try {
    reader();
  } catch (const ExitRequested&) {
    return false;
  }
  return true;
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
