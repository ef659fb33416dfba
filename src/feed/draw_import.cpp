#include "feed/draw_import.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"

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

// Issues: 1 to kMaxImportIssueLength printable ASCII characters other than
// blanks, quotes and commas.
bool ValidIssue(std::string_view issue) {
  if (issue.empty() || issue.size() > kMaxImportIssueLength) return false;
  return std::all_of(issue.begin(), issue.end(), [](char c) {
    return c > 0x20 && c < 0x7F && c != '"' && c != ',';
  });
}

bool FiveDigits(std::string_view code) {
  return code.size() == 5 && std::all_of(code.begin(), code.end(), IsDigit);
}

// A number of one or two digits up to `max`.
std::optional<int> SmallNumber(std::string_view text, int max) {
  if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > max) return std::nullopt;
  return value;
}

// "HH:MM" from "H:MM", "HH:MM", "HH:MM:SS", each optionally after a date of
// digits, "-", "/" and "." and a blank or "T"; the empty text stays empty.
std::optional<std::string> DrawTime(std::string_view text) {
  if (text.empty()) return std::string();
  std::string_view clock = text;
  const std::size_t split = text.find_last_of(" T");
  if (split != std::string_view::npos) {
    std::string_view date = text.substr(0, split);
    while (!date.empty() && IsBlank(date.back())) date.remove_suffix(1);
    if (date.empty() || !std::all_of(date.begin(), date.end(), [](char c) {
          return IsDigit(c) || c == '-' || c == '/' || c == '.';
        })) {
      return std::nullopt;
    }
    clock = text.substr(split + 1);
  }
  const std::vector<std::string> parts = [&] {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
      const std::size_t colon = clock.find(':', from);
      out.emplace_back(clock.substr(from, colon == std::string_view::npos ? colon : colon - from));
      if (colon == std::string_view::npos) return out;
      from = colon + 1;
    }
  }();
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  const std::optional<int> hour = SmallNumber(parts[0], 23);
  const std::optional<int> minute = parts[1].size() == 2 ? SmallNumber(parts[1], 59) : std::nullopt;
  if (!hour || !minute) return std::nullopt;
  if (parts.size() == 3 && (parts[2].size() != 2 || !SmallNumber(parts[2], 59))) return std::nullopt;
  std::string hhmm = {static_cast<char>('0' + *hour / 10), static_cast<char>('0' + *hour % 10), ':'};
  hhmm += parts[1];
  return hhmm;
}

enum class Separator { kTab, kComma, kBlanks };

struct Fields {
  std::vector<std::string> values;
  std::string fault;  // empty when the line split cleanly
};

// Splits at `separator` outside double quotes. A field that starts with a
// quote (after blanks) runs to its closing quote, "" standing for one quote;
// blanks around a field are dropped. Runs of blanks count as one separator.
Fields SplitLine(std::string_view line, Separator separator) {
  Fields out;
  const char sep = separator == Separator::kTab ? '\t' : separator == Separator::kComma ? ',' : ' ';
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && IsBlank(line[i]) && sep != ' ') ++i;
    std::string value;
    if (i < n && line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            value += '"';
            i += 2;
            continue;
          }
          closed = true;
          ++i;
          break;
        }
        value += line[i++];
      }
      if (!closed) {
        out.fault = Gbk(u8"引号没有闭合");
        return out;
      }
      std::size_t after = i;
      while (after < n && IsBlank(line[after]) && sep != ' ') ++after;
      if (after < n && line[after] != sep) {
        out.fault = Gbk(u8"引号后面紧跟着其他字符");
        return out;
      }
      i = after;
    } else {
      const std::size_t start = i;
      while (i < n && line[i] != sep) {
        if (line[i] == '"') {
          out.fault = Gbk(u8"引号不在字段开头");
          return out;
        }
        ++i;
      }
      std::string_view raw = line.substr(start, i - start);
      while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
      value.assign(raw);
    }
    out.values.push_back(std::move(value));
    if (i >= n) return out;
    ++i;  // the separator
    if (sep == ' ') {
      while (i < n && IsBlank(line[i])) ++i;
      if (i >= n) return out;
    }
  }
}

// Whether `c` occurs in the line outside double quotes.
bool HasOutsideQuotes(std::string_view line, char c) {
  bool quoted = false;
  for (char x : line) {
    if (x == '"') quoted = !quoted;
    else if (x == c && !quoted) return true;
  }
  return false;
}

// The fields of one line: tab-separated when it holds a tab, comma-separated
// when commas give at most three fields, else blank-separated.
Fields FieldsOf(std::string_view line) {
  if (HasOutsideQuotes(line, '\t')) return SplitLine(line, Separator::kTab);
  if (HasOutsideQuotes(line, ',')) {
    Fields by_comma = SplitLine(line, Separator::kComma);
    while (by_comma.values.size() > 3 && by_comma.values.back().empty()) by_comma.values.pop_back();
    if (!by_comma.fault.empty() || by_comma.values.size() <= 3) return by_comma;
    if (!HasOutsideQuotes(line, ' ')) {
      by_comma.fault = Gbk(u8"逗号分隔的字段多于三个（开奖号的数字之间有逗号时，开奖号要加双引号）");
      return by_comma;
    }
  }
  Fields by_blanks = SplitLine(line, Separator::kBlanks);
  // The time may have a date before it: everything after the code is the time.
  if (by_blanks.fault.empty() && by_blanks.values.size() > 3) {
    std::string time = by_blanks.values[2];
    for (std::size_t k = 3; k < by_blanks.values.size(); ++k) time += " " + by_blanks.values[k];
    by_blanks.values.resize(2);
    by_blanks.values.push_back(std::move(time));
  }
  return by_blanks;
}

// Compares issues as a person would: runs of digits by their value, other
// bytes as they are.
bool IssueBefore(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t ie = i;
      std::size_t je = j;
      while (ie < a.size() && IsDigit(a[ie])) ++ie;
      while (je < b.size() && IsDigit(b[je])) ++je;
      std::string_view na = a.substr(i, ie - i);
      std::string_view nb = b.substr(j, je - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

// Issues seen so far and the line each came from.
class IssueLines {
 public:
  // The earlier line of the same issue, or 0 when it is new.
  int Add(const std::string& issue, int line) {
    const auto [it, added] = lines_.emplace(issue, line);
    return added ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string, int> lines_;
};

std::string DuplicateFault(const std::string& issue, int earlier) {
  return Gbk(u8"期号") + Quoted(issue) + Gbk(u8"与第") + std::to_string(earlier) + Gbk(u8"行重复");
}

const std::string& NoDrawsFault() { return Gbk(u8"文件中没有开奖记录"); }

std::string TooManyFault() {
  return Gbk(u8"开奖记录超过") + std::to_string(kMaxImportDraws) + Gbk(u8"期");
}

// A saved reply: the records the history loader's scan reads, each checked.
DrawImport ImportReply(std::string_view bytes) {
  const std::string text = BytesToText(bytes);
  DrawImport result;
  result.kind = DrawFileKind::kServiceReply;
  IssueLines issues;
  const int length = static_cast<int>(text.size());
  int line = 1;
  int counted_to = 0;  // 0-based index up to which newlines were counted
  int p = 0;
  while (p < length) {
    p = FindText(text, kIssueKey, p);
    if (p < 1) break;
    line += static_cast<int>(std::count(text.begin() + counted_to, text.begin() + (p - 1), '\n'));
    counted_to = p - 1;
    const std::optional<DrawRecord> read = ReadRecordAt(text, p);
    if (!read) {
      return Refused(line, Gbk(u8"期号、开奖号或时间超过") + std::to_string(kMaxRecordValueBytes) + Gbk(u8"字节"));
    }
    const DrawRecord& record = *read;
    if (!ValidIssue(record.issue)) {
      return Refused(line, Gbk(u8"期号") + Quoted(record.issue) + Gbk(u8"无效"));
    }
    if (!FiveDigits(record.code)) {
      return Refused(line, Gbk(u8"开奖号") + Quoted(record.code) + Gbk(u8"不是五位数字"));
    }
    if (!record.time.empty() && (record.time.size() != 5 || DrawTime(record.time) != record.time)) {
      return Refused(line, Gbk(u8"时间") + Quoted(record.time) + Gbk(u8"无效"));
    }
    if (const int earlier = issues.Add(record.issue, line); earlier != 0) {
      return Refused(line, DuplicateFault(record.issue, earlier));
    }
    if (result.draws.size() == kMaxImportDraws) return Refused(line, TooManyFault());
    result.draws.push_back(std::move(record));
    p += kRecordStride;
  }
  if (result.draws.empty()) return Refused(0, NoDrawsFault());
  result.ok = true;
  return result;
}

DrawImport ImportLines(std::string_view bytes) {
  std::string text;
  if (bytes.starts_with(kUtf8Bom)) {
    text = GbkFromUtf8(bytes.substr(kUtf8Bom.size()));
  } else if (ValidUtf8(bytes)) {
    text = GbkFromUtf8(bytes);
  } else {
    text.assign(bytes);  // GBK as it is
  }

  DrawImport result;
  IssueLines issues;
  bool first_line = true;
  int line = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string_view row(text.data() + at, end - at);
    at = end;
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (at < text.size()) ++at;
    ++line;

    while (!row.empty() && (IsBlank(row.front()) || row.front() == '\t')) row.remove_prefix(1);
    while (!row.empty() && (IsBlank(row.back()) || row.back() == '\t')) row.remove_suffix(1);
    if (row.empty()) continue;
    if (row.find('\0') != std::string_view::npos) {
      return Refused(line, Gbk(u8"含有空字节，不是文本文件"));
    }
    const bool header = first_line && std::none_of(row.begin(), row.end(), IsDigit);
    first_line = false;
    if (header) continue;

    const Fields fields = FieldsOf(row);
    if (!fields.fault.empty()) return Refused(line, fields.fault);
    if (fields.values.size() > 3) {
      return Refused(line, Gbk(u8"字段多于三个（期号、开奖号、时间）"));
    }
    if (fields.values.size() < 2 || fields.values[1].empty()) {
      return Refused(line, Gbk(u8"缺少开奖号"));
    }
    DrawRecord record;
    record.issue = fields.values[0];
    if (!ValidIssue(record.issue)) {
      return Refused(line, Gbk(u8"期号") + Quoted(record.issue) + Gbk(u8"无效"));
    }
    record.code = ReplaceAll(fields.values[1], ",", "");
    if (!FiveDigits(record.code)) {
      return Refused(line, Gbk(u8"开奖号") + Quoted(fields.values[1]) + Gbk(u8"不是五位数字"));
    }
    const std::string time_text = fields.values.size() > 2 ? fields.values[2] : std::string();
    const std::optional<std::string> time = DrawTime(time_text);
    if (!time) {
      return Refused(line, Gbk(u8"时间") + Quoted(time_text) +
                               Gbk(u8"无效（应为HH:MM、HH:MM:SS或YYYY-MM-DD HH:MM:SS）"));
    }
    record.time = *time;
    if (const int earlier = issues.Add(record.issue, line); earlier != 0) {
      return Refused(line, DuplicateFault(record.issue, earlier));
    }
    if (result.draws.size() == kMaxImportDraws) return Refused(line, TooManyFault());
    result.draws.push_back(std::move(record));
  }
  if (result.draws.empty()) return Refused(0, NoDrawsFault());
  // The history is newest first; a file listed oldest first is turned round.
  if (IssueBefore(result.draws.front().issue, result.draws.back().issue)) {
    std::reverse(result.draws.begin(), result.draws.end());
  }
  result.ok = true;
  return result;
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
  switch (ReadFileBytes(path, kMaxImportFileBytes, &bytes)) {
    case FileReadStatus::kRead:
      return ImportDraws(bytes);
    case FileReadStatus::kTooLarge:
      return Refused(0, Gbk(u8"文件太大（超过32MB）"));
    case FileReadStatus::kCannotRead:
      break;
  }
  return Refused(0, Gbk(u8"无法读取文件"));
}

}  // namespace lt
