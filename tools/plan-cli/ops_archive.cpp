// Commands archive and track: the local draw archive from the command line.
//   plan-cli archive FILE lotteries | draws | conflicts | gaps | import | export
//   plan-cli track FILE [--lottery L] | track FILE add ...
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/draw_merge.h"
#include "archive/tracked_formulas.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "feed/lottery_catalogue.h"
#include "ops.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "plan/plan_walk.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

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
    u8"L is a catalogue code (BABTCFFC) or name (币安比特币分分彩). Exit code 1 when FILE is\n"
    u8"not a draw archive (it is left unchanged) or a file cannot be read or written.\n";

constexpr const char8_t* kTrackUsage =
    u8"usage: plan-cli track FILE [--lottery L]\n"
    u8"         every tracked formula's forward record, brought up to the newest archived\n"
    u8"         draw, as JSON Lines (the keys of the batch op stats, holdout keys null, and\n"
    u8"         lottery, formula, plan_type, position, periods, count, since_issue)\n"
    u8"       plan-cli track FILE add --lottery L --formula F [--type 定位|二码|三码|四码|五码]\n"
    u8"                              [--position NAME] [--periods N] [--count N]\n"
    u8"         tracks a formula from the newest archived draw of the lottery (defaults:\n"
    u8"         定位, its first position, 3 periods, 5 digits)\n";

int Usage(const char8_t* usage) {
  std::fputs(reinterpret_cast<const char*>(usage), stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "plan-cli: %s\n", message.c_str());
  return 1;
}

// The options of a command: --name value pairs and the plain arguments.
struct Options {
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> plain;

  std::optional<std::string> Get(std::string_view name) const {
    for (const auto& [key, value] : named) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
};

// False when an option lacks its value or is not one of `known`.
bool ParseOptions(int from, int argc, char** argv, std::initializer_list<std::string_view> known, Options* options) {
  for (int i = from; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with("--")) {
      options->plain.emplace_back(argument);
      continue;
    }
    bool is_known = false;
    for (const std::string_view name : known) is_known = is_known || name == argument;
    if (!is_known || i + 1 >= argc) return false;
    options->named.emplace_back(std::string(argument), argv[++i]);
  }
  return true;
}

// The archive key of a lottery: a catalogue code as given, or the code of a
// catalogue name; empty when it is neither.
std::string LotteryKey(std::string_view lottery) {
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == lottery) return kind.code;
  }
  return LookupLotteryCode(GbkFromUtf8(lottery));
}

// Opens the archive; a missing file is created only when `create`.
bool OpenArchive(const fs::path& path, bool create, DrawArchive& archive, int* exit_code) {
  std::error_code ec;
  if (!create && !fs::exists(path, ec)) {
    *exit_code = Fail("cannot read " + path.string() + ": no such file");
    return false;
  }
  const ArchiveOpenResult opened = archive.Open(path);
  if (!opened.ok()) {
    *exit_code = Fail(opened.message);
    return false;
  }
  if (opened.status == ArchiveOpenStatus::kReplacedDamaged) std::fprintf(stderr, "plan-cli: %s\n", opened.message.c_str());
  return true;
}

std::string Tabs(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
  return line + "\n";
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int ImportInto(DrawArchive& archive, const std::string& lottery, const std::string& file) {
  DrawList draws;
  std::string problem;
  if (!ReadDrawHistoryFile(file, &draws, &problem)) return Fail(problem);
  const StoreResult stored = archive.Store(lottery, draws, DrawSource::kImport);
  UpdateForwardRecords(archive, lottery);
  Print("imported " + std::to_string(stored.added) + " new draws, " + std::to_string(stored.same) +
        " already archived, " + std::to_string(stored.conflicts) + " with another code (kept as conflicts), " +
        std::to_string(stored.refused) + " refused\n");
  return 0;
}

int ArchiveCommand(int argc, char** argv) {
  if (argc < 3) return Usage(kArchiveUsage);
  const fs::path path = argv[1];
  const std::string_view command = argv[2];
  Options options;
  if (!ParseOptions(3, argc, argv, {"--lottery", "--limit"}, &options)) return Usage(kArchiveUsage);
  std::string lottery;
  if (command != "lotteries") {
    const std::optional<std::string> given = options.Get("--lottery");
    if (!given) return Usage(kArchiveUsage);
    lottery = LotteryKey(*given);
    if (lottery.empty()) {
      std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", given->c_str());
      return 2;
    }
  }
  const std::size_t plain_allowed = command == "import" ? 1 : command == "export" ? 1 : 0;
  if (options.plain.size() > plain_allowed || (command == "import" && options.plain.empty())) {
    return Usage(kArchiveUsage);
  }

  DrawArchive archive;
  int exit_code = 0;
  if (command == "import") {
    if (!OpenArchive(path, /*create=*/true, archive, &exit_code)) return exit_code;
    return ImportInto(archive, lottery, options.plain.front());
  }
  if (command != "lotteries" && command != "draws" && command != "conflicts" && command != "gaps" &&
      command != "export") {
    return Usage(kArchiveUsage);
  }
  if (!OpenArchive(path, /*create=*/false, archive, &exit_code)) return exit_code;
  if (command == "lotteries") {
    for (const LotterySummary& summary : archive.Lotteries()) {
      Print(Tabs({summary.lottery, std::to_string(summary.draws), summary.oldest_issue, summary.newest_issue,
                  std::to_string(summary.conflicts)}));
    }
    return 0;
  }
  if (command == "draws") {
    std::size_t limit = static_cast<std::size_t>(-1);
    if (const std::optional<std::string> text = options.Get("--limit")) {
      if (text->empty() || text->size() > 9 || text->find_first_not_of("0123456789") != std::string::npos) {
        return Usage(kArchiveUsage);
      }
      limit = static_cast<std::size_t>(std::stoul(*text));
    }
    std::string out;
    for (const DrawRecord& draw : archive.Newest(lottery, limit)) {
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
    const GapReport gaps = FindGaps(archive.Newest(lottery));
    Print(std::to_string(gaps.gaps) + " gaps, " + std::to_string(gaps.missing) + " issues missing\n");
    for (const IssueGap& gap : gaps.first) {
      Print(Tabs({Utf8FromGbk(gap.older), Utf8FromGbk(gap.newer), std::to_string(gap.missing)}));
    }
    return 0;
  }
  // export
  const std::string csv = DrawsToCsv(archive.Newest(lottery));
  if (!options.plain.empty()) {
    if (!WriteFileBytes(options.plain.front(), csv)) return Fail("cannot write " + options.plain.front());
    return 0;
  }
  Print(csv);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// --- track -------------------------------------------------------------------

int TrackAdd(DrawArchive& archive, const Options& options) {
  const std::optional<std::string> lottery_given = options.Get("--lottery");
  const std::optional<std::string> formula = options.Get("--formula");
  if (!lottery_given || !formula) return Usage(kTrackUsage);
  const std::string lottery = LotteryKey(*lottery_given);
  if (lottery.empty()) {
    std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", lottery_given->c_str());
    return 2;
  }
  PlanSettings settings{"3", "5", GbkFromUtf8(*formula), PlanType::kDingwei, {}};
  if (const std::optional<std::string> type = options.Get("--type")) {
    if (!PlanTypeFromCaption(GbkFromUtf8(*type), &settings.type)) {
      std::fprintf(stderr, "plan-cli: --type must be one of 定位, 二码, 三码, 四码, 五码\n");
      return 2;
    }
  }
  settings.position = PlanTypePositions(settings.type).front();
  if (const std::optional<std::string> position = options.Get("--position")) settings.position = GbkFromUtf8(*position);
  if (const std::optional<std::string> periods = options.Get("--periods")) settings.periods = GbkFromUtf8(*periods);
  if (const std::optional<std::string> count = options.Get("--count")) settings.count = GbkFromUtf8(*count);
  std::string refusal;
  const std::optional<PlanWalkSettings> walk = ReadPlanWalkSettings(settings, &refusal);
  if (!walk) {
    std::fprintf(stderr, "plan-cli: %s\n", Utf8FromGbk(refusal).c_str());
    return 2;
  }
  const DrawList newest = archive.Newest(lottery, 1);
  if (newest.empty()) return Fail("no draws of " + lottery + " are archived");
  const TrackedKey key{lottery, settings.formula, settings.type, settings.position, walk->periods, walk->count};
  const TrackResult tracked = TrackFormula(archive, key, newest.front());
  Print((tracked.added ? "tracked from " + Utf8FromGbk(newest.front().issue) : std::string("tracked already")) +
        " (id " + std::to_string(tracked.id) + ")\n");
  return 0;
}

int TrackCommand(int argc, char** argv) {
  if (argc < 2) return Usage(kTrackUsage);
  const fs::path path = argv[1];
  const bool add = argc >= 3 && std::string_view(argv[2]) == "add";
  Options options;
  if (!ParseOptions(add ? 3 : 2, argc, argv, {"--lottery", "--formula", "--type", "--position", "--periods", "--count"},
                    &options) ||
      !options.plain.empty()) {
    return Usage(kTrackUsage);
  }
  DrawArchive archive;
  int exit_code = 0;
  if (!OpenArchive(path, /*create=*/false, archive, &exit_code)) return exit_code;
  if (add) return TrackAdd(archive, options);
  if (options.named.size() > 1 || (options.named.size() == 1 && options.named.front().first != "--lottery")) {
    return Usage(kTrackUsage);
  }
  std::optional<std::string> only;
  if (const std::optional<std::string> given = options.Get("--lottery")) {
    only = LotteryKey(*given);
    if (only->empty()) {
      std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", given->c_str());
      return 2;
    }
  }
  std::vector<std::string> lotteries;
  for (const TrackedFormula& tracked : TrackedFormulas(archive, only)) {
    if (std::find(lotteries.begin(), lotteries.end(), tracked.key.lottery) == lotteries.end()) {
      lotteries.push_back(tracked.key.lottery);
    }
  }
  for (const std::string& lottery : lotteries) UpdateForwardRecords(archive, lottery);
  std::string out;
  for (const TrackedFormula& tracked : TrackedFormulas(archive, only)) {
    nlohmann::json line = StatsAnswer(ForwardStats(tracked));
    line["lottery"] = Utf8FromGbk(tracked.key.lottery);
    line["formula"] = Utf8FromGbk(tracked.key.formula);
    line["plan_type"] = Utf8FromGbk(PlanTypeCaption(tracked.key.type));
    line["position"] = Utf8FromGbk(tracked.key.position);
    line["periods"] = tracked.key.periods;
    line["count"] = tracked.key.count;
    line["since_issue"] = Utf8FromGbk(tracked.since_issue);
    line["pending"] = tracked.state.pending;
    out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  Print(out);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Any failure of the database while a command runs (a full disk, a file
// locked too long) ends the command with its message.
template <int (*Command)(int, char**)>
int Guarded(int argc, char** argv) {
  try {
    return Command(argc, argv);
  } catch (const sql::SqliteError& e) {
    return Fail(std::string("archive: ") + e.what());
  }
}

}  // namespace

void RegisterArchiveOps(OpTable&, CommandTable& commands) {
  commands["archive"] = Guarded<ArchiveCommand>;
  commands["track"] = Guarded<TrackCommand>;
}

}  // namespace lt
