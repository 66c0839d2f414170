#pragma once
// The numbers of model files: tokens converted exactly as the table parsers' ToFloat and ToInt
// do (atof to a 32-bit float with the "C" locale's strtod value, atoi with saturation), and lines
// of them split at spaces by the shared split rule, tokens cut to kMaxTokenBytes.
//
// Model files are mostly numbers, so the split reads the exporter's plain forms ([-]digits
// [.digits]) directly, bit for bit the value strtod rounds to, and hands every other token to
// the general conversion. The per-token loops stay in number_parser.cpp with everything they
// call, so that they inline; callers pay one call per line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// atof of a token as ToFloat gives it, without a copy (begin..end need not be NUL-terminated).
float ScanFloat(const char* begin, const char* end);
// atoi of a token as ToInt gives it.
std::int32_t ScanInt(const char* begin, const char* end);
// The split of text at spaces (the shared split rule; the text ends at its first NUL, '\n' or
// its end), converted like atof / atoi and appended to out.
void SplitFloatsInto(std::string_view text, std::vector<float>& out);
void SplitIntsInto(std::string_view text, std::vector<std::int32_t>& out);
// The same for a line's content (no NUL; a '\n' only as its last byte) inside a buffer that is
// readable up to readable: when the byte after the content lies in it and is no digit, space or
// '.', the numbers are read in place without bounds checks.
void SplitFloatsInto(std::string_view content, std::vector<float>& out, const char* readable);
void SplitIntsInto(std::string_view content, std::vector<std::int32_t>& out, const char* readable);
// The token the split rule gives for a run of non-separator bytes longer than kMaxTokenBytes:
// characters (double-byte ones whole) appended while they still fit.
std::string LimitedToken(const char* begin, const char* end);
