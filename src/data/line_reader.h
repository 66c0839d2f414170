#pragma once
// The line reader under every text file of the game.
//
// Files are opened in binary and the reader does what the Windows C runtime's text mode did for
// the game: CR LF becomes LF (a lone CR stays), and a Ctrl-Z byte (0x1A) ends the file; it stays
// the end until the owner seeks (ClearTextEnd). Stream positions stay raw byte offsets, so a
// saved position can be sought back to exactly.

#include <cstdint>
#include <cstdio>

class CLineReader {
 public:
  // Growth stops at maxCapacity bytes (a line longer than that fails with -1); the default is
  // the largest buffer an int32 length can describe.
  explicit CLineReader(std::int32_t maxCapacity = kMaxCapacity);
  CLineReader(const CLineReader&) = delete;
  CLineReader& operator=(const CLineReader&) = delete;
  virtual ~CLineReader();

  // Reads up to and including the next '\n' and stores a NUL after it. Returns the number of
  // characters read (the '\n' included, the NUL not): 0 at the end of the file, -1 when the
  // buffer could not grow (the rest of that line is skipped, the line is left empty).
  virtual int ReadLine(std::FILE* file);
  // The current line, NUL-terminated; never null (an empty line before the first read).
  virtual char* GetBuffer();
  // Appends one byte; 0 on success, 1 when the buffer could not grow (it is then freed).
  virtual int PushChar(char c);

  // Bytes stored by the last read, the NUL included (0 before the first read).
  std::int32_t Length() const { return length_; }
  std::int32_t Capacity() const { return capacity_; }
  // A Ctrl-Z was read: the file is at its end for this reader until ClearTextEnd.
  bool AtTextEnd() const { return textEnd_; }
  void ClearTextEnd() { textEnd_ = false; }

  static constexpr std::int32_t kMaxCapacity = 0x40000000;
  static constexpr std::int32_t kInitialCapacity = 1024;

 private:
  void Free();

  char* buffer_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t capacity_ = 0;
  std::int32_t maxCapacity_;
  bool textEnd_ = false;
  char empty_[1] = {0};
};
