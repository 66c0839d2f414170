/*
 * Walks an open data file line by line and edits or searches the current line, which lives in the
 * reader's buffer. ReadLine replaces that line; the trim, extract and remove operations shorten it
 * in place, so their order matters and the original text is gone until the line is read again. The
 * split operations leave the line as it is and return new values. Seeking moves the file only: the
 * current line stays until the next ReadLine.
 */
#include "data/loader.h"

#include <cstring>

#include "data/convert.h"
#include "data/file_system.h"

CLoader::CLoader() : reader_(std::make_unique<CLineReader>()) {}

CLoader::~CLoader() { Close(); }

int CLoader::ReadLine() { return reader_->ReadLine(file_); }

const char* CLoader::GetLine() { return reader_->GetBuffer(); }

std::string CLoader::GetQuoted(const char* name) {
  const char* line = reader_->GetBuffer();
  if (name == nullptr) return {};
  const char* at = std::strstr(line, name);
  if (at == nullptr) return {};
  const char* open = std::strchr(at, '"');
  if (open == nullptr) return {};
  const char* begin = open + 1;
  const std::size_t length = std::strcspn(begin, "\"\n");
  return CutSjis(std::string(begin, length), kMaxTokenBytes);
}

bool CLoader::SeekLine(const char* prefix) {
  for (;;) {
    // The prefix is tested before the end of the file, because a last line without '\n' already
    // sets the end flag while it still holds text. At the end the line is empty, so an empty
    // prefix matches there too.
    ReadLine();
    TrimLeadingSpaces();
    if (LineStartsWith(prefix)) return true;
    if (IsEof()) return false;
  }
}

bool CLoader::LineContains(const char* text) {
  return text != nullptr && std::strstr(reader_->GetBuffer(), text) != nullptr;
}

bool CLoader::LineStartsWith(const char* text) {
  return text != nullptr && std::strncmp(reader_->GetBuffer(), text, std::strlen(text)) == 0;
}

std::vector<std::string> CLoader::Split(char separator) { return SplitText(reader_->GetBuffer(), separator); }

std::vector<std::string> CLoader::SplitWords() { return Split(' '); }

std::vector<float> CLoader::SplitFloats() {
  std::vector<float> values;
  for (const std::string& token : SplitWords()) values.push_back(ToFloat(token));
  return values;
}

std::vector<std::int32_t> CLoader::SplitInts() {
  std::vector<std::int32_t> values;
  for (const std::string& token : SplitWords()) values.push_back(ToInt(token));
  return values;
}

void CLoader::ExtractElementText() {
  char* line = reader_->GetBuffer();
  if (line[0] == '\0') return;
  // The search skips the first character, so a '>' at the very start does not count.
  // "<name>abc</name>" becomes "abc".
  const char* close = std::strchr(line + 1, '>');
  if (close == nullptr) {
    line[0] = '\0';
    return;
  }
  const char* from = close + 1;
  std::size_t n = 0;
  while (from[n] != '\0' && !(from[n] == '<' && n > 0)) ++n;
  // The text lies after its own source position, so the copy may overlap only forwards.
  std::memmove(line, from, n);
  line[n] = '\0';
}

void CLoader::TrimLeading(char c) {
  char* line = reader_->GetBuffer();
  if (c == '\0') return;
  std::size_t skip = 0;
  while (line[skip] == c) ++skip;
  // The regions overlap, hence memmove; the + 1 takes the NUL along. For two spaces before "ab",
  // skip is 2 and three bytes move.
  if (skip > 0) std::memmove(line, line + skip, std::strlen(line + skip) + 1);
}

void CLoader::TrimLeadingSpaces() { TrimLeading(' '); }

void CLoader::RemoveAll(char c) {
  char* line = reader_->GetBuffer();
  if (c == '\0') return;
  // Steps over double-byte characters, so a '\' that ends one (ソ, 表) is kept.
  std::size_t out = 0;
  for (std::size_t in = 0; line[in] != '\0';) {
    const std::size_t n = SjisCharBytes(line + in);
    if (n == 1 && line[in] == c) {
      ++in;
      continue;
    }
    for (std::size_t k = 0; k < n; ++k) line[out++] = line[in++];
  }
  line[out] = '\0';
}

// The end flag is set only once a read runs into the end. After a last line that ends in '\n' this
// is still false, and one more ReadLine, returning 0, makes it true.
bool CLoader::IsEof() { return file_ == nullptr || reader_->AtTextEnd() || std::feof(file_) != 0; }

void CLoader::Seek(long offset) {
  if (file_ == nullptr) return;
  std::fseek(file_, offset, SEEK_SET);
  std::clearerr(file_);
  // Without this, a Ctrl-Z met earlier would make every later ReadLine return 0, even from the new
  // position.
  reader_->ClearTextEnd();
}

void CLoader::Rewind() { Seek(0); }

void CLoader::SavePosition() {
  if (file_ == nullptr) return;
  const long position = std::ftell(file_);
  // A position that ftell cannot give, or that does not fit 32 bits, is stored as 0, so
  // RestorePosition then goes to the start of the file.
  savedPosition_ = position < 0 || position > 0x7FFFFFFF ? 0 : static_cast<std::int32_t>(position);
}

void CLoader::RestorePosition() { Seek(savedPosition_); }

bool CLoader::Open(const std::string& path) {
  Close();
  file_ = OpenDataFile(path, "rb");
  if (file_ == nullptr) {
    std::printf("not open file\n");
    return false;
  }
  return true;
}

void CLoader::Close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // Done even when no file was open, so that neither the text end nor a saved position carries
  // over into the next file.
  reader_->ClearTextEnd();
  savedPosition_ = 0;
}
