#pragma once
// A small JSON writer for the state dump: objects, arrays, strings (UTF-8), numbers, booleans.
// Keys are written in the order given, so two dumps of the same state are byte-identical.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  JsonWriter& BeginObject(std::string_view key = {});
  JsonWriter& EndObject();
  JsonWriter& BeginArray(std::string_view key = {});
  JsonWriter& EndArray();
  JsonWriter& String(std::string_view key, std::string_view utf8);
  JsonWriter& Int(std::string_view key, long long value);
  JsonWriter& Float(std::string_view key, float value);
  JsonWriter& Bool(std::string_view key, bool value);
  JsonWriter& Null(std::string_view key);
  const std::string& Text() const { return out_; }

  static std::string Quote(std::string_view utf8);

 private:
  void Key(std::string_view key);
  void Open(std::string_view key, char bracket, bool isArray);
  void Close(char bracket);
  std::string out_;
  std::vector<bool> first_;   // per open container: nothing written in it yet
  std::vector<bool> isArray_;
};
