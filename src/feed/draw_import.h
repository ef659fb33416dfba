// Reading a draw history from a file the user has: a saved reply of the draw
// data service, or a text/CSV file with one draw per line. The result is the
// same draw records a load produces (GBK texts, newest first), or a refusal
// that names the line and what is wrong with it; a file with one bad line is
// refused as a whole.
//
// Text files: each line holds the issue, the five-digit draw code (its digits
// may be separated by commas) and optionally the draw time (HH:MM, HH:MM:SS
// or a date before it), separated by a tab, a comma or blanks; the separator
// is recognised per line (a tab first, then commas when they give at most
// three fields, else blanks). Fields may stand in double quotes with "" for
// a quote inside, so a code written 1,2,3,4,5 in a comma-separated file is
// quoted; the apostrophe the CSV export puts before a cell a spreadsheet
// would take for a formula is read back off. UTF-8 with or without a
// byte-order mark, or GBK. Blank lines are skipped; a first line without any
// digit is a header. A time text that says more than HH:MM (a date, seconds,
// a one-digit hour) is kept whole as the draw's full time.
//
// Every file: issues follow the one issue rule (IsDrawIssue), none twice;
// codes are five digits; the draws stand in the one order of draws
// (OrderDraws), newest first or oldest first (turned round then), else the
// file is refused naming the first draw out of order and the draw it
// conflicts with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/draw_order.h"
#include "base/draw_record.h"

namespace lt {

// The most draws a file may hold, and the largest file read.
inline constexpr std::size_t kMaxImportDraws = 100000;
inline constexpr std::uintmax_t kMaxImportFileBytes = 32u * 1024u * 1024u;
// The longest issue accepted.
inline constexpr std::size_t kMaxImportIssueLength = kMaxIssueBytes;

enum class DrawFileKind { kServiceReply, kTextLines };

struct DrawImport {
  bool ok = false;
  DrawFileKind kind = DrawFileKind::kTextLines;
  DrawList draws;       // newest first; empty when refused
  int bad_line = 0;     // the line at fault (1-based); 0 for a fault of the whole file
  std::string message;  // GBK: why the file was refused, naming the line
};

// True when the bytes hold the draw service's issue key: the file is read as
// a saved reply then.
bool LooksLikeServiceReply(std::string_view bytes);

// The draws of a file's bytes.
DrawImport ImportDraws(std::string_view bytes);

// Reads the file and imports its draws. Refused, saying why, when it is not a
// regular file (a named pipe, device, socket or folder is never read, so the
// import never waits on one), cannot be read, or is larger than
// kMaxImportFileBytes. Reads the file into one buffer of its size and goes
// through it line by line; at most about four times the file's size (plus a
// few MiB) is in use at any time.
DrawImport ImportDrawFile(const std::filesystem::path& path);

}  // namespace lt
