// The formula search from the command line: the batch op "score" (the
// verification walk of one formula) and the command "search" (a headless
// search over a saved reply of the draw service).
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/file_name.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_scan.h"
#include "ops.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "plan/plan_type.h"
#include "search/formula_score.h"
#include "search/search_engine.h"
#include "search/search_figures.h"
#include "search/search_settings.h"

namespace lt {
namespace {

PlanType PlanTypeField(const nlohmann::json& request) {
  PlanType type;
  if (!PlanTypeFromCaption(HexField(request, "plan_type"), &type)) throw OpError("unknown plan_type");
  return type;
}

DrawList HistoryField(const nlohmann::json& request) {
  const auto it = request.find("history");
  if (it == request.end()) throw OpError("missing field 'history'");
  if (!it->is_array()) throw OpError("field 'history' must be an array of [issue, code] pairs");
  DrawList history;
  history.reserve(it->size());
  for (const auto& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      throw OpError("field 'history' must be an array of [issue, code] pairs");
    }
    DrawRecord record;
    if (!HexDecode(pair[0].get_ref<const std::string&>(), &record.issue) ||
        !HexDecode(pair[1].get_ref<const std::string&>(), &record.code)) {
      throw OpError("field 'history' holds a text that is not valid hex");
    }
    history.push_back(std::move(record));
  }
  return history;
}

// {"op":"score","history":[[ISSUE,CODE],...],"start_index":N,"formula":F,
//  "periods":P,"count":C,"plan_type":T,"position":S} -> {"hits","misses","accuracy"}
nlohmann::json ScoreOp(const nlohmann::json& request) {
  const DrawList history = HistoryField(request);
  PlanSettingsTexts texts;
  texts.start_selection = IntField(request, "start_index", -1, 1 << 30);
  texts.periods = HexField(request, "periods");
  texts.count = HexField(request, "count");
  texts.type = PlanTypeField(request);
  texts.position = HexField(request, "position");
  const std::string formula = HexField(request, "formula");
  const SearchSettings settings{ParsePlanSettings(texts)};

  const SearchOutcome check = CheckSearchStart(settings.plan.start_selection, &history);
  if (check.status == SearchStatus::kHistoryTooShort || check.status == SearchStatus::kNoHistory) {
    throw OpError("the verification start needs " + std::to_string(check.rows_needed) + " draws, the history holds " +
                  std::to_string(check.rows_available));
  }
  // Periods or a count the plan run refuses judge no formula.
  if (!settings.Usable()) throw OpError(Utf8FromGbk(SettingsProblemText(settings.plan.problem)));
  const ScoreCounts counts =
      ScoreFormula(formula, history, SearchStartRow(settings.plan.start_selection), settings);
  return nlohmann::json{{"hits", counts.hits},
                        {"misses", counts.misses},
                        {"accuracy", HexEncode(FloatToText(SearchAccuracy(counts.hits, counts.misses)))}};
}

// The window's thread of the headless search: tasks the engine posts wait
// here until the command's main loop runs them.
class TaskQueue {
 public:
  SearchEngine::Poster Poster() {
    return [this](SearchEngine::Task task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      ready_.notify_one();
    };
  }
  // The next task, or none when the deadline passed first.
  SearchEngine::Task Next(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return nullptr;
    SearchEngine::Task task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<SearchEngine::Task> tasks_;
};

// A time limit of --seconds beyond this (about three years) means no limit:
// a deadline that far ahead would not fit the clock's count.
constexpr double kMaxSeconds = 1e8;

// A number of seconds, at least 0 ("0.5", "30", "1e9"); false for anything
// else. A number too large for a double reads as infinity (no limit).
bool ParseSeconds(const std::string& text, double* value) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isnan(n) || n < 0) return false;
  *value = n;
  return true;
}

// plan-cli search REPLY_FILE [options]: the formula search without windows.
// Its arguments come as the command line's table gives them (cli_commands.cpp):
// the file, then each option and its value.
int SearchCommand(int argc, char** argv) {
  if (argc < 2) return 2;
  PlanSettingsTexts inputs;
  bool holdout_required = false;
  std::string type_text;  // UTF-8; empty for 定位
  std::string position_text;
  std::string start_text;  // empty: 最近40期
  bool start_given = false;
  double seconds = -1;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--holdout") {
      holdout_required = true;
      --i;  // a flag without a value
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "option %s needs a value\n", option.c_str());
      return 2;
    }
    const std::string value = argv[i + 1];
    if (option == "--start") {
      start_text = value;
      start_given = true;
    } else if (option == "--periods") {
      inputs.periods = GbkFromUtf8(value);
    } else if (option == "--count") {
      inputs.count = GbkFromUtf8(value);
    } else if (option == "--target") {
      inputs.target = GbkFromUtf8(value);
    } else if (option == "--type") {
      type_text = value;
    } else if (option == "--position") {
      position_text = value;
    } else if (option == "--seconds") {
      if (!ParseSeconds(value, &seconds)) {
        std::fprintf(stderr, "--seconds %s is not a number of seconds (0 or more)\n", value.c_str());
        return 2;
      }
    } else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (!type_text.empty() && !PlanTypeFromCaption(GbkFromUtf8(type_text), &inputs.type)) {
    std::fprintf(stderr, "unknown plan type %s\n", type_text.c_str());
    return 2;
  }
  inputs.position = position_text.empty() ? PlanTypePositions(inputs.type).front() : GbkFromUtf8(position_text);

  DrawList rows;
  std::string problem;
  if (!ReadDrawHistoryFile(FilePath(argv[1]), &rows, &problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }
  if (start_given && !StartSelectionOption(rows, start_text, &inputs.start_selection, &problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 2;
  }
  auto history = std::make_shared<const DrawList>(std::move(rows));

  // The statistics of a found formula over the same history and settings;
  // none when the periods are not a whole number (the search still runs).
  const SearchSettings settings{ParsePlanSettings(inputs), holdout_required};
  const std::optional<PlanSettings> walk =
      settings.plan.Refused() ? std::nullopt : std::optional<PlanSettings>(settings.plan);
  const int start_row = SearchStartRow(inputs.start_selection);

  TaskQueue queue;
  bool ended = false;
  SearchOutcome end;
  SearchEvents events{
      [&](const SearchRow& row) {
        std::string line = row.formula + "\t" + row.accuracy_text + "\t" + Utf8FromGbk(row.position);
        // The search list's own figures, as its columns show them.
        const SearchFigureTexts list = FigureTexts(row.figures);
        line += "\t" + Utf8FromGbk(Gbk(u8"已完成：") + list.finished) + "\t" +
                Utf8FromGbk(Gbk(u8"随机基准：") + list.chance) + "\t" +
                Utf8FromGbk(Gbk(u8"检验窗口：") + list.holdout) + "\t" +
                Utf8FromGbk(Gbk(u8"校正概率：") + list.corrected_p);
        if (walk && start_row >= 0 && static_cast<std::size_t>(start_row) < history->size()) {
          for (const std::string& figure :
               StatsLines(StatsOfFormula(*history, row.formula, *walk, static_cast<std::size_t>(start_row)))) {
            line += "\t" + figure;
          }
        }
        line += "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
      },
      [&](const SearchOutcome& outcome) {
        ended = true;
        end = outcome;
      }};
  SearchEngine engine(queue.Poster(), events);
  engine.PublishSettings(settings);
  engine.PublishHistory(history);
  const SearchOutcome start = engine.Start();
  if (start.status != SearchStatus::kRunning) {
    std::fprintf(stderr, "%s\n", Utf8FromGbk(SearchStatusText(start)).c_str());
    return 1;
  }

  const auto deadline = seconds >= 0 && seconds <= kMaxSeconds
                            ? std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                     std::chrono::duration<double>(seconds))
                            : std::chrono::steady_clock::time_point::max();
  while (!ended) {
    SearchEngine::Task task = queue.Next(deadline);
    if (!task) break;
    task();
  }
  engine.Stop();
  engine.WaitIdle();
  // Rows of the candidate that was in hand when the time ran out.
  while (SearchEngine::Task task = queue.Next(std::chrono::steady_clock::now())) task();

  const std::string text = SearchStatusText(end);
  if (ended && !text.empty()) {
    std::fprintf(stderr, "%s\n", Utf8FromGbk(text).c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu formulas found, %llu candidates verified\n", engine.Rows().size(),
               static_cast<unsigned long long>(engine.CandidatesVerified()));
  return 0;
}

}  // namespace

void RegisterSearchOps(OpTable& ops, CommandTable& commands) {
  ops["score"] = ScoreOp;
  commands["search"] = SearchCommand;
}

}  // namespace lt
