#pragma once
// The line scanner through which every model file is read.
//
// It behaves as CLoader does on the same file (the C runtime's text mode: CR LF read as LF, a
// Ctrl-Z ending the file; a NUL byte ending the line for every search) but holds the whole file
// in memory (a regular file is mapped; text mode is applied once the lines meet a CR, Ctrl-Z or
// NUL, the text before it reading the same either way) and hands out the current line as a
// view, so that a 50 MB document is scanned at memory speed: one pass finds a line's end and
// what Content needs. Positions are offsets into the text as read; only the scanner uses them.
//
// Numbers convert exactly as the table parsers' ToFloat and ToInt do (atof to a 32-bit float,
// atoi with saturation), split at spaces by the shared split rule, tokens cut to kMaxTokenBytes
// (model/number_parser.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/number_parser.h"

class CModelScanner {
 public:
  CModelScanner() = default;
  CModelScanner(const CModelScanner&) = delete;
  CModelScanner& operator=(const CModelScanner&) = delete;
  ~CModelScanner() { Close(); }

  // Opens a game path and reads it whole; prints "not open file\n" and returns false when it
  // cannot be opened or read.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return open_; }

  // Reads the next line, up to and including its '\n'. Reaching the end of the text (with or
  // without characters before it) sets the end-of-file state, as feof would.
  void ReadLine();
  void TrimLeadingSpaces();
  // ReadLine and TrimLeadingSpaces until the line begins with prefix (true) or the file ends.
  bool SeekLine(std::string_view prefix);
  bool LineStartsWith(std::string_view text) const;
  bool LineContains(std::string_view text) const;
  // CLoader::GetQuoted: after the first '"' from the first occurrence of name, up to the next
  // '"' or '\n'; empty when name does not occur.
  std::string GetQuoted(std::string_view name) const;
  // CLoader::ExtractElementText of the current line, as a view (the line is not changed).
  std::string_view Content() const;
  // The count="N" attribute of the line's start tag (before its first '>'): false when the tag has
  // none or its value is no whole number in quotes.
  bool TagCount(std::size_t& out) const;
  // The content split at spaces, converted like atof / atoi. out is replaced.
  void ContentFloats(std::vector<float>& out) const;
  void ContentInts(std::vector<std::int32_t>& out) const;
  std::vector<std::string> ContentWords() const;

  std::string_view Line() const { return {lineBegin_, static_cast<std::size_t>(lineEnd_ - lineBegin_)}; }
  bool IsEof() const { return !open_ || eof_; }
  void Rewind() { Seek(0); }
  std::size_t Tell() const { return pos_; }
  void Seek(std::size_t position);

 private:
  void TakeText(const char* data, std::size_t size);
  // From the first NUL, CR or Ctrl-Z on, the file is read in text mode (TakeText). The text
  // before that byte reads the same either way, so the positions given out stay valid.
  void EnterTextMode();
  void Unmap();

  const char* text_ = "";
  std::size_t size_ = 0;
  std::string owned_;  // the text when it is not the mapping itself
  void* map_ = nullptr;
  std::size_t mapSize_ = 0;
  std::size_t pos_ = 0;
  const char* lineBegin_ = nullptr;
  const char* lineEnd_ = nullptr;  // the line's '\n' included
  bool eof_ = false;
  bool open_ = false;
  bool hasNul_ = false;
  // A mapped file is checked for text-mode bytes line by line as it is read (one pass with the
  // line's other searches); cleanEnd_ is how far it holds none. textMode_: checked or converted
  // as a whole.
  bool textMode_ = false;
  std::size_t cleanEnd_ = 0;
  // The current line's first '>' and its first '<' two bytes after it on (null when absent),
  // when lineScanned_: what Content needs, found in the same pass as the line's end.
  bool lineScanned_ = false;
  const char* lineGt_ = nullptr;
  const char* lineLt_ = nullptr;
  // The long lines read so far, in order: the loader passes over the file more than once, and
  // the number arrays are single lines of megabytes. Offsets; kNone for an absent '>' or '<'.
  struct CKnownLine {
    std::size_t begin, end, gt, lt;
    bool scanned;
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<CKnownLine> longLines_;
};

// What ReadLine and Content need of a line, in one pass from begin (up to end): the first '\n'
// or the first NUL, CR or Ctrl-Z, whichever comes first (the other is null), the first '>'
// before it, and the first '<' before it from two bytes after that '>' on. Null when absent.
struct CLineScan {
  const char* newline = nullptr;
  const char* special = nullptr;
  const char* gt = nullptr;
  const char* lt = nullptr;
};
// On the widest vectors the processor offers.
CLineScan ScanLine(const char* begin, const char* end);
// The same through the C library's searches (on processors without those vectors).
CLineScan ScanLineBySearches(const char* begin, const char* end);

// Number arrays a load fills and drops, kept from one load to the next: fresh memory costs a page
// fault per 4 KB on first touch, which for a 1 MB model is as much as parsing it. One set per
// thread; a load empties what it uses before filling it, and nothing holds them between loads.
struct CModelScratch {
  std::vector<float> floats, moreFloats;
  std::vector<std::int32_t> ints, moreInts;
};
CModelScratch& ModelScratch();
// Frees the arrays that grew past what a game's models need (kept otherwise), so that one huge
// file does not hold its memory for the rest of the run.
void ReleaseLargeModelScratch();

// False with the reason when fewer than the count the current line's tag declares were read from
// it (a file cut inside the array); an array whose tag declares no count is taken as it is.
bool HoldsDeclaredCount(const CModelScanner& scanner, std::size_t read, std::string_view what, std::string& reason);

