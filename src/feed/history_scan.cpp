#include "feed/history_scan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/conversions.h"
#include "base/draw_order.h"
#include "base/gbk.h"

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

namespace {

// The first occurrence of a text at or after a position, for a scan whose
// start positions never go back: a search already made answers every later
// start up to the occurrence it found, so the scan of a whole reply reads
// each stretch of it once, whatever the reply holds.
class ForwardFinder {
 public:
  ForwardFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

  int From(int from) {
    if (from < 1) from = 1;
    const bool answered = searched_from_ > 0 && searched_from_ <= from &&
                          (found_ < 0 || found_ >= from);
    if (!answered) {
      searched_from_ = from;
      found_ = FindText(text_, needle_, from);
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  int searched_from_ = 0;  // 0: nothing searched yet
  int found_ = -1;
};

// How the reading of one value went.
enum class ValueRead {
  kRead,      // the value is read (it may be empty)
  kTooLong,   // longer than kMaxRecordValueBytes
  kUnclosed,  // the key or the closing quote does not come before the end
};

// One key of a record: where its value is read from, as ExtractBetween with
// the delimiter "\"" reads it.
class ValueReader {
 public:
  ValueReader(std::string_view text, std::string_view key)
      : text_(text), key_(key.size()), keys_(text, key), quotes_(text, "\"") {}

  int KeyFrom(int from) { return keys_.From(from); }

  ValueRead Read(int from, std::string* value) {
    value->clear();
    const int key_position = keys_.From(from);
    if (key_position < 1) return ValueRead::kUnclosed;
    const int start = key_position + static_cast<int>(key_);
    if (start > static_cast<int>(text_.size())) return ValueRead::kUnclosed;
    const int end = quotes_.From(start);
    if (end < start) return ValueRead::kUnclosed;
    if (static_cast<std::size_t>(end - start) > kMaxRecordValueBytes) return ValueRead::kTooLong;
    value->assign(text_.substr(static_cast<std::size_t>(start - 1),
                               static_cast<std::size_t>(end - start)));
    return ValueRead::kRead;
  }

 private:
  std::string_view text_;
  std::size_t key_;
  ForwardFinder keys_;
  ForwardFinder quotes_;
};

// How the reading of one record went.
enum class RecordRead { kRead, kTooLong, kCut };

// The scan of one reply: records are read at issue keys in increasing order.
class RecordScanner {
 public:
  explicit RecordScanner(std::string_view text)
      : issue_(text, kIssueKey), code_(text, kCodeKey), time_(text, kTimeKey) {}

  int NextIssueKey(int from) { return issue_.KeyFrom(from); }

  // Reads the record at `issue_position` into `record`. A value too long
  // counts before a cut one, as far as the values are read in their order.
  RecordRead ReadAt(int issue_position, DrawRecord* record) {
    *record = DrawRecord{};
    std::string code;
    bool cut = false;
    for (auto [reader, value] : {std::pair{&issue_, &record->issue}, std::pair{&code_, &code},
                                 std::pair{&time_, &record->full_time}}) {
      const ValueRead read = reader->Read(issue_position, value);
      if (read == ValueRead::kTooLong) return RecordRead::kTooLong;
      if (read == ValueRead::kUnclosed) cut = true;
    }
    record->code = ReplaceAll(code, ",", "");
    if (record->full_time.size() > 11) record->time = record->full_time.substr(11, 5);
    return cut ? RecordRead::kCut : RecordRead::kRead;
  }

 private:
  ValueReader issue_;
  ValueReader code_;
  ValueReader time_;
};

}  // namespace

HistoryScan ScanHistory(std::string_view reply) {
  HistoryScan scan;
  RecordScanner scanner(reply);
  const int length = static_cast<int>(reply.size());
  int p = 0;
  while (p < length) {
    p = scanner.NextIssueKey(p);
    if (p < 1) break;
    DrawRecord record;
    const RecordRead read = scanner.ReadAt(p, &record);
    if (read == RecordRead::kCut) {
      // Nothing of a later record can be whole either: the key or quote
      // missing here is missing after it too.
      scan.cut = true;
      break;
    }
    if (read == RecordRead::kTooLong || !IsDrawIssue(record.issue)) {
      ++scan.malformed;
    } else if (!IsDrawCode(record.code)) {
      if (scan.bad_code_issues.size() < HistoryScan::kMaxNamedSkips) scan.bad_code_issues.push_back(record.issue);
      ++scan.bad_codes;
    } else {
      scan.draws.push_back(std::move(record));
    }
    p += kRecordStride;
  }
  return scan;
}

std::optional<DrawRecord> ReadRecordAt(std::string_view text, int issue_position) {
  DrawRecord record;
  if (RecordScanner(text).ReadAt(issue_position, &record) == RecordRead::kTooLong) return std::nullopt;
  return record;
}

DrawList ParseHistory(std::string_view reply) { return ScanHistory(reply).draws; }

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
