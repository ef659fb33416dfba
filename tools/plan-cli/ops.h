// The pieces plan-cli is built from. A subsystem adds its batch ops and
// command-line commands in its own ops_<part>.cpp with one Register function,
// called from main.cpp.
//
// Batch ops: a request is one JSON object with "op" naming the handler; the
// handler returns the answer object. Byte strings (GBK texts) travel as
// lower-case hex of their bytes. A handler reports a bad request by throwing
// OpError (or any std::exception); the batch then answers {"error": ...} for
// that line and goes on.
//
// Commands: `plan-cli NAME ARGS...` calls the command NAME with argc/argv
// starting at NAME (argv[0] is the command name); its return value is the
// exit code. Arguments and output are UTF-8; convert with GbkFromUtf8 and
// Utf8FromGbk at the edge.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/draw_record.h"

namespace lt {

struct PlanStats;

using OpHandler = std::function<nlohmann::json(const nlohmann::json&)>;
using OpTable = std::map<std::string, OpHandler>;
using CommandTable = std::map<std::string, std::function<int(int, char**)>>;

// A request a handler cannot answer; the message goes into {"error": ...}.
class OpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lower-case hex of the bytes.
std::string HexEncode(std::string_view bytes);
// Bytes of a hex text (either case). False, with *bytes unspecified, for an
// odd length or a character that is not a hex digit.
bool HexDecode(std::string_view hex, std::string* bytes);

// Field `name` of a request, which must be a string of hex; its bytes.
// Throws OpError when the field is missing, not a string or not hex.
std::string HexField(const nlohmann::json& request, const char* name);
// Field `name` of a request, which must be a number; truncated towards zero
// into [min, max]. Throws OpError when missing, not a number or out of range.
int IntField(const nlohmann::json& request, const char* name, int min, int max);

// The whole content of the regular file at `path`. False, with a message
// naming the file and the reason in *problem, when it is missing, a folder or
// anything else that is not a regular file, or cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, std::string* problem);

// Answers every JSON line of `in` with one JSON line on `out`, in order.
// Returns the exit code (0).
int RunBatch(const OpTable& ops, std::istream& in, std::ostream& out);

// Ops eval, normalize, tokens, digits, number; commands eval, normalize, digits.
void RegisterExprOps(OpTable& ops, CommandTable& commands);
// Op report and op stats; command report (ops_report.cpp).
void RegisterReportOps(OpTable& ops, CommandTable& commands);

// The history of a draw file: a saved reply of the draw data service (read as
// a load reads the reply) or a text/CSV file the window can import. False,
// with a UTF-8 *problem naming the file, when it cannot be read or is refused.
bool ReadDrawHistoryFile(const std::filesystem::path& path, DrawList* history, std::string* problem);
// Command export-csv (ops_import.cpp).
void RegisterImportOps(OpTable& ops, CommandTable& commands);
// The statistics of a plan run in words (UTF-8), one figure a line, and as
// the answer of the batch op stats (ops_stats.cpp).
std::vector<std::string> StatsLines(const PlanStats& stats);
nlohmann::json StatsAnswer(const PlanStats& stats);

// Op score (the verification walk of one formula); command search (the
// formula search over a saved reply of the draw data service).
void RegisterSearchOps(OpTable& ops, CommandTable& commands);

// Command archive: the local draw archive (ops_archive.cpp); command track:
// the tracked formulas' forward records (ops_track.cpp).
void RegisterArchiveOps(OpTable& ops, CommandTable& commands);
void RegisterTrackOps(OpTable& ops, CommandTable& commands);

// Command fetch: a reply of the draw data service (--draw-service URL) on
// standard output (ops_fetch.cpp).
void RegisterFetchOps(OpTable& ops, CommandTable& commands);

// The verification start selection a --start value names (report and
// search read it alike): an issue of `history` (its item of the start list),
// else the list's index, a whole number from 0 to kMaxStartOption. False,
// with the reason in *problem (UTF-8), for anything else.
inline constexpr int kMaxStartOption = 1 << 30;
bool StartSelectionOption(const DrawList& history, const std::string& value, int* selected, std::string* problem);

}  // namespace lt
