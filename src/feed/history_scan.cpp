#include "feed/history_scan.h"

#include <algorithm>

#include "expr/conversions.h"
#include "expr/gbk.h"

namespace lt {

std::string ExtractBetween(std::string_view text, std::string_view key, std::string_view delimiter,
                           int from) {
  const int key_position = FindText(text, key, from);
  if (key_position < 1) return {};
  const int start = key_position + static_cast<int>(key.size());
  if (start > static_cast<int>(text.size())) return {};
  const int end = FindText(text, delimiter, start);
  if (end - start <= 0) return {};
  return std::string(text.substr(static_cast<std::size_t>(start - 1),
                                 static_cast<std::size_t>(end - start)));
}

DrawRecord ReadRecordAt(std::string_view text, int issue_position) {
  DrawRecord record;
  record.issue = ExtractBetween(text, kIssueKey, "\"", issue_position);
  record.code = ReplaceAll(ExtractBetween(text, kCodeKey, "\"", issue_position), ",", "");
  const std::string time = ExtractBetween(text, kTimeKey, "\"", issue_position);
  if (time.size() > 11) record.time = time.substr(11, 5);
  return record;
}

DrawList ParseHistory(std::string_view reply) {
  DrawList records;
  const int length = static_cast<int>(reply.size());
  int p = 0;
  while (p < length) {
    p = FindText(reply, kIssueKey, p);
    if (p < 1) break;
    records.push_back(ReadRecordAt(reply, p));
    p += kRecordStride;
  }
  return records;
}

std::optional<DrawRecord> ParseFirstRecord(std::string_view reply) {
  const int p = FindText(reply, kIssueKey, 1);
  if (p < 1) return std::nullopt;
  return ReadRecordAt(reply, p);
}

std::vector<std::string> VerificationStartItems(const DrawList& history) {
  std::vector<std::string> items;
  items.reserve(history.size() + kFixedVerificationItems);
  items.push_back(Gbk(u8"最近20期"));
  items.push_back(Gbk(u8"最近40期"));
  items.push_back(Gbk(u8"最近60期"));
  for (const DrawRecord& record : history) items.push_back(record.issue);
  return items;
}

VerificationInsert InsertNewIssue(std::vector<std::string>& items, std::string issue, int selected) {
  const int index = static_cast<int>(std::min<std::size_t>(kFixedVerificationItems, items.size()));
  items.insert(items.begin() + index, std::move(issue));
  return {index, selected >= index ? selected + 1 : selected};
}

}  // namespace lt
