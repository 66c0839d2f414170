/*
 * Builds JSON text by appending to a single string, with no tree kept in between. A value or an
 * opening bracket first passes through Key, which writes the comma, line break, indent and name it
 * needs. Two stacks, pushed and popped together, hold the state of the open containers, and their
 * depth sets the indent. Each End call needs a matching Begin before it, because Close reads the
 * top of both stacks.
 */
#include "core/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string JsonWriter::Quote(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

// With no container open nothing is written, and inside an array only the name is dropped. The
// second member of an object at depth 2 gets a comma, a line break, four spaces and its name.
void JsonWriter::Key(std::string_view key) {
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
    out_ += '\n';
    out_.append(first_.size() * 2, ' ');
    if (!isArray_.back()) {
      out_ += Quote(key);
      out_ += ": ";
    }
  }
}

void JsonWriter::Open(std::string_view key, char bracket, bool isArray) {
  // Key must run before the pushes, so that the comma and indent follow the parent's state and not
  // the new container's.
  Key(key);
  out_ += bracket;
  first_.push_back(true);
  isArray_.push_back(isArray);
}

void JsonWriter::Close(char bracket) {
  bool empty = first_.back();
  first_.pop_back();
  isArray_.pop_back();
  // An empty container closes on the same line, as {} or []. Otherwise the bracket gets its own
  // line at the parent's indent, since the pop has already happened.
  if (!empty) {
    out_ += '\n';
    out_.append(first_.size() * 2, ' ');
  }
  out_ += bracket;
  if (first_.empty()) out_ += '\n';
}

JsonWriter& JsonWriter::BeginObject(std::string_view key) {
  Open(key, '{', false);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  Close('}');
  return *this;
}

JsonWriter& JsonWriter::BeginArray(std::string_view key) {
  Open(key, '[', true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  Close(']');
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view key, std::string_view utf8) {
  Key(key);
  out_ += Quote(utf8);
  return *this;
}

JsonWriter& JsonWriter::Int(std::string_view key, long long value) {
  Key(key);
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Float(std::string_view key, float value) {
  Key(key);
  if (!std::isfinite(value)) {
    out_ += "null";  // JSON has no infinities
    return *this;
  }
  char buf[32];
  // Without a precision, to_chars gives the shortest text that reads back as the same float,
  // whatever the locale: 0.1f becomes 0.1.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, ec == std::errc() ? ptr : buf);
  return *this;
}

JsonWriter& JsonWriter::Bool(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null(std::string_view key) {
  Key(key);
  out_ += "null";
  return *this;
}
