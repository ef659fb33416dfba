// The draw history as text for other programs: a CSV file (UTF-8 with a
// byte-order mark, so spreadsheet programs read the Chinese header, lines
// ended by CR LF) and tab-separated rows for the clipboard. In both, a cell a
// spreadsheet would take for a formula carries a leading apostrophe
// (GuardSpreadsheetCell); the import reads it back off.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/draw_record.h"

namespace lt {

// The headings of the history's columns, GBK: "开奖期号", "开奖号", "时间".
const std::array<std::string, 3>& DrawHistoryHeadings();

// One CSV field: as it is, or in double quotes (a quote doubled) when it holds
// a comma, a quote, a line break or blanks at either end.
std::string CsvField(std::string_view text);

// The time a draw is exported with: its full time when that is a time the
// import reads back to the same HH:MM, else its HH:MM.
const std::string& ExportedDrawTime(const DrawRecord& draw);

// The history as a CSV file: the byte-order mark, the header line of the
// history's headings, then one line per draw (issue, code, exported time) in history
// order, newest first. UTF-8.
std::string DrawsToCsv(const DrawList& draws);

// The draws as lines of issue, code and time (HH:MM)
// separated by tabs, each line ended by CR LF. GBK, as the history holds its
// texts.
std::string DrawsToTabText(const DrawList& draws);

}  // namespace lt
