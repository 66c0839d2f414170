#pragma once
// A plain-text log file (the shader compile log). Numbers are written as the "C" locale writes
// them ('.' as decimal point, "%f" with six decimals), whatever the process locale. A closed log
// ignores every write; a log that cannot be opened stays closed and reports nothing.

#include <cstdio>
#include <string>

class CLog {
 public:
  CLog() = default;
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;
  virtual ~CLog();

  // Creates or truncates the file (a host path); false when it cannot be opened.
  virtual bool Open(const std::string& path);
  virtual void Close();
  virtual void WriteSeparator();
  virtual void WriteNewLine();
  virtual void WriteLine(const std::string& text);
  virtual void WriteWord(const std::string& text);
  virtual void WriteRepeated(char c, int count);
  virtual void WriteFloat(float x);
  virtual void WriteFloatLine(float x);
  virtual void WriteFloat2(float x, float y);
  virtual void WriteFloat3(float x, float y, float z);
  virtual void WriteFloat4(float x, float y, float z, float w);
  virtual void WriteIntLine(int n);
  virtual void WriteInt2Line(int a, int b);
  virtual void WriteInt3Line(int a, int b, int c);
  virtual void WriteInt(int n);
  virtual void WriteInt2(int a, int b);
  virtual void WriteInt3(int a, int b, int c);

  bool IsOpen() const { return file_ != nullptr; }

 private:
  void Put(const std::string& text);
  void PutFloats(const float* values, int count, char last);
  void PutInts(const int* values, int count, char last);

  std::FILE* file_ = nullptr;
};

// "%f" of x (widened to double) in the "C" locale.
std::string FormatFixed6(double x);
