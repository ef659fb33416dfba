/*
 * Splits and joins the settings records at "|" and a plan-type record's formula list at "#". The
 * parsers read every part through SplitMember, so a missing part comes back empty, and the
 * formatters write the parts in the order the parsers read them.
 */
#include "app/core/settings_records.h"

#include <utility>

#include "base/conversions.h"

namespace lt {

bool StorableInRecord(std::string_view gbk) {
  return gbk.find('|') == std::string_view::npos && gbk.find('\0') == std::string_view::npos;
}

std::size_t AppendWholeFormulas(std::string& record, const std::vector<std::string>& formulas,
                                std::size_t width) {
  std::size_t appended = 0;
  for (const std::string& formula : formulas) {
    // The 1 is the "#" before the formula. For example, a 20-byte record with width 30 takes a
    // 9-byte formula (30 bytes) but stops at a 10-byte one (31 bytes); every formula after that
    // one is left out too, even a shorter one.
    if (record.size() + 1 + formula.size() > width) break;
    record += '#';
    record += formula;
    ++appended;
  }
  return appended;
}

std::optional<ConfigRecord> ParseConfigRecord(std::string_view text) {
  const std::vector<std::string> parts = SplitText(text, "|");
  if (parts.size() < 2) return std::nullopt;
  const auto part = [&parts](std::size_t i) { return std::string(SplitMember(parts, i)); };
  ConfigRecord record;
  record.lottery = part(0);
  record.formula = part(1);
  // The colour text goes through number parsing and truncation, then a cast back to 32 unsigned
  // bits; FormatConfigRecord writes it signed, so a value above 0x7FFFFFFF is stored as a negative
  // number.
  record.colour = static_cast<std::uint32_t>(TruncateToInteger(TextToNumber(part(2))));
  record.lines_shown = part(3);
  record.signature = part(4);
  record.right_marker = part(5);
  record.remark = part(6);
  record.wrong_marker = part(7);
  record.pending_marker = part(8);
  return record;
}

std::string FormatConfigRecord(const ConfigRecord& record) {
  const std::string colour = IntToText(static_cast<std::int32_t>(record.colour));
  const std::string* const parts[] = {
      &record.lottery,   &record.formula,      &colour,        &record.lines_shown,   &record.signature,
      &record.right_marker, &record.remark, &record.wrong_marker, &record.pending_marker,
  };
  std::string text;
  for (const std::string* part : parts) {
    // Each entry points at a distinct string, so only the first part gets no separator before it.
    if (part != parts[0]) text += '|';
    text += *part;
  }
  return text;
}

int ConfigLotteryItem(std::string_view lottery, const std::vector<std::string>& items) {
  const std::string folded = ToLowerCase(lottery);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string_view item = items[i];
    // An empty lottery matches the first item, so the result is 0 for any non-empty list.
    if (item.size() >= lottery.size() && ToLowerCase(item.substr(0, lottery.size())) == folded) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::optional<PlanTypeRecord> ParsePlanTypeRecord(std::string_view text) {
  const std::vector<std::string> parts = SplitText(text, "|");
  if (parts.size() <= 3) return std::nullopt;
  PlanTypeRecord record;
  record.position = SplitMember(parts, 0);
  record.target = SplitMember(parts, 1);
  record.periods = SplitMember(parts, 2);
  record.count = SplitMember(parts, 3);
  // Empty pieces, such as the one before a leading "#", are skipped.
  for (std::string& piece : SplitText(SplitMember(parts, 4), "#")) {
    if (!piece.empty()) record.formulas.push_back(std::move(piece));
  }
  return record;
}

std::string FormatPlanTypeRecord(const PlanTypeRecord& record, std::size_t width) {
  std::string text = record.position;
  for (const std::string* part : {&record.target, &record.periods, &record.count}) {
    text += '|';
    text += *part;
  }
  text += '|';
  // Formulas that do not fit the field are left out whole, from the end: a
  // cut one would come back as a different formula.
  AppendWholeFormulas(text, record.formulas, width);
  return text;
}

}  // namespace lt
