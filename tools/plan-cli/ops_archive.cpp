// Command archive: the local draw archive from the command line (list,
// import, export).
//   plan-cli archive FILE lotteries | draws | conflicts | gaps | import | export
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_name.h"
#include "archive/draw_archive.h"
#include "archive/draw_merge.h"
#include "archive/tracked_formulas.h"
#include "archive_cli.h"
#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "ops.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using namespace archive_cli;

// The help text that each usage refusal below hands to Usage; it has to stay in step with the
// checks in ArchiveCommand, such as which subcommands take one plain operand and which need
// --lottery.
constexpr const char8_t* kArchiveUsage =
    u8"usage: plan-cli archive FILE COMMAND [OPTIONS]\n"
    u8"  lotteries                          the lotteries archived: draws, oldest and newest\n"
    u8"                                     issue, conflicts (tab-separated)\n"
    u8"  draws --lottery L [--limit N]      the newest N draws (all without --limit), newest\n"
    u8"                                     first: issue, code, full time, source\n"
    u8"  conflicts --lottery L              draws that came again with another code\n"
    u8"  gaps --lottery L                   issues missing between the archived ones\n"
    u8"  import --lottery L DRAW_FILE       stores the draws of a saved reply of the draw\n"
    u8"                                     service or a text/CSV file (creates FILE)\n"
    u8"  export --lottery L [OUT_FILE]      the lottery's draws as CSV, as the window exports\n"
    u8"  history-size [N]                   how many of the newest draws the history holds\n"
    u8"                                     (default 10000); sets it to N when given\n"
    u8"L is a catalogue code (BABTCFFC) or name (币安比特币分分彩). Exit code 1 when FILE is\n"
    u8"not a draw archive (it is left unchanged) or a file cannot be read or written.\n";

// A count of up to nine digits.
std::optional<std::size_t> Count(const std::string& text) {
  // Nine digits at most keeps the value below one billion, so std::stoul can neither throw nor
  // overflow, even where unsigned long is 32 bits. An empty text, a sign or a space gives nullopt.
  // Example: "120" gives 120 and "0" gives 0, so each caller decides whether zero is allowed;
  // "1234567890" is refused.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<std::size_t>(std::stoul(text));
}

// Reads the draw file, stores its draws under the lottery with the import source, then updates the
// forward records for that lottery and prints the four counts Store returned. A file that cannot
// be read or is refused ends through Fail before the archive is changed.
int ImportInto(DrawArchive& archive, const std::string& lottery, const std::string& file) {
  DrawList draws;
  std::string problem;
  if (!ReadDrawHistoryFile(FilePath(file), &draws, &problem)) return Fail(problem);
  const StoreResult stored = archive.Store(lottery, draws, DrawSource::kImport);
  UpdateForwardRecords(archive, lottery);
  Print("imported " + std::to_string(stored.added) + " new draws, " + std::to_string(stored.same) +
        " already archived, " + std::to_string(stored.conflicts) + " with another code (kept as conflicts), " +
        std::to_string(stored.refused) + " refused\n");
  return 0;
}

// argv[0] is the command name, argv[1] the archive FILE and argv[2] the subcommand. Only what
// follows the subcommand, from index 3 on, is handed to ParseOptions.
int ArchiveCommand(int argc, char** argv) {
  if (argc < 3) return Usage(kArchiveUsage);
  const fs::path path = FilePath(argv[1]);
  const std::string_view command = argv[2];
  Options options;
  if (!ParseOptions(3, argc, argv, {"--lottery", "--limit"}, &options)) return Usage(kArchiveUsage);
  std::string lottery;
  // Only lotteries and history-size work on the whole archive. Every other name, including an
  // unknown one, needs --lottery, and LotteryKey must turn it into a non-empty key, else exit code
  // 2.
  if (command != "lotteries" && command != "history-size") {
    const std::optional<std::string> given = options.Get("--lottery");
    if (!given) return Usage(kArchiveUsage);
    lottery = LotteryKey(*given);
    if (lottery.empty()) {
      std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", given->c_str());
      return 2;
    }
  }
  // import, export and history-size take at most one plain operand (the draw file, the output
  // file, the new size); the others take none, and import needs its one. Example: `archive F draws
  // --lottery L extra` has one plain operand where zero are allowed, so it is refused.
  const std::size_t plain_allowed = command == "import" || command == "export" || command == "history-size" ? 1 : 0;
  if (options.plain.size() > plain_allowed || (command == "import" && options.plain.empty())) {
    return Usage(kArchiveUsage);
  }

  DrawArchive archive;
  int exit_code = 0;
  // Only import opens with create=true, so a missing FILE becomes a new archive. Every other
  // subcommand is first checked by name and only then opened with create=false, so an unknown name
  // is refused before the file is touched.
  if (command == "import") {
    if (!OpenArchive(path, /*create=*/true, archive, &exit_code)) return exit_code;
    return ImportInto(archive, lottery, options.plain.front());
  }
  if (command != "lotteries" && command != "draws" && command != "conflicts" && command != "gaps" &&
      command != "export" && command != "history-size") {
    return Usage(kArchiveUsage);
  }
  if (!OpenArchive(path, /*create=*/false, archive, &exit_code)) return exit_code;
  if (command == "history-size") {
    if (!options.plain.empty()) {
      const std::optional<std::size_t> size = Count(options.plain.front());
      // A size of zero is refused. Without N the current size is only printed, unchanged.
      if (!size || *size == 0) return Usage(kArchiveUsage);
      archive.SetHistorySize(*size);
    }
    Print(std::to_string(archive.HistorySize()) + "\n");
    return 0;
  }
  if (command == "lotteries") {
    for (const LotterySummary& summary : archive.Lotteries()) {
      Print(Tabs({summary.lottery, std::to_string(summary.draws), summary.oldest_issue, summary.newest_issue,
                  std::to_string(summary.conflicts)}));
    }
    return 0;
  }
  if (command == "draws") {
    // The largest size_t stands for every draw when --limit is absent. --limit 0 passes Count and
    // is handed on as zero.
    std::size_t limit = static_cast<std::size_t>(-1);
    if (const std::optional<std::string> text = options.Get("--limit")) {
      const std::optional<std::size_t> count = Count(*text);
      if (!count) return Usage(kArchiveUsage);
      limit = *count;
    }
    std::string out;
    for (const DrawRecord& draw : archive.Newest(lottery, limit)) {
      // The source is looked up per draw by its issue, and the source column stays empty when Find
      // returns nothing. Issue and time are GBK and are converted; the code is printed as it is.
      const std::optional<ArchivedDraw> archived = archive.Find(lottery, draw.issue);
      out += Tabs({Utf8FromGbk(draw.issue), draw.code, Utf8FromGbk(draw.full_time),
                   archived ? DrawSourceName(archived->source) : ""});
    }
    Print(out);
    return 0;
  }
  if (command == "conflicts") {
    for (const DrawConflict& conflict : archive.Conflicts(lottery)) {
      Print(Tabs({Utf8FromGbk(conflict.issue), conflict.archived_code, conflict.other_code,
                  DrawSourceName(conflict.source)}));
    }
    return 0;
  }
  if (command == "gaps") {
    // Newest is called without a count here. After the two totals, only the gaps in gaps.first are
    // listed, one line each.
    const GapReport gaps = FindGaps(archive.Newest(lottery));
    Print(std::to_string(gaps.gaps) + " gaps, " + std::to_string(gaps.missing) + " issues missing\n");
    for (const IssueGap& gap : gaps.first) {
      Print(Tabs({Utf8FromGbk(gap.older), Utf8FromGbk(gap.newer), std::to_string(gap.missing)}));
    }
    return 0;
  }
  // export
  const std::string csv = DrawsToCsv(archive.Newest(lottery));
  // With OUT_FILE the CSV goes only to that file. Otherwise it goes to standard output, where a
  // failing flush turns into exit code 1.
  if (!options.plain.empty()) {
    if (!WriteFileBytes(FilePath(options.plain.front()), csv)) return Fail("cannot write " + options.plain.front());
    return 0;
  }
  Print(csv);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// The OpTable is left untouched because the archive has no batch op; the command runs through
// Guarded.
void RegisterArchiveOps(OpTable&, CommandTable& commands) {
  commands["archive"] = [](int argc, char** argv) { return Guarded(ArchiveCommand, argc, argv); };
}

}  // namespace lt
