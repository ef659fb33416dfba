// The two kinds of settings record, each read and written here: the
// configuration record (settings field 6) and a plan type's record (fields 1
// to 5); what a text of them may hold, and the formula list of a plan-type
// record built so that it reads back as it was written.
//
// Records are split at the byte "|" and the formula list at "#", byte by
// byte, and a stored text ends at its first NUL. A text that holds one of
// those bytes (a "|" typed, or a double-byte character whose second byte is
// "|") cannot come back as it was; nor can a record longer than its field,
// which the store cuts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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

// The configuration record:
// "lottery|formula|colour|lines|signature|right|remark|wrong|pending".
struct ConfigRecord {
  // The caption of the lottery chosen; restoring selects the first list item
  // that starts with it (ConfigLotteryItem).
  std::string lottery;
  std::string formula;
  std::uint32_t colour = 0;  // the report's text colour (0xAARRGGBB)
  std::string lines_shown;
  std::string signature;
  std::string right_marker;
  std::string remark;
  std::string wrong_marker;
  std::string pending_marker;

  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

// None for a record of fewer than two parts (nothing is restored from it).
// A missing part reads as the empty text; the colour is the number its
// text starts with, cut to a 32-bit integer (0 for no number).
std::optional<ConfigRecord> ParseConfigRecord(std::string_view text);
// The colour is written as a signed decimal number.
std::string FormatConfigRecord(const ConfigRecord& record);
// The index of the first item that starts with `lottery`, ASCII letters
// compared regardless of case (double-byte characters exactly); -1 when none
// does.
int ConfigLotteryItem(std::string_view lottery, const std::vector<std::string>& items);

// A plan type's record: "position|target|periods|count|#formula#formula...",
// the texts of the position list, the target accuracy, periods and count
// boxes, and the formulas of the search list.
struct PlanTypeRecord {
  std::string position;
  std::string target;
  std::string periods;
  std::string count;
  std::vector<std::string> formulas;

  friend bool operator==(const PlanTypeRecord&, const PlanTypeRecord&) = default;
};

// None for a record of three parts or fewer: restoring it keeps what the
// boxes show. An empty part reads as the empty text; a record of four parts
// has no formulas, and the empty pieces of the formula list are no formulas.
std::optional<PlanTypeRecord> ParsePlanTypeRecord(std::string_view text);
// The record with as many whole formulas as fit in `width` bytes
// (AppendWholeFormulas).
std::string FormatPlanTypeRecord(const PlanTypeRecord& record, std::size_t width);

}  // namespace lt
