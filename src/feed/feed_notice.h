// The texts of the history status line (GBK): why a load or a live fetch
// failed, what a load skipped, and which lottery is still shown.
#pragma once

#include <cstddef>
#include <string>

#include "feed/history_scan.h"
#include "feed/http_file_read.h"

namespace lt {

// The number of failed live fetches in a row after which the line says so.
inline constexpr int kFailedFetchesShown = 10;

// Why a read of the service gave no draws, in a few words: the transfer's
// failure ("无法连接服务器", ...), a status other than 2xx ("HTTP 500"), or
// what the reply lacks ("回复中没有开奖记录", ...). Empty when the read
// succeeded and `scan` holds a draw.
std::string ReadProblem(const HttpFileReply& reply, const HistoryScan& scan);

// What a good load left out: the records skipped (their issues named when
// the code is at fault) and a reply cut inside a record. Empty when nothing.
std::string SkippedRecordsText(const HistoryScan& scan);

// A failed load, rows of an earlier load or import still shown.
std::string LoadFailedText(const std::string& problem);
// A failed load with nothing shown before it.
std::string NothingLoadedText(const std::string& problem);
// A failed switch to `picked`; the rows shown are `shown`'s, or imported
// draws when `imported`.
std::string SwitchFailedText(const std::string& picked, const std::string& problem, const std::string& shown,
                             bool imported);
// A failed load of a lottery whose `count` archived draws are shown instead.
std::string ArchiveShownText(const std::string& problem, std::size_t count);
// `count` failed live fetches in a row, the last for `problem`; `last_good`
// is the clock time of the last good fetch or load ("HH:MM:SS"), empty when
// there was none.
std::string LiveFailingText(int count, const std::string& problem, const std::string& last_good);

// The local clock time now as "HH:MM:SS".
std::string LocalClockText();

}  // namespace lt
