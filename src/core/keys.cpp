/*
 * Translates between key names and key codes in both directions. FromName tries a single
 * character, a decimal code, an F key and finally the name table, and the first form that fits
 * decides. ToName tests letters and digits, F keys and the same table, then falls back to the
 * decimal number.
 */
#include "core/keys.h"

#include <array>
#include <charconv>

namespace vk {
namespace {

struct NamedKey {
  const char* name;
  int code;
};

// ALT and MENU share one code. The array size must equal the number of entries, because a leftover
// slot would hold a null name and break the comparisons in both lookups.
constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"LBUTTON", LButton}, {"RBUTTON", RButton}, {"MBUTTON", MButton}, {"BACK", Back},
    {"TAB", Tab},         {"RETURN", Return},   {"SHIFT", Shift},     {"CONTROL", Control},
    {"MENU", Menu},       {"ALT", Menu},        {"PAUSE", Pause},     {"ESCAPE", Escape},
    {"SPACE", Space},     {"PRIOR", Prior},     {"NEXT", Next},       {"END", End},
    {"HOME", Home},       {"LEFT", Left},       {"UP", Up},           {"RIGHT", Right},
    {"DOWN", Down},       {"INSERT", Insert},   {"DELETE", Delete},   {"LSHIFT", LShift},
    {"RSHIFT", RShift},   {"CAPITAL", Capital},
}};

}  // namespace

int FromName(std::string_view name) {
  if (name.empty()) return -1;
  // A single digit means the digit key, not a decimal code: "5" gives 0x35, while "05" goes on to
  // the decimal branch and gives 5.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  bool digits = true;
  for (char c : name) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    int code = -1;
    auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    // Overflow and codes outside 0..255 are refused, so "256" gives -1 and the result can index a
    // table of Count entries.
    if (ec != std::errc() || ptr != name.data() + name.size() || code < 0 || code >= Count) return -1;
    return code;
  }
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  // "F5" gives 0x70 + 5 - 1 = 0x74. "F25" is out of range and falls through to the table, where
  // nothing matches.
  if (upper.size() >= 2 && upper[0] == 'F') {
    int n = 0;
    auto [ptr, ec] = std::from_chars(upper.data() + 1, upper.data() + upper.size(), n);
    if (ec == std::errc() && ptr == upper.data() + upper.size() && n >= 1 && n <= 24) {
      return F1 + n - 1;
    }
  }
  for (const NamedKey& key : kNamedKeys) {
    if (upper == key.name) return key.code;
  }
  return -1;
}

std::string ToName(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
    return std::string(1, static_cast<char>(code));
  }
  if (code >= F1 && code < F1 + 24) return "F" + std::to_string(code - F1 + 1);
  for (const NamedKey& key : kNamedKeys) {
    // Skipping ALT makes MENU the name written for the shared code, whatever the order of the
    // table.
    if (key.code == code && std::string_view(key.name) != "ALT") return key.name;
  }
  return std::to_string(code);
}

}  // namespace vk
