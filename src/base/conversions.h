// Number and text conversions and the text primitives the whole system uses.
// Texts are GBK byte strings held in std::string; positions are 1-based byte
// positions and a search that finds nothing gives -1. A double-byte character
// is a lead byte of 0x80 or above followed by its trail byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Two numbers closer than this count as equal wherever the system compares
// values: the comparison operators, the zero divisor, whole-number settings.
inline constexpr double kCompareTolerance = 1e-7;

// Reads the leading number of a text (full-width forms count, "d"/"D" may
// stand for the exponent letter); a text with no number gives 0, a value past
// the double range gives an infinity of that sign. Never locale dependent.
double TextToNumber(std::string_view text);

// "%.13g" with at least three exponent digits; never "-0".
std::string DoubleToText(double x);
// The text "%.<precision>g" writes (exponent of at least three digits) for a
// value given by its `precision` significant digits, already rounded, and
// its decimal exponent e (value = d.ddd x 10^e): DoubleToText's layout, for
// callers that have the digits another way.
std::string FormatSignificant(bool negative, const char* digits, int precision, int e);
// Single precision, six significant digits ("%.6g", three exponent digits).
std::string FloatToText(float x);
std::string IntToText(std::int64_t n);
std::string ByteToText(std::uint8_t n);
// The bytes up to, not including, the first zero byte.
std::string BytesToText(std::string_view block);

// Integer part towards zero, as a 32-bit integer.
std::int32_t TruncateToInteger(double x);
// Halves away from zero, with the 1e-12 nudge.
double RoundNumber(double x, int places = 0);
double IntegerDivide(double a, double b);
double Remainder(double a, double b);

std::string ToHalfWidth(std::string_view text);
std::string RemoveAllSpaces(std::string_view text);
std::string TrimStart(std::string_view text);
std::string ToLowerCase(std::string_view text);

// Empty members between separators stay, an empty last member is not
// produced, the empty text gives no members.
std::vector<std::string> SplitText(std::string_view text, std::string_view delimiter);
// The first `count` members of SplitText (all of them when there are fewer),
// reading no further into the text than they reach.
std::vector<std::string> SplitTextFirst(std::string_view text, std::string_view delimiter, std::size_t count);
// Member i (0-based) of a split, or the empty text when it was not produced.
std::string_view SplitMember(const std::vector<std::string>& members, std::size_t i);

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text, bool case_sensitive = true);
bool StartsWith(std::string_view text, std::string_view prefix);

// 1-based position of the first occurrence of needle at or after position
// `from` (a start below 1 counts as 1); -1 when there is none. Byte exact.
int FindText(std::string_view text, std::string_view needle, int from = 1);

}  // namespace lt
