// The draw history as text for other programs: a CSV file (UTF-8 with a
// byte-order mark, so spreadsheet programs read the Chinese header, lines
// ended by CR LF) and tab-separated rows for the clipboard.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/draw_record.h"

namespace lt {

// The captions of the history grid's columns, GBK: "开奖期号", "开奖号", "时间".
const std::array<std::string, 3>& DrawHistoryHeadings();

// One CSV field: as it is, or in double quotes (a quote doubled) when it holds
// a comma, a quote, a line break or blanks at either end.
std::string CsvField(std::string_view text);

// The history as a CSV file: the byte-order mark, the header line of the grid's
// captions, then one line per draw (issue, code, time) in history order,
// newest first. UTF-8.
std::string DrawsToCsv(const DrawList& draws);

// The draws as lines of issue, code and time separated by tabs, each line
// ended by CR LF. GBK, as the history holds its texts.
std::string DrawsToTabText(const DrawList& draws);

}  // namespace lt
