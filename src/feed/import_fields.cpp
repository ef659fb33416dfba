#include "feed/import_fields.h"

#include <algorithm>

#include "base/gbk.h"

namespace lt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' '; }

// Whether `c` occurs in the line outside double quotes.
bool HasOutsideQuotes(std::string_view line, char c) {
  bool quoted = false;
  for (char x : line) {
    if (x == '"') quoted = !quoted;
    else if (x == c && !quoted) return true;
  }
  return false;
}

void Unescape(std::string_view quoted, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    *out += quoted[i];
    if (quoted[i] == '"') ++i;  // the second quote of ""
  }
}

// Walks the fields of a line split at `sep` outside double quotes. A field
// that starts with a quote (after blanks) runs to its closing quote, ""
// standing for one quote; blanks around a field are dropped (for sep ' ',
// runs of blanks are one separator). Calls on_field(index, text, escaped)
// for each field: `text` without its quotes, `escaped` when it still holds
// "" pairs. Returns the fault, empty when the line split cleanly.
template <class OnField>
std::string WalkFields(std::string_view line, char sep, OnField&& on_field) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (std::size_t index = 0;; ++index) {
    while (i < n && IsBlank(line[i]) && sep != ' ') ++i;
    if (i < n && line[i] == '"') {
      const std::size_t start = ++i;
      bool closed = false;
      bool escaped = false;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            escaped = true;
            i += 2;
            continue;
          }
          closed = true;
          break;
        }
        ++i;
      }
      if (!closed) return Gbk(u8"引号没有闭合");
      const std::string_view text = line.substr(start, i - start);
      ++i;  // the closing quote
      std::size_t after = i;
      while (after < n && IsBlank(line[after]) && sep != ' ') ++after;
      if (after < n && line[after] != sep) return Gbk(u8"引号后面紧跟着其他字符");
      i = after;
      on_field(index, text, escaped);
    } else {
      const std::size_t start = i;
      while (i < n && line[i] != sep) {
        if (line[i] == '"') return Gbk(u8"引号不在字段开头");
        ++i;
      }
      std::string_view text = line.substr(start, i - start);
      while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
      on_field(index, text, false);
    }
    if (i >= n) return {};
    ++i;  // the separator
    if (sep == ' ') {
      while (i < n && IsBlank(line[i])) ++i;
      if (i >= n) return {};
    }
  }
}

// Splits at `sep` into *fields. `join_tail`: fields from the third on are
// joined by single blanks into the third value.
void Split(std::string_view line, char sep, bool join_tail, LineFields* fields) {
  fields->count = 0;
  fields->values = {};
  bool non_empty_tail = false;
  fields->fault = WalkFields(line, sep, [&](std::size_t index, std::string_view text, bool escaped) {
    fields->count = index + 1;
    if (index < 3) {
      if (escaped) {
        Unescape(text, &fields->unescaped[index]);
        text = fields->unescaped[index];
      }
      fields->values[index] = text;
      return;
    }
    if (!text.empty()) non_empty_tail = true;
    if (!join_tail) return;
    if (index == 3) {
      fields->joined.clear();
      fields->joined.reserve(line.size());  // once: the joined fields never outgrow the line
      fields->joined += fields->values[2];
    }
    fields->joined += ' ';
    if (escaped) {
      std::string part;
      Unescape(text, &part);
      fields->joined += part;
    } else {
      fields->joined += text;
    }
  });
  if (!fields->fault.empty()) return;
  if (sep == ',' && !non_empty_tail) fields->count = std::min<std::size_t>(fields->count, 3);
  if (join_tail && fields->count > 3) {
    fields->values[2] = fields->joined;
    fields->count = 3;
  }
}

}  // namespace

void SplitDrawLine(std::string_view line, LineFields* fields) {
  if (HasOutsideQuotes(line, '\t')) return Split(line, '\t', false, fields);
  if (HasOutsideQuotes(line, ',')) {
    Split(line, ',', false, fields);
    if (!fields->fault.empty() || fields->count <= 3) return;
    if (!HasOutsideQuotes(line, ' ')) {
      fields->fault = Gbk(u8"逗号分隔的字段多于三个（开奖号的数字之间有逗号时，开奖号要加双引号）");
      return;
    }
  }
  // The time may have a date before it: everything after the code is the time.
  Split(line, ' ', true, fields);
}

std::optional<std::string> ClockOfTimeText(std::string_view text) {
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
  std::array<std::string_view, 3> parts;
  std::size_t count = 0;
  for (std::size_t from = 0;;) {
    if (count == parts.size()) return std::nullopt;
    const std::size_t colon = clock.find(':', from);
    parts[count++] = clock.substr(from, colon == std::string_view::npos ? colon : colon - from);
    if (colon == std::string_view::npos) break;
    from = colon + 1;
  }
  if (count < 2) return std::nullopt;
  const auto number = [](std::string_view digits, int max) -> std::optional<int> {
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
      return std::nullopt;
    }
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    if (value > max) return std::nullopt;
    return value;
  };
  const std::optional<int> hour = number(parts[0], 23);
  const std::optional<int> minute = parts[1].size() == 2 ? number(parts[1], 59) : std::nullopt;
  if (!hour || !minute) return std::nullopt;
  if (count == 3 && (parts[2].size() != 2 || !number(parts[2], 59))) return std::nullopt;
  std::string hhmm = {static_cast<char>('0' + *hour / 10), static_cast<char>('0' + *hour % 10), ':'};
  hhmm += parts[1];
  return hhmm;
}

}  // namespace lt
