// plan-cli's draw files: the history of a saved reply of the draw data
// service or of a text/CSV file the window can import, for the commands that
// take a reply; and the command export-csv, which writes such a history as
// the window's CSV export does.
#include <cstdio>
#include <string>

#include "base/file_name.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "feed/draw_import.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"
#include "ops.h"

namespace lt {

namespace {

// Standard input, for the file name "-": read to its end, as a pipe is meant
// to be read. False when it holds more than `max_bytes` or cannot be read.
bool ReadStandardInput(std::uintmax_t max_bytes, std::string* bytes, std::string* problem) {
  bytes->clear();
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
    bytes->append(buffer, got);
    if (bytes->size() > max_bytes) {
      *problem = "cannot read standard input: larger than " + std::to_string(max_bytes) + " bytes";
      return false;
    }
    if (got < sizeof buffer) break;
  }
  if (std::ferror(stdin)) {
    *problem = "cannot read standard input";
    return false;
  }
  return true;
}

}  // namespace

bool ReadDrawHistoryFile(const std::filesystem::path& path, DrawList* history, std::string* problem) {
  std::string bytes;
  if (path == "-") {
    if (!ReadStandardInput(kMaxImportFileBytes, &bytes, problem)) return false;
  } else {
    FileProblem why;
    switch (ReadFileBytes(path, kMaxImportFileBytes, &bytes, &why)) {
      case FileReadStatus::kRead:
        break;
      case FileReadStatus::kTooLarge:
        *problem =
            "cannot read " + FileNameBytes(path) + ": larger than " + std::to_string(kMaxImportFileBytes) + " bytes";
        return false;
      case FileReadStatus::kCannotRead:
        // Says why: no such file, a folder, a named pipe, ...
        *problem = "cannot read " + FileNameBytes(path) + ": " + why.English();
        return false;
    }
  }
  // A saved reply is read exactly as a load reads the service's reply.
  if (LooksLikeServiceReply(bytes)) {
    *history = ParseHistory(BytesToText(bytes));
    return true;
  }
  DrawImport imported = ImportDraws(bytes);
  if (!imported.ok) {
    *problem = (path == "-" ? std::string("standard input") : FileNameBytes(path)) + ": " + Utf8FromGbk(imported.message);
    return false;
  }
  *history = std::move(imported.draws);
  return true;
}

namespace {

constexpr const char8_t* kExportUsage =
    u8"usage: plan-cli export-csv FILE [OUT_FILE]\n"
    u8"  Writes the draw history of FILE (a saved reply of the draw data service, or a\n"
    u8"  text/CSV file of draws the window can import; - for standard input) as CSV:\n"
    u8"  UTF-8 with a byte-order mark, the header 开奖期号,开奖号,时间, newest draw first.\n"
    u8"  To OUT_FILE when given, else to standard output. Exit code 1 when FILE cannot\n"
    u8"  be read (a named pipe, device or folder is refused) or is refused.\n";

int ExportCsvCommand(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs(reinterpret_cast<const char*>(kExportUsage), stderr);
    return 2;
  }
  DrawList history;
  std::string problem;
  if (!ReadDrawHistoryFile(FilePath(argv[1]), &history, &problem)) {
    std::fprintf(stderr, "plan-cli: %s\n", problem.c_str());
    return 1;
  }
  const std::string csv = DrawsToCsv(history);
  if (argc == 3) {
    if (!WriteFileBytes(FilePath(argv[2]), csv)) {
      std::fprintf(stderr, "plan-cli: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  std::fwrite(csv.data(), 1, csv.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

void RegisterImportOps(OpTable&, CommandTable& commands) { commands["export-csv"] = ExportCsvCommand; }

}  // namespace lt
