// What a text of the settings records may hold, and the formula list of a
// plan-type record built so that it reads back as it was written.
//
// Records are split at the byte "|" and the formula list at "#", byte by
// byte, and a stored text ends at its first NUL. A text that holds one of
// those bytes (a "|" typed, or a double-byte character whose second byte is
// "|") cannot come back as it was; nor can a record longer than its field,
// which the store cuts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lt {

// Bytes the settings record spends on the parts the user cannot type into:
// the configuration record's longest lottery name (16 bytes), its colour in
// the longest decimal form ("-2147483648") and its eight separators; the
// plan-type record's longest position text with room to spare and its four
// separators.
inline constexpr std::size_t kConfigFixedBytes = 16 + 11 + 8;
inline constexpr std::size_t kPlanTypeHeadFixedBytes = 8 + 4;

// True when the text can be part of a stored record and read back unchanged:
// it holds no "|" byte and no NUL byte.
bool StorableInRecord(std::string_view gbk);

// Appends "#" and each formula in turn to `record` while the result stays
// within `width` bytes; the first formula that does not fit and every one
// after it are left out, so no formula is ever cut. Returns the number of
// formulas appended.
std::size_t AppendWholeFormulas(std::string& record, const std::vector<std::string>& formulas,
                                std::size_t width);

}  // namespace lt
