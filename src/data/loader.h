#pragma once
// The one reader of every text file of the game: CLoader (an open data file and the current
// line) and the split, trim and search operations on that line. Every file is opened through
// data/file_system.h.
//
// Every operation works on the current line in place. The line is NUL-terminated and keeps the
// '\n' it was read with; operations never read past its end, whatever the bytes are.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/line_reader.h"

class CLoader {
 public:
  CLoader();
  CLoader(const CLoader&) = delete;
  CLoader& operator=(const CLoader&) = delete;
  virtual ~CLoader();

  // Reads the next line; returns what CLineReader::ReadLine returns (0 at the end, -1 when the
  // line did not fit in memory; both leave an empty line).
  virtual int ReadLine();
  virtual const char* GetLine();
  // The characters after the first '"' found from the first occurrence of name (the search for
  // '"' starts at the occurrence itself, so a name that occurs inside a longer word matches
  // there), up to the next '"' or the end of the line ('\n' excluded). Empty when the name does
  // not occur or no '"' follows it. At most kMaxTokenBytes bytes.
  virtual std::string GetQuoted(const char* name);
  // Reads lines (leading spaces trimmed) until one begins with prefix (true) or the file ends
  // (false).
  virtual bool SeekLine(const char* prefix);
  virtual bool LineContains(const char* text);
  virtual bool LineStartsWith(const char* text);
  virtual std::vector<std::string> Split(char separator);
  virtual std::vector<std::string> SplitWords();
  virtual std::vector<float> SplitFloats();
  virtual std::vector<std::int32_t> SplitInts();
  // Replaces the line by the text of an element written on one line: the characters after the
  // first '>' found from the second character on, up to (not including) the next '<' that
  // follows at least one copied character, or to the end of the line. "<a></a>" thus gives
  // "</a>". A line without '>' becomes empty.
  virtual void ExtractElementText();
  virtual void TrimLeading(char c);
  // Spaces only: tabs are kept.
  virtual void TrimLeadingSpaces();
  virtual void RemoveAll(char c);
  // The end of the file (or a Ctrl-Z) was reached; true when no file is open.
  virtual bool IsEof();
  virtual void Rewind();
  virtual void SavePosition();
  virtual void RestorePosition();
  // Opens a game path for reading (closing any file open before); prints "not open file\n" and
  // returns false when it cannot be opened.
  virtual bool Open(const std::string& path);
  virtual void Close();

  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Seek(long offset);

  std::FILE* file_ = nullptr;
  std::int32_t savedPosition_ = 0;
  std::unique_ptr<CLineReader> reader_;
};
