#pragma once
// The line scanner through which every model file is read.
//
// It behaves as CLoader does on the same file (the C runtime's text mode: CR LF read as LF, a
// Ctrl-Z ending the file; a NUL byte ending the line for every search) but holds the whole file
// in memory (mapped when it is a regular file without CR LF) and hands out the current line as
// a view, so that a 50 MB document is scanned at memory speed. Positions are offsets into the text as read; only the scanner itself uses them.
//
// Numbers convert exactly as the table parsers' ToFloat and ToInt do (atof to a 32-bit float,
// atoi with saturation), split at spaces by the shared split rule, tokens cut to kMaxTokenBytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Where the long lines read so far end (begin, end offsets, in order): the loader passes over
  // the file more than once, and the number arrays are single lines of megabytes.
  std::vector<std::pair<std::size_t, std::size_t>> longLines_;
};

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

// atof of a token as ToFloat gives it, without a copy (begin..end need not be NUL-terminated).
float ScanFloat(const char* begin, const char* end);
// atoi of a token as ToInt gives it.
std::int32_t ScanInt(const char* begin, const char* end);
// The split of text at spaces (the shared split rule; the text ends at '\n' or its end),
// converted like atof / atoi and appended to out.
void SplitFloatsInto(std::string_view text, std::vector<float>& out);
void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out);
