#include "feed/draw_import.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "base/spreadsheet_cell.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"
#include "feed/import_fields.h"
#include "feed/import_order.h"

namespace lt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A value quoted in a message is cut to this many bytes.
constexpr std::size_t kQuotedValueBytes = 24;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' '; }

// A field's value as a message shows it: control bytes as "?", cut short.
std::string Quoted(std::string_view value) {
  std::string shown;
  for (char c : value.substr(0, kQuotedValueBytes)) {
    shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  }
  if (value.size() > kQuotedValueBytes) shown += "...";
  return Gbk(u8"“") + shown + Gbk(u8"”");
}

std::string LineMessage(int line, std::string_view fault) {
  return Gbk(u8"第") + std::to_string(line) + Gbk(u8"行：") + std::string(fault);
}

DrawImport Refused(int line, std::string fault) {
  DrawImport result;
  result.bad_line = line;
  result.message = line > 0 ? LineMessage(line, fault) : std::move(fault);
  return result;
}

bool ValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3;
    else return false;
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

bool AllAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string DuplicateFault(const std::string& issue, int earlier) {
  return Gbk(u8"期号") + Quoted(issue) + Gbk(u8"与第") + std::to_string(earlier) + Gbk(u8"行重复");
}

const std::string& NoDrawsFault() { return Gbk(u8"文件中没有开奖记录"); }

std::string TooManyFault() {
  return Gbk(u8"开奖记录超过") + std::to_string(kMaxImportDraws) + Gbk(u8"期");
}

std::string InvalidIssueFault(std::string_view issue) { return Gbk(u8"期号") + Quoted(issue) + Gbk(u8"无效"); }

std::string InvalidCodeFault(std::string_view code) {
  return Gbk(u8"开奖号") + Quoted(code) + Gbk(u8"不是五位数字");
}

// E.g. "期号“…0007”比第3行的期号“…0009”新，与文件从新到旧的顺序不符（…）".
std::string OrderFault(const DrawList& draws, const std::vector<int>& lines, const OrderCheck& check) {
  const auto later = static_cast<std::size_t>(check.conflict.later);
  const auto earlier = static_cast<std::size_t>(check.conflict.earlier);
  const bool newest_first = check.order == FileOrder::kNewestFirst;
  return Gbk(u8"期号") + Quoted(draws[later].issue) + Gbk(u8"比第") + std::to_string(lines[earlier]) +
         Gbk(u8"行的期号") + Quoted(draws[earlier].issue) +
         (newest_first ? Gbk(u8"新，与文件从新到旧的顺序不符") : Gbk(u8"旧，与文件从旧到新的顺序不符")) +
         Gbk(u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）");
}

// The draws of a file, with the line each came from; then the checks over
// the whole list (repeated issues, order) and the turn to newest first.
class DrawCollector {
 public:
  explicit DrawCollector(DrawFileKind kind, std::size_t expected) {
    result_.kind = kind;
    result_.draws.reserve(std::min(expected, kMaxImportDraws));
    lines_.reserve(std::min(expected, kMaxImportDraws));
  }

  // False (and the refusal set) when the file already holds the most draws.
  bool Add(DrawRecord draw, int line) {
    if (result_.draws.size() == kMaxImportDraws) {
      Refuse(line, TooManyFault());
      return false;
    }
    result_.draws.push_back(std::move(draw));
    lines_.push_back(line);
    return true;
  }

  // A fault at `line`; an earlier repeated issue is the fault named instead,
  // so the first fault in the file is the one reported.
  void Refuse(int line, std::string fault) {
    refused_line_ = line;
    refusal_ = std::move(fault);
  }

  DrawImport Finish() && {
    const DrawConflict repeated = FindRepeatedIssue(result_.draws);
    if (repeated.found()) {
      const std::size_t later = static_cast<std::size_t>(repeated.later);
      return Refused(lines_[later],
                     DuplicateFault(result_.draws[later].issue, lines_[static_cast<std::size_t>(repeated.earlier)]));
    }
    if (refused_line_ >= 0) return Refused(refused_line_, std::move(refusal_));
    if (result_.draws.empty()) return Refused(0, NoDrawsFault());
    const OrderCheck check = CheckDrawOrder(result_.draws);
    if (check.conflict.found()) {
      return Refused(lines_[static_cast<std::size_t>(check.conflict.later)], OrderFault(result_.draws, lines_, check));
    }
    if (check.order == FileOrder::kOldestFirst) std::reverse(result_.draws.begin(), result_.draws.end());
    result_.ok = true;
    return std::move(result_);
  }

 private:
  DrawImport result_;
  std::vector<int> lines_;
  int refused_line_ = -1;
  std::string refusal_;
};

// A saved reply: the records the history loader's scan reads, each checked.
DrawImport ImportReply(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  const std::string_view text = nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
  std::size_t keys = 0;
  for (std::size_t at = text.find(kIssueKey); at != std::string_view::npos && keys <= kMaxImportDraws;
       at = text.find(kIssueKey, at + kIssueKey.size())) {
    ++keys;
  }
  DrawCollector draws(DrawFileKind::kServiceReply, keys);
  const int length = static_cast<int>(text.size());
  int line = 1;
  int counted_to = 0;  // 0-based index up to which newlines were counted
  int p = 0;
  while (p < length) {
    p = FindText(text, kIssueKey, p);
    if (p < 1) break;
    line += static_cast<int>(std::count(text.begin() + counted_to, text.begin() + (p - 1), '\n'));
    counted_to = p - 1;
    std::optional<DrawRecord> read = ReadRecordAt(text, p);
    if (!read) {
      draws.Refuse(line, Gbk(u8"期号、开奖号或时间超过") + std::to_string(kMaxRecordValueBytes) + Gbk(u8"字节"));
      break;
    }
    DrawRecord& record = *read;
    if (!IsDrawIssue(record.issue)) {
      draws.Refuse(line, InvalidIssueFault(record.issue));
      break;
    }
    if (!IsDrawCode(record.code)) {
      draws.Refuse(line, InvalidCodeFault(record.code));
      break;
    }
    if (!record.time.empty() && (record.time.size() != 5 || ClockOfTimeText(record.time) != record.time)) {
      draws.Refuse(line, Gbk(u8"时间") + Quoted(record.time) + Gbk(u8"无效"));
      break;
    }
    // The full time the service sent is kept where it is a time that reads
    // back to the HH:MM shown (so the CSV export writes it and imports it
    // back); another text there is no draw time.
    if (!record.full_time.empty() && ClockOfTimeText(record.full_time) != record.time) record.full_time.clear();
    if (!draws.Add(std::move(record), line)) break;
    p += kRecordStride;
  }
  return std::move(draws).Finish();
}

// The number of lines (at least), for reserving the draws.
std::size_t LineCount(std::string_view text) {
  const auto newlines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const auto returns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  return std::max(newlines, returns) + 1;
}

// One line of a text file: a draw, or a fault (GBK) naming what is wrong.
std::string ReadDrawLine(std::string_view row, LineFields& fields, DrawRecord* draw) {
  SplitDrawLine(row, &fields);
  if (!fields.fault.empty()) return fields.fault;
  if (fields.count > 3) return Gbk(u8"字段多于三个（期号、开奖号、时间）");
  const std::string_view code_field = fields.values[1];
  if (fields.count < 2 || code_field.empty()) return Gbk(u8"缺少开奖号");
  const std::string_view issue = UnguardSpreadsheetCell(fields.values[0]);
  if (!IsDrawIssue(issue)) return InvalidIssueFault(fields.values[0]);
  const std::string_view code = UnguardSpreadsheetCell(code_field);
  if (std::count_if(code.begin(), code.end(), [](char c) { return c != ','; }) != 5) {
    return InvalidCodeFault(code_field);
  }
  draw->code.clear();
  for (char c : code) {
    if (c != ',') draw->code += c;
  }
  if (!IsDrawCode(draw->code)) return InvalidCodeFault(code_field);
  const std::string_view time_text = UnguardSpreadsheetCell(fields.values[2]);
  const std::optional<std::string> clock = ClockOfTimeText(time_text);
  if (!clock) {
    return Gbk(u8"时间") + Quoted(time_text) + Gbk(u8"无效（应为HH:MM、HH:MM:SS或YYYY-MM-DD HH:MM:SS）");
  }
  draw->issue.assign(issue);
  draw->time = *clock;
  // The full time is kept when it says more than the HH:MM the grid shows.
  if (time_text != *clock) draw->full_time.assign(time_text);
  return {};
}

DrawImport ImportLines(std::string_view bytes) {
  // UTF-8 lines are turned into GBK one at a time, and only those that hold
  // more than ASCII; GBK files are read as they are.
  bool utf8 = false;
  if (bytes.starts_with(kUtf8Bom)) {
    bytes.remove_prefix(kUtf8Bom.size());
    utf8 = true;
  } else {
    utf8 = ValidUtf8(bytes);
  }

  DrawCollector draws(DrawFileKind::kTextLines, LineCount(bytes));
  LineFields fields;
  std::string converted;
  bool first_line = true;
  int line = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view row = bytes.substr(at, end - at);
    at = end;
    if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') ++at;
    if (at < bytes.size()) ++at;
    ++line;

    while (!row.empty() && (IsBlank(row.front()) || row.front() == '\t')) row.remove_prefix(1);
    while (!row.empty() && (IsBlank(row.back()) || row.back() == '\t')) row.remove_suffix(1);
    if (row.empty()) continue;
    if (row.find('\0') != std::string_view::npos) {
      draws.Refuse(line, Gbk(u8"含有空字节，不是文本文件"));
      break;
    }
    if (utf8 && !AllAscii(row)) {
      converted = GbkFromUtf8(row);
      row = converted;
    }
    const bool header = first_line && std::none_of(row.begin(), row.end(), IsDigit);
    first_line = false;
    if (header) continue;

    DrawRecord draw;
    if (std::string fault = ReadDrawLine(row, fields, &draw); !fault.empty()) {
      draws.Refuse(line, std::move(fault));
      break;
    }
    if (!draws.Add(std::move(draw), line)) break;
  }
  return std::move(draws).Finish();
}

}  // namespace

bool LooksLikeServiceReply(std::string_view bytes) {
  return bytes.find(kIssueKey) != std::string_view::npos;
}

DrawImport ImportDraws(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    return Refused(0, Gbk(u8"不支持UTF-16编码的文件，请另存为UTF-8或GBK编码"));
  }
  if (LooksLikeServiceReply(bytes)) {
    return ImportReply(bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes);
  }
  // A JSON file without the reply's key texts (pretty-printed, with blanks
  // around the colons, or of another service) is not a list of draws either:
  // say so instead of reporting its first line as a bad CSV line.
  std::string_view body = bytes.starts_with(kUtf8Bom) ? bytes.substr(kUtf8Bom.size()) : bytes;
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && (body[first] == '{' || body[first] == '[')) {
    return Refused(0, Gbk(u8"不是开奖服务的回复格式：找不到紧连的\"issue\":\"（键、冒号和值之间不能有空格）"));
  }
  return ImportLines(bytes);
}

DrawImport ImportDrawFile(const std::filesystem::path& path) {
  std::string bytes;
  FileProblem problem;
  switch (ReadFileBytes(path, kMaxImportFileBytes, &bytes, &problem)) {
    case FileReadStatus::kRead:
      return ImportDraws(bytes);
    case FileReadStatus::kTooLarge:
      return Refused(0, Gbk(u8"文件太大（超过32MB）"));
    case FileReadStatus::kCannotRead:
      break;
  }
  return Refused(0, Gbk(u8"无法读取文件：") + problem.Chinese());
}

}  // namespace lt
