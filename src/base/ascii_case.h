// ASCII letters compared regardless of case, byte by byte: for the protocol
// texts (schemes, header and cookie attribute names), which are ASCII. Every
// byte but A to Z compares exactly; GBK texts fold with ToLowerCase
// (base/conversions.h), which leaves double-byte characters alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace lt {

// The ASCII letters A to Z as a to z; every other byte (the bytes of
// double-byte characters included) unchanged.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Whether `needle` occurs anywhere in `text` (the empty needle always does).
constexpr bool ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (StartsWithNoCase(text.substr(i), needle)) return true;
  }
  return false;
}

}  // namespace lt
