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
// quoted. UTF-8 with or without a byte-order mark, or GBK. Blank lines are
// skipped; a first line without any digit is a header. A file listed oldest
// first is turned round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/draw_record.h"

namespace lt {

// The most draws a file may hold, and the largest file read.
inline constexpr std::size_t kMaxImportDraws = 100000;
inline constexpr std::uintmax_t kMaxImportFileBytes = 32u * 1024u * 1024u;
// The longest issue accepted.
inline constexpr std::size_t kMaxImportIssueLength = 32;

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

// Reads the file (refused when it cannot be read or is larger than
// kMaxImportFileBytes) and imports its draws.
DrawImport ImportDrawFile(const std::filesystem::path& path);

}  // namespace lt
