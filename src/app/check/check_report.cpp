// The report, the checks every family shares (file references, numbers) and the run itself.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "app/check/check.h"
#include "app/check/check_local.h"
#include "core/process_state.h"
#include "data/convert.h"
#include "data/sjis.h"
#include "platform/services.h"

// Only stores the entry; sorting and dropping duplicates wait until Sorted. A line below 1, such
// as the 0 of a caller that has none, is raised to 1.
void CCheckReport::Problem(const std::string& file, int line, const std::string& message) {
  items_.push_back({file, line < 1 ? 1 : line, false, message});
}

void CCheckReport::Warning(const std::string& file, int line, const std::string& message) {
  items_.push_back({file, line < 1 ? 1 : line, true, message});
}

// Works on a copy, so entries can still be added afterwards. On the same line a problem comes
// before a warning, because false sorts before true. std::unique removes only neighbours, so it
// must follow the sort, and both use the same key.
std::vector<CheckProblem> CCheckReport::Sorted() const {
  std::vector<CheckProblem> sorted = items_;
  const auto key = [](const CheckProblem& p) { return std::tie(p.file, p.line, p.warning, p.message); };
  std::sort(sorted.begin(), sorted.end(), [&](const CheckProblem& a, const CheckProblem& b) { return key(a) < key(b); });
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [&](const CheckProblem& a, const CheckProblem& b) { return key(a) == key(b); }),
               sorted.end());
  return sorted;
}

// Counts after the duplicates are dropped, so that the number agrees with the printed lines. Each
// call sorts the entries again.
std::size_t CCheckReport::ProblemCount() const {
  const std::vector<CheckProblem> sorted = Sorted();
  return static_cast<std::size_t>(std::count_if(sorted.begin(), sorted.end(), [](const CheckProblem& p) { return !p.warning; }));
}

std::size_t CCheckReport::WarningCount() const { return Sorted().size() - ProblemCount(); }

// The file name is held in Shift-JIS and converted here, while the message is UTF-8 already and
// must not be converted again.
std::string CCheckReport::FormatLine(const CheckProblem& problem) {
  return SjisToUtf8(problem.file) + ":" + std::to_string(problem.line) + ": " + (problem.warning ? "warning: " : "") +
         problem.message;
}

std::string CCheckReport::CountLine(std::size_t problems, std::size_t warnings) {
  const auto count = [](std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  std::string line = problems == 0 ? std::string("no problems") : count(problems, "problem");
  if (warnings > 0) line += ", " + count(warnings, "warning");
  return line;
}

// Sorts once and counts along the way, so the count line describes exactly the lines above it.
void CCheckReport::Print(std::FILE* out) const {
  const std::vector<CheckProblem> sorted = Sorted();
  std::size_t problems = 0;
  for (const CheckProblem& problem : sorted) {
    std::fprintf(out, "%s\n", FormatLine(problem).c_str());
    if (!problem.warning) ++problems;
  }
  std::fprintf(out, "%s\n", CountLine(problems, sorted.size() - problems).c_str());
}

// ---------------------------------------------------------------------------------------------

CCheckLoader*& CurrentCheckLoader() {
  // A single pointer shared by the tracked records of every table type. ReadTrackedTable sets it
  // for the length of a walk and clears it afterwards; CTracked's constructor accepts null, but
  // its ParseLine needs a loader.
  static CCheckLoader* loader = nullptr;
  return loader;
}

std::string RelativeName(const std::string& gamePath) {
  // Callers append a folder directly to the data root, so cutting the root off as a plain prefix
  // leaves "model\x.dae" and the like. A path that does not begin with the root comes back whole.
  const std::string& root = GetDataRoot();
  if (gamePath.compare(0, root.size(), root) == 0) return gamePath.substr(root.size());
  return gamePath;
}

// A folder that cannot be resolved or opened gives an empty list and no line in the report.
std::vector<std::string> DataFolderFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::string host = ResolveDataPath(GetDataRoot() + folder);
  if (host.empty()) return names;
  DIR* dir = ::opendir(host.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || entry->d_type == DT_DIR) continue;
    names.push_back(Utf8ToSjis(name));
  }
  ::closedir(dir);
  // readdir promises no order; sorting makes the files be visited in the same order on every run.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Quote(const std::string& sjis) { return "\"" + SjisToUtf8(sjis) + "\""; }

bool CheckFileReference(CCheckReport& report, const std::string& file, int line, const std::string& gamePath,
                        const std::string& what, const std::string& why) {
  const std::string name = RelativeName(gamePath);
  // A file that is itself the subject of the line is "the file".
  const std::string subject = name == file ? std::string("the file") : what + " " + Quote(name);
  // The consequence is added to problems only; a file found by ignoring letter case can be opened,
  // so nothing follows from it.
  const std::string consequence = why.empty() ? std::string() : " (" + why + ")";
  // True tells the caller to go on and open the file. False means that a problem line has been
  // written, so the caller can stop without adding its own.
  switch (MatchDataPath(gamePath)) {
    case DataPathMatch::Exact:
      return true;
    case DataPathMatch::CaseOnly:
      report.Warning(file, line, subject + " is found only by ignoring letter case");
      return true;
    case DataPathMatch::Missing:
      report.Problem(file, line, subject + " is missing" + consequence);
      return false;
    case DataPathMatch::Refused:
      report.Problem(file, line, subject + " is refused: it lies outside the data root" + consequence);
      return false;
  }
  return false;
}

bool LooksLikeNonDecimalNumber(const std::string& part) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  if (i < part.size() && (part[i] == '+' || part[i] == '-')) ++i;
  std::string rest;
  // Nine characters are enough: the eight of "infinity" and one more to see whether the word goes
  // on.
  for (; i < part.size() && rest.size() < 9; ++i) {
    rest += static_cast<char>(std::tolower(static_cast<unsigned char>(part[i])));
  }
  const auto startsWith = [&rest](const char* prefix) { return rest.rfind(prefix, 0) == 0; };
  if (startsWith("0x")) return true;
  // "nan", "inf" and "infinity" as a whole word (a name such as "info" is no number).
  for (const char* word : {"infinity", "nan", "inf"}) {
    // "infinity" must be tried before "inf": as "inf" it would be followed by a letter and
    // rejected, since the first word that fits decides. "-inf" gives true, "info" false.
    if (!startsWith(word)) continue;
    const std::size_t n = std::string(word).size();
    return rest.size() == n || !std::isalpha(static_cast<unsigned char>(rest[n]));
  }
  return false;
}

void CheckDecimalValue(CCheckReport& report, const std::string& file, const CKeyLine& line) {
  // Stops at the first such part, so "1,nan,0x10" gives one line, about "nan".
  for (const std::string& part : SplitText(line.value, ',')) {
    if (LooksLikeNonDecimalNumber(part)) {
      report.Problem(file, line.line, line.key + "=" + SjisToUtf8(line.value) + ": \"" + SjisToUtf8(part) +
                                          "\" reads as 0 (numbers are decimal only)");
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

// The loaders' boxes, captured while the check runs: a problem the checker finds itself is
// reported with its own line, so these are only kept out of the way.
class CaptureBoxes : public platform::IMessageBox {
 public:
  bool Show(platform::BoxStyle, const std::string&, const std::string&) override { return false; }
};

// The loaders print a line on standard output where their boxes would be ("not open file");
// the check's output is its report alone, so standard output goes to /dev/null meanwhile.
class QuietStdout {
 public:
  QuietStdout() {
    // Text already waiting in the buffer belongs to the real output and must leave before the
    // descriptor changes.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    // Output is redirected only when the original could be saved, because otherwise the destructor
    // could not bring it back.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDOUT_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStdout() {
    // Flushes while standard output still leads to /dev/null; otherwise the loaders' buffered
    // lines would appear in front of the report.
    std::fflush(stdout);
    if (saved_ >= 0) {
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
    }
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

// The data root is set first, because every path below is built from it. The report is only filled
// here; printing is left to the caller.
void CheckDataRoot(const std::string& dataRoot, CCheckReport& report) {
  SetDataRoot(dataRoot);
  platform::Services& services = platform::Get();
  CaptureBoxes boxes;
  platform::IMessageBox* before = services.messageBox;
  // boxes lives on this stack frame, so the earlier pointer has to be put back before the function
  // returns.
  services.messageBox = &boxes;
  {
    // The inner block ends the redirection before the caller prints, as the report may itself go
    // to standard output.
    QuietStdout quiet;
    // One index is handed through the families in a fixed order: the scenes need the faces found
    // by CheckModels, and CheckArrivals needs the scenes' ground and the arrivals added by the
    // scripts.
    CCheckIndex index;
    CheckTables(report, index);
    CheckModels(report, index);
    CheckScenes(report, index);
    CheckScripts(report, index);
    CheckArrivals(report, index);
  }
  services.messageBox = before;
}

int RunDataCheck(const std::string& dataRoot, std::FILE* out) {
  struct stat info {};
  // A path that is no folder ends with 2 and no report, apart from the 1 that stands for problems
  // found.
  if (::stat(dataRoot.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(stderr, "mahoroba: --check: no data root at %s\n", dataRoot.c_str());
    return 2;
  }
  // The null services must be in place before CheckDataRoot swaps the message box in them.
  platform::InstallNull();
  CCheckReport report;
  CheckDataRoot(dataRoot, report);
  report.Print(out);
  std::fflush(out);
  return report.ProblemCount() == 0 ? 0 : 1;
}
