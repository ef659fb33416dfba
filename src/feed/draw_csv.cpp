/*
 * Exports draw history in two forms. The CSV form is UTF-8: it starts with a byte-order mark and a
 * heading row, then has one CRLF row per draw. The tab form keeps the stored encoding and puts no
 * quotes around fields. In both forms every field passes through GuardSpreadsheetCell first.
 */
#include "feed/draw_csv.h"

#include "base/gbk.h"
#include "base/spreadsheet_cell.h"
#include "feed/import_fields.h"

namespace lt {
namespace {

// Draw fields are ASCII as a rule; only other texts go through the codec.
std::string Utf8Of(const std::string& gbk) {
  // GBK keeps ASCII bytes as they are, so a text with no byte at 0x80 or above is returned without
  // conversion.
  for (char c : gbk) {
    if (static_cast<unsigned char>(c) >= 0x80) return Utf8FromGbk(gbk);
  }
  return gbk;
}

}  // namespace

const std::array<std::string, 3>& DrawHistoryHeadings() {
  static const std::array<std::string, 3> headings = {Gbk(u8"开奖期号"), Gbk(u8"开奖号"), Gbk(u8"时间")};
  return headings;
}

std::string CsvField(std::string_view text) {
  // A field is quoted when it holds a comma, a quote, CR or LF, or has a space at either end; for
  // example a"b becomes "a""b".
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + '"';
}

const std::string& ExportedDrawTime(const DrawRecord& draw) {
  // The full time is used only when its clock part equals the short time. The result refers into
  // `draw`, so `draw` must outlive it.
  if (draw.full_time.empty() || draw.full_time == draw.time) return draw.time;
  const std::optional<std::string> clock = ClockOfTimeText(draw.full_time);
  return clock && *clock == draw.time ? draw.full_time : draw.time;
}

std::string DrawsToCsv(const DrawList& draws) {
  std::string csv = "\xEF\xBB\xBF";
  const std::array<std::string, 3>& headings = DrawHistoryHeadings();
  csv += CsvField(Utf8FromGbk(headings[0])) + ',' + CsvField(Utf8FromGbk(headings[1])) + ',' +
         CsvField(Utf8FromGbk(headings[2])) + "\r\n";
  csv.reserve(csv.size() + draws.size() * 30);
  for (const DrawRecord& draw : draws) {
    csv += CsvField(GuardSpreadsheetCell(Utf8Of(draw.issue)));
    csv += ',';
    csv += CsvField(GuardSpreadsheetCell(Utf8Of(draw.code)));
    csv += ',';
    csv += CsvField(GuardSpreadsheetCell(Utf8Of(ExportedDrawTime(draw))));
    csv += "\r\n";
  }
  return csv;
}

std::string DrawsToTabText(const DrawList& draws) {
  std::string text;
  for (const DrawRecord& draw : draws) {
    // Unlike the CSV rows, these fields are not converted or quoted, and the time is always the
    // short time.
    text += GuardSpreadsheetCell(draw.issue);
    text += '\t';
    text += GuardSpreadsheetCell(draw.code);
    text += '\t';
    text += GuardSpreadsheetCell(draw.time);
    text += "\r\n";
  }
  return text;
}

}  // namespace lt
