// Command track: every tracked formula's forward record as JSON Lines, and
// tracking a formula from the command line.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_name.h"
#include "archive/tracked_formulas.h"
#include "archive_cli.h"
#include "base/gbk.h"
#include "ops.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "plan/plan_settings.h"

namespace lt {
namespace {

namespace fs = std::filesystem;
using namespace archive_cli;

// Printed through Usage whenever the arguments or options do not fit either form of the command.
constexpr const char8_t* kTrackUsage =
    u8"usage: plan-cli track FILE [--lottery L]\n"
    u8"         every tracked formula's forward record, brought up to the newest archived\n"
    u8"         draw, as JSON Lines (the keys of the batch op stats, holdout keys null, and\n"
    u8"         lottery, formula, plan_type, position, periods, count, since_issue)\n"
    u8"       plan-cli track FILE add --lottery L --formula F [--type 定位|二码|三码|四码|五码]\n"
    u8"                              [--position NAME] [--periods N] [--count N]\n"
    u8"         tracks a formula from the newest archived draw of the lottery (defaults:\n"
    u8"         定位, its first position, 3 periods, 5 digits)\n";

// Adds one tracked formula. It needs both --lottery and --formula. The lottery name is resolved to
// its catalogue key, and an empty key means an unknown lottery (exit 2). The settings texts are
// then parsed the same way as for a plan run, and any refusal ends with exit 2. Tracking starts
// from the newest archived draw of that lottery.
int TrackAdd(DrawArchive& archive, const Options& options) {
  const std::optional<std::string> lottery_given = options.Get("--lottery");
  const std::optional<std::string> formula = options.Get("--formula");
  if (!lottery_given || !formula) return Usage(kTrackUsage);
  const std::string lottery = LotteryKey(*lottery_given);
  if (lottery.empty()) {
    std::fprintf(stderr, "plan-cli: %s is no lottery of the catalogue\n", lottery_given->c_str());
    return 2;
  }
  PlanSettingsTexts settings;
  if (const std::optional<std::string> type = options.Get("--type")) {
    if (!PlanTypeFromCaption(GbkFromUtf8(*type), &settings.type)) {
      std::fprintf(stderr, "plan-cli: --type must be one of 定位, 二码, 三码, 四码, 五码\n");
      return 2;
    }
  }
  // The position defaults to the first position of the chosen type. It is set only after --type is
  // read, so each type gets its own default before --position can override it.
  settings.position = PlanTypePositions(settings.type).front();
  if (const std::optional<std::string> position = options.Get("--position")) settings.position = GbkFromUtf8(*position);
  if (const std::optional<std::string> periods = options.Get("--periods")) settings.periods = GbkFromUtf8(*periods);
  if (const std::optional<std::string> count = options.Get("--count")) settings.count = GbkFromUtf8(*count);
  const PlanSettings walk = ParsePlanSettings(settings);
  if (walk.Refused()) {
    std::fprintf(stderr, "plan-cli: %s\n", Utf8FromGbk(walk.Refusal()).c_str());
    return 2;
  }
  // Asks for a single draw. An empty result means nothing of this lottery is archived, so there is
  // no draw to track from.
  const DrawList newest = archive.Newest(lottery, 1);
  if (newest.empty()) return Fail("no draws of " + lottery + " are archived");
  const TrackedKey key{lottery, GbkFromUtf8(*formula), walk.type, walk.position, walk.periods, walk.count};
  // If the key is already tracked, added is false and "tracked already" is printed with the
  // returned id instead of a start issue.
  const TrackResult tracked = TrackFormula(archive, key, newest.front());
  Print((tracked.added ? "tracked from " + Utf8FromGbk(newest.front().issue) : std::string("tracked already")) +
        " (id " + std::to_string(tracked.id) + ")\n");
  return 0;
}

// argv[1] is the archive file. An "add" in argv[2] moves option parsing to start at argv[3]. Any
// plain (unnamed) argument leads to the usage text. The archive is opened without being created,
// and if it cannot be opened the exit code comes from OpenArchive.
int TrackCommand(int argc, char** argv) {
  if (argc < 2) return Usage(kTrackUsage);
  const fs::path path = FilePath(argv[1]);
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
  // ParseOptions accepts the add options for both forms. The listing form allows only --lottery,
  // so any other named option, or more than one, prints the usage text.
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
  // Collects each distinct lottery in first-seen order, so that each lottery's forward records are
  // updated once before anything is read.
  std::vector<std::string> lotteries;
  for (const TrackedFormula& tracked : TrackedFormulas(archive, only)) {
    if (std::find(lotteries.begin(), lotteries.end(), tracked.key.lottery) == lotteries.end()) {
      lotteries.push_back(tracked.key.lottery);
    }
  }
  for (const std::string& lottery : lotteries) UpdateForwardRecords(archive, lottery);
  std::string out;
  // TrackedFormulas is read again after the update, so the printed records include the newly
  // archived draws.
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
    // The replace error handler puts a replacement character in place of invalid UTF-8 instead of
    // throwing while dumping the line.
    out += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  Print(out);
  // Returns exit code 1 if flushing stdout fails, for example when the output pipe is closed.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

// Registers only the command; the op table is left untouched.
void RegisterTrackOps(OpTable&, CommandTable& commands) {
  commands["track"] = [](int argc, char** argv) { return Guarded(TrackCommand, argc, argv); };
}

}  // namespace lt
