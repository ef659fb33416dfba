/*
 * Rebuilds the last record of a settings file that was cut short. CompletedRecord pads the present
 * bytes with NULs to the record length and restores the cut part of the record prefix. For every
 * text field reaching past the cut, it either salvages the field's present bytes with
 * KeptFieldText or, when none are present, takes the initial text of the same index.
 */
#include "app/core/settings_repair.h"

#include <algorithm>
#include <cstring>

namespace lt {
namespace {

constexpr std::int32_t kTextFieldType = 10;
constexpr std::size_t kPrefixSize = 4;
constexpr unsigned char kRecordPrefix[kPrefixSize] = {1, 0, 0, 0};

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

std::string KeptFieldText(std::string_view present) {
  const std::size_t nul = present.find('\0');
  if (nul != std::string_view::npos) return std::string(present.substr(0, nul));
  // Separators are found on character boundaries only: "|" is also a
  // possible second byte of a double-byte character.
  std::size_t keep = 0;
  // For example, "ab|cd#e" keeps "ab|cd" (the last separator, at index 5, goes with the tail);
  // "\x81|x" keeps nothing, since its "|" is the second byte of a character.
  for (std::size_t i = 0; i < present.size();) {
    const auto c = static_cast<unsigned char>(present[i]);
    if (IsLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c == '|' || c == '#') keep = i;
    ++i;
  }
  return std::string(present.substr(0, keep));
}

std::string CompletedRecord(std::string_view present, std::int32_t record_length,
                            const std::vector<SettingsFieldSlot>& fields,
                            const std::vector<std::string>& initial_texts) {
  const auto length = static_cast<std::size_t>(std::max<std::int32_t>(record_length, 0));
  std::string record(present.substr(0, length));
  const std::size_t have = record.size();
  record.resize(length, '\0');
  // Only prefix bytes past the cut are set; prefix bytes that were present keep their value.
  for (std::size_t i = have; i < std::min(kPrefixSize, length); ++i) {
    record[i] = static_cast<char>(kRecordPrefix[i]);
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SettingsFieldSlot& f = fields[i];
    if (f.type != kTextFieldType || f.offset < 0 || f.width <= 0) continue;
    const auto begin = static_cast<std::size_t>(f.offset);
    const auto width = static_cast<std::size_t>(f.width);
    // Compared as width > length - begin so that begin + width cannot overflow.
    if (begin >= length || width > length - begin) continue;  // not inside the record
    const std::size_t end = begin + width;
    if (end <= have) continue;  // held whole: its bytes stay
    std::string text;
    if (begin < have) {
      text = KeptFieldText(std::string_view(record).substr(begin, have - begin));
    } else if (i < initial_texts.size()) {
      text = initial_texts[i].substr(0, width);
    }
    text.resize(width, '\0');
    record.replace(begin, width, text);
  }
  return record;
}

}  // namespace lt
