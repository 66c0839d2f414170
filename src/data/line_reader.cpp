#include "data/line_reader.h"

#include <cstdlib>

namespace {
constexpr int kCtrlZ = 0x1A;

// A file is read by one thread at a time, so the stream's lock taken by getc for every byte buys
// nothing; the unlocked read is a third of a script load.
int NextByte(std::FILE* file) { return getc_unlocked(file); }
}  // namespace

CLineReader::CLineReader(std::int32_t maxCapacity)
    : maxCapacity_(maxCapacity < kInitialCapacity ? kInitialCapacity : maxCapacity) {}

CLineReader::~CLineReader() { Free(); }

void CLineReader::Free() {
  std::free(buffer_);
  buffer_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

char* CLineReader::GetBuffer() { return buffer_ != nullptr ? buffer_ : empty_; }

int CLineReader::PushChar(char c) {
  if (length_ >= capacity_) {
    // Comparing with half the limit keeps the doubling from passing it: with a limit of 3000, 1024
    // grows to 2048, and the next growth fails because 2048 > 1500.
    if (capacity_ > maxCapacity_ / 2) {
      Free();
      return 1;
    }
    std::int32_t grown = capacity_ == 0 ? kInitialCapacity : capacity_ * 2;
    void* p = std::realloc(buffer_, static_cast<std::size_t>(grown));
    // A failed realloc leaves the old block allocated, so buffer_ must still point to it when Free
    // runs.
    if (p == nullptr) {
      Free();
      return 1;
    }
    buffer_ = static_cast<char*>(p);
    capacity_ = grown;
  }
  buffer_[length_++] = c;
  return 0;
}

int CLineReader::ReadLine(std::FILE* file) {
  length_ = 0;
  int count = 0;
  bool failed = false;
  if (file != nullptr && !textEnd_) {
    for (;;) {
      int c = NextByte(file);
      if (c == EOF) break;
      if (c == kCtrlZ) {
        textEnd_ = true;
        break;
      }
      if (c == '\r') {
        int next = NextByte(file);
        if (next == '\n') {
          c = '\n';
        } else if (next != EOF) {
          std::ungetc(next, file);
        }
      }
      ++count;
      if (!failed && PushChar(static_cast<char>(c)) != 0) failed = true;
      if (c == '\n') break;
    }
  }
  if (failed) {
    // The fragment that fitted is dropped with the rest of its line, so that the part after the
    // failure is never taken for a line of its own.
    return -1;
  }
  if (PushChar('\0') != 0) return -1;
  return count;
}
