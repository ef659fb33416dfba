// The plan run from the command line: the batch op "report" and the command
// `plan-cli report`, which backtests the settings of a bz.ini over a saved
// reply of the draw data service.

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/core/settings_records.h"
#include "base/file_name.h"
#include "base/process_id.h"
#include "app/core/settings_store.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_scan.h"
#include "feed/lottery_catalogue.h"
#include "ops.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "plan/plan_type.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

// --- batch op ----------------------------------------------------------------

std::vector<std::string> HexList(const nlohmann::json& request, const char* name) {
  // Every item must be a hex string, and the first one that is not aborts the whole request. An
  // empty array gives an empty list.
  const auto it = request.find(name);
  if (it == request.end()) throw OpError(std::string("missing field '") + name + "'");
  if (!it->is_array()) throw OpError(std::string("field '") + name + "' must be an array of hex texts");
  std::vector<std::string> list;
  list.reserve(it->size());
  for (const nlohmann::json& item : *it) {
    std::string bytes;
    if (!item.is_string() || !HexDecode(item.get_ref<const std::string&>(), &bytes)) {
      throw OpError(std::string("field '") + name + "' must be an array of hex texts");
    }
    list.push_back(std::move(bytes));
  }
  return list;
}

// Each row must be exactly [issue_hex, code_hex]. Only issue and code of each DrawRecord are set,
// and the rows keep the order they were sent in.
DrawList HexHistory(const nlohmann::json& request) {
  const auto it = request.find("history");
  if (it == request.end()) throw OpError("missing field 'history'");
  const char* const shape = "field 'history' must be an array of [ISSUE_HEX, CODE_HEX] pairs";
  if (!it->is_array()) throw OpError(shape);
  DrawList history;
  history.reserve(it->size());
  for (const nlohmann::json& row : *it) {
    if (!row.is_array() || row.size() != 2 || !row[0].is_string() || !row[1].is_string()) throw OpError(shape);
    DrawRecord draw;
    if (!HexDecode(row[0].get_ref<const std::string&>(), &draw.issue) ||
        !HexDecode(row[1].get_ref<const std::string&>(), &draw.code)) {
      throw OpError(shape);
    }
    history.push_back(std::move(draw));
  }
  return history;
}

PlanType TypeOfCaption(const std::string& caption) {
  // The kDingwei starting value is never returned for an unknown caption: PlanTypeFromCaption
  // failing throws instead.
  PlanType type = PlanType::kDingwei;
  if (!PlanTypeFromCaption(caption, &type)) {
    throw OpError("field 'plan_type' must be the GBK hex of one of 定位, 二码, 三码, 四码, 五码");
  }
  return type;
}

// The fields of a report request that the walk reads.
void ReadWalkFields(const nlohmann::json& request, PlanRunInput& in) {
  // Shared by ReportOp and StatsOp, so both read the same walk fields. start_index may be -1 or
  // more, and the other texts stay raw GBK bytes for ParsePlanSettings.
  PlanSettingsTexts texts;
  texts.start_selection = IntField(request, "start_index", -1, INT_MAX);
  texts.periods = HexField(request, "periods");
  texts.count = HexField(request, "count");
  texts.type = TypeOfCaption(HexField(request, "plan_type"));
  texts.position = HexField(request, "position");
  in.settings = ParsePlanSettings(texts);
  in.formula = HexField(request, "formula");
}

// The verification-start list is taken from start_items as sent, unlike the command, which builds
// it from the history. Every publish field is required, and a missing one throws before RunPlan
// starts. The answer carries the report and the two window labels, all as hex.
nlohmann::json ReportOp(const nlohmann::json& request) {
  const DrawList history = HexHistory(request);
  const std::vector<std::string> items = HexList(request, "start_items");
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  ReadWalkFields(request, in);
  in.publish.signature = HexField(request, "signature");
  in.publish.right_marker = HexField(request, "right_marker");
  in.publish.wrong_marker = HexField(request, "wrong_marker");
  in.publish.pending_marker = HexField(request, "pending_marker");
  in.publish.lines_shown = HexField(request, "lines_shown");
  in.publish.remark = HexField(request, "remark");
  in.lottery = HexField(request, "lottery");
  in.issue_label = HexField(request, "issue_label");
  const PlanRunResult result = RunPlan(history, in);
  return nlohmann::json{{"value", HexEncode(result.report)},
                        {"start_label", HexEncode(result.window_start_label)},
                        {"end_label", HexEncode(result.window_end_label)}};
}

// The statistics of the run a report request describes; the publish texts
// are not needed. A refused run is an error with the run's reason.
nlohmann::json StatsOp(const nlohmann::json& request) {
  // Runs the same walk as ReportOp without the publish fields. StatsOfRun returns nothing for a
  // refused run, and then the run's report, converted to UTF-8, becomes the error.
  const DrawList history = HexHistory(request);
  const std::vector<std::string> items = HexList(request, "start_items");
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  ReadWalkFields(request, in);
  const PlanRunResult result = RunPlan(history, in);
  const std::optional<PlanStats> stats = StatsOfRun(history, in, result);
  if (!stats) throw OpError(Utf8FromGbk(result.report));
  return StatsAnswer(*stats);
}

// --- command -----------------------------------------------------------------

constexpr const char* kUsage =
    "report REPLY_FILE BZ_INI [--type 定位|二码|三码|四码|五码] [--position NAME]\n"
    "                  [--start INDEX|ISSUE] [--formula FORMULA] [--periods N] [--count N] [--stats]\n"
    "  Runs the plan as the program does right after loading the saved reply of the\n"
    "  draw data service (or importing a text/CSV file of draws), with the settings\n"
    "  of BZ_INI (the initial settings when the file does not exist; the file is\n"
    "  never changed), and prints the report box.\n"
    "  The options stand for changing a control before pressing 开始计划: the plan\n"
    "  type (default 定位), its position, the verification start (an index of the\n"
    "  list, 0-2 being 最近20期/最近40期/最近60期, or an issue; default 1), the formula,\n"
    "  the periods and the number of plan digits. --stats prints the run's statistics\n"
    "  after the report, as the 统计 page shows them. Exit code 1 when the run is refused.";

int Usage() {
  std::fprintf(stderr, "usage: plan-cli %s\n", kUsage);
  return 2;
}

// The controls the plan run reads, with the defaults of the window layout.
struct Controls {
  // Each field starts as the window shows it before any settings are restored. ReportCommand then
  // overwrites the fields in start-up order.
  PlanType type = PlanType::kDingwei;
  std::vector<std::string> positions = PlanTypePositions(PlanType::kDingwei);
  // position_index must stay within positions, which ReportCommand indexes directly.
  int position_index = 0;
  std::string periods = "3";
  std::string count = "5";
  std::string formula = "ABC69+985*8D-EE2";
  std::string lines_shown = "10";
  std::string signature = Gbk(u8"岚栖");
  std::string right_marker = Gbk(u8"对");
  std::string wrong_marker = Gbk(u8"错");
  std::string pending_marker = Gbk(u8"准备...");
  std::string remark = Gbk(u8"岚栖计划软件提供，计划供参考。");
  std::string lottery = InitialLotteryName();
};

// A click on a plan-type radio button: the position list is refilled and the
// type's saved record restored (a record of three parts or fewer keeps the
// other controls as they are).
void ClickPlanType(Controls& controls, PlanType type, const std::string& text) {
  // The position goes back to the first entry even when the record cannot be parsed. Periods and
  // count change only with a parsed record.
  controls.type = type;
  controls.positions = PlanTypePositions(type);
  controls.position_index = 0;
  if (const std::optional<PlanTypeRecord> record = ParsePlanTypeRecord(text)) {
    // The saved position is looked up in the new type's list, not the old one.
    controls.position_index = PlanTypePositionIndex(type, record->position);
    controls.periods = record->periods;
    controls.count = record->count;
  }
}

// The configuration record as the start-up restores it: with at least two
// parts every control gets its part (the empty text for a missing one).
void RestoreConfig(Controls& controls, const std::string& text) {
  // A record that does not parse leaves every control as it was. The lottery changes only when
  // ConfigLotteryItem finds it in the list; a negative result keeps the initial name. The other
  // seven texts are taken as they stand, empty ones included.
  const std::optional<ConfigRecord> record = ParseConfigRecord(text);
  if (!record) return;
  const std::vector<std::string>& items = LotteryListItems();
  const int item = ConfigLotteryItem(record->lottery, items);
  if (item >= 0) controls.lottery = items[static_cast<std::size_t>(item)];
  controls.formula = record->formula;
  controls.lines_shown = record->lines_shown;
  controls.signature = record->signature;
  controls.right_marker = record->right_marker;
  controls.remark = record->remark;
  controls.wrong_marker = record->wrong_marker;
  controls.pending_marker = record->pending_marker;
}

// Reads fields 1 to 6 of a settings file without touching it: the store opens
// files for writing (and repairs them), so it works on a private copy.
bool ReadSettingsFields(const fs::path& path, std::vector<std::string>* fields, std::string* problem) {
  std::string image;
  std::error_code ec;
  // A missing file is read as InitialSettingsImage, as a first start would see it. Any other
  // failure of ReadWholeFile, such as a folder or an unreadable file, is passed on with its
  // message.
  if (fs::status(path, ec).type() == fs::file_type::not_found) {
    image = InitialSettingsImage();
  } else if (!ReadWholeFile(path, &image, problem)) {
    return false;
  }
  // The copy is named after the process id, so two runs at once do not share one copy. An error
  // from temp_directory_path ends the call before anything is written.
  const fs::path copy = fs::temp_directory_path(ec) / ("plan-cli-bz-" + std::to_string(CurrentProcessId()) + ".ini");
  if (ec) {
    *problem = "no folder for temporary files";
    return false;
  }
  {
    // Binary mode and trunc make the copy hold exactly the bytes read, with no line-end
    // translation and nothing left over from an earlier copy of the same name.
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    if (!out) {
      *problem = "cannot write the temporary copy " + FileNameBytes(copy);
      fs::remove(copy, ec);
      return false;
    }
  }
  SettingsStore store;
  const bool opened = store.Open(copy, SettingsStore::DamagedCopy::kNone);
  if (opened) {
    fields->assign(1, std::string());  // fields are numbered from 1
    // After a successful open the vector holds kSettingsFieldCount + 1 entries, so fields[n] is
    // field n.
    for (int field = 1; field <= kSettingsFieldCount; ++field) fields->push_back(store.ReadField(field));
  }
  // Close and remove run whether or not the open succeeded, so the temporary copy is deleted
  // either way.
  store.Close();
  fs::remove(copy, ec);
  if (!opened) {
    *problem = FileNameBytes(path) + ": " + Utf8FromGbk(SettingsOpenFailedText()) + " (" + Utf8FromGbk(store.problem()) + ")";
  }
  return opened;
}

// argv[1] is the reply and argv[2] the bz.ini. The function reads both, replays start-up and the
// option changes, runs the plan and prints. Exit code 2 means a wrong command line or unreadable
// input, and 1 a refused run.
int ReportCommand(int argc, char** argv) {
  if (argc < 3) return Usage();
  const fs::path reply_path = FilePath(argv[1]);
  const fs::path settings_path = FilePath(argv[2]);
  const char* type_option = nullptr;
  const char* position_option = nullptr;
  const char* start_option = nullptr;
  const char* formula_option = nullptr;
  const char* periods_option = nullptr;
  const char* count_option = nullptr;
  bool stats_option = false;
  // The loop steps over name/value pairs, and the flag --stats steps back one. Example: with
  // `--stats --count 7`, --stats sits at i=3, i drops to 2, the loop moves it to 4, and --count
  // takes argv[5]. A repeated option keeps the last value.
  for (int i = 3; i < argc; i += 2) {
    const std::string_view name = argv[i];
    if (name == "--stats") {
      stats_option = true;
      --i;  // a flag without a value
      continue;
    }
    // A name in last place with no value after it is a usage error, whatever the name is.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[i + 1];
    if (name == "--type") type_option = value;
    else if (name == "--position") position_option = value;
    else if (name == "--start") start_option = value;
    else if (name == "--formula") formula_option = value;
    else if (name == "--periods") periods_option = value;
    else if (name == "--count") count_option = value;
    else return Usage();
  }

  DrawList history;
  std::string problem;
  // Unreadable input exits with 2, leaving 1 for a run the plan refuses.
  if (!ReadDrawHistoryFile(reply_path, &history, &problem)) {
    std::fprintf(stderr, "plan-cli: %s\n", problem.c_str());
    return 2;
  }
  std::vector<std::string> fields;
  if (!ReadSettingsFields(settings_path, &fields, &problem)) {
    std::fprintf(stderr, "plan-cli: %s\n", problem.c_str());
    return 2;
  }

  // Start-up: the 定位 record (when there is one), then the configuration.
  Controls controls;
  // ClickPlanType sets type, position, periods and count, while RestoreConfig sets the lottery and
  // the texts, so the two steps never overwrite each other.
  if (!fields[kFieldDingWei].empty()) ClickPlanType(controls, PlanType::kDingwei, fields[kFieldDingWei]);
  RestoreConfig(controls, fields[kFieldConfig]);
  if (type_option != nullptr) {
    PlanType type = PlanType::kDingwei;
    if (!PlanTypeFromCaption(GbkFromUtf8(type_option), &type)) {
      std::fprintf(stderr, "plan-cli: --type must be one of 定位, 二码, 三码, 四码, 五码\n");
      return 2;
    }
    // Asking for 定位 when its record was already applied skips a second click, which would only
    // repeat it. Any other type, or 定位 without a stored record, is clicked with that type's own
    // settings field.
    if (type != PlanType::kDingwei || fields[kFieldDingWei].empty()) {
      ClickPlanType(controls, type, fields[static_cast<std::size_t>(PlanTypeSettingsField(type))]);
    }
  }
  // The position text comes from the list unless --position replaces it. --position is not matched
  // against the list here.
  std::string position = controls.positions[static_cast<std::size_t>(controls.position_index)];
  if (position_option != nullptr) position = GbkFromUtf8(position_option);
  if (formula_option != nullptr) controls.formula = GbkFromUtf8(formula_option);
  if (periods_option != nullptr) controls.periods = GbkFromUtf8(periods_option);
  if (count_option != nullptr) controls.count = GbkFromUtf8(count_option);

  // The load: the history, the verification-start list with 最近40期 selected.
  const std::vector<std::string> items = VerificationStartItems(history);
  int selected = kDefaultVerificationSelection;
  if (start_option != nullptr && !StartSelectionOption(history, start_option, &selected, &problem)) {
    std::fprintf(stderr, "plan-cli: %s\n", problem.c_str());
    return 2;
  }

  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  PlanSettingsTexts texts;
  texts.start_selection = selected;
  texts.periods = controls.periods;
  texts.count = controls.count;
  texts.type = controls.type;
  texts.position = position;
  in.settings = ParsePlanSettings(texts);
  in.formula = controls.formula;
  in.publish = PublishTexts{controls.signature,      controls.right_marker, controls.wrong_marker,
                            controls.pending_marker, controls.lines_shown,  controls.remark};
  in.lottery = controls.lottery;
  // The issue label is the first draw's issue, and empty when the history is empty.
  in.issue_label = history.empty() ? std::string() : history.front().issue;
  const PlanRunResult result = RunPlan(history, in);

  // The box text with the line ends of this system's terminal.
  const std::string text = Utf8FromGbk(ReplaceAll(result.report, "\r\n", "\n")) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (stats_option) {
    // A run that StatsOfRun refuses prints no statistics at all; the exit code below still depends
    // only on result.walked.
    if (const std::optional<PlanStats> stats = StatsOfRun(history, in, result)) {
      std::string words = "\n";
      for (const std::string& line : StatsLines(*stats)) words += line + "\n";
      std::fwrite(words.data(), 1, words.size(), stdout);
    }
  }
  // The report is printed even for a refused run; only the exit code tells the two apart.
  return result.walked ? 0 : 1;
}

}  // namespace

// Two batch ops and one command; stats has no command of its own and is reached through report
// --stats.
void RegisterReportOps(OpTable& ops, CommandTable& commands) {
  ops["report"] = ReportOp;
  ops["stats"] = StatsOp;
  commands["report"] = ReportCommand;
}

}  // namespace lt
