// plan-cli's report op and command, run as a program over a saved reply of the
// draw data service and a bz.ini.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/settings_store.h"
#include "plan_test_support.h"

#include "support/plan_cli_run.h"
#include "base/process_id.h"

namespace lt {
namespace {

using test::G;
using test::Hex;
using test::kExampleReport;
using test::U;
using test::Unhex;

using Output = test::PlanCliResult;

// Runs plan-cli with the given arguments. The tests read the exit code and the captured standard
// output from the result.
Output RunCommand(const std::string& args) { return test::RunPlanCli(args); }

// A folder of its own per test process (ctest runs the tests in parallel).
class PlanCliReportTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the test's name, so neither parallel processes nor
  // the tests of one process share a folder. The remove_all clears anything an interrupted earlier
  // run left there.
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("plan_cli_report_" + std::to_string(lt::CurrentProcessId()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const char* name, const std::string& bytes) const {
    const std::filesystem::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any command reads the file. Binary mode keeps the bytes exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // A bz.ini from the initial image with the given fields replaced (UTF-8).
  std::string Settings(const std::vector<std::pair<int, std::string>>& fields) const {
    // The path is always dir_/bz.ini, so a test that needs a second settings file removes this one
    // first. The checks are EXPECTs: a failed step is recorded, but the path is still returned.
    const std::filesystem::path path = dir_ / "bz.ini";
    EXPECT_TRUE(SettingsStore::Create(path));
    SettingsStore store;
    EXPECT_TRUE(store.Open(path));
    for (const auto& [field, text] : fields) EXPECT_TRUE(store.WriteField(field, G(text)));
    return path.string();
  }

  std::filesystem::path dir_;
};

// The published example's draws as the service sends them (codes with
// commas, other keys around the records), newest first.
std::string Reply() {
  const DrawList draws = test::ExampleHistory();
  std::string reply = R"({"code":0,"lottery":"BNBFFC","data":{"total":7,"list":[)";
  // Record ids count down from 7 in the order the draws come. Every record but the first is
  // preceded by a comma.
  int id = 7;
  for (const DrawRecord& draw : draws) {
    std::string code;
    for (const char digit : draw.code) {
      // Puts a comma between digits, so the code 123 is sent as 1,2,3.
      if (!code.empty()) code += ',';
      code += digit;
    }
    if (id != 7) reply += ',';
    // The time, detail and status are the same for every record; they are extra keys the reader
    // must step over.
    reply += R"({"id":)" + std::to_string(id--) + R"(,"issue":")" + draw.issue + R"(","code":")" + code +
             R"(","time":"2018-04-07 20:54:00","detail":{"sum":16,"span":7,"tags":["even","small"]},"status":1})";
  }
  return reply + "]}}";
}

// Every text value is hex-encoded with Hex, while start_index stays a JSON number. The start items
// are the three fixed 最近 choices followed by each issue, newest first. Index 3 is therefore the
// newest issue, and index 8 is the sixth one, 20180407-1249, the issue the command test names with
// --start.
nlohmann::json ExampleRequest() {
  nlohmann::json history = nlohmann::json::array();
  nlohmann::json items = nlohmann::json::array({Hex(G("最近20期")), Hex(G("最近40期")), Hex(G("最近60期"))});
  for (const DrawRecord& draw : test::ExampleHistory()) {
    history.push_back(nlohmann::json::array({Hex(draw.issue), Hex(draw.code)}));
    items.push_back(Hex(draw.issue));
  }
  return nlohmann::json{{"op", "report"},
                        {"history", history},
                        {"start_items", items},
                        {"start_index", 8},
                        {"periods", Hex("3")},
                        {"count", Hex("5")},
                        {"formula", Hex("DB*97+49")},
                        {"plan_type", Hex(G("定位"))},
                        {"position", Hex(G("个位"))},
                        {"signature", Hex(G("岚栖"))},
                        {"right_marker", Hex(G("对"))},
                        {"wrong_marker", Hex(G("错"))},
                        {"pending_marker", Hex(G("准备..."))},
                        {"lines_shown", Hex("10")},
                        {"remark", Hex(G("岚栖计划软件提供，计划供参考。"))},
                        {"lottery", Hex(G("币安比特币分分彩"))},
                        {"issue_label", Hex("20180407-1254")}};
}

TEST_F(PlanCliReportTest, BatchReportGivesTheBoxTextAndTheLabels) {
  // Start_index -1 means no start was chosen. The run is refused, yet its answer still carries a
  // value (the refusal text) and empty labels, not an error object.
  nlohmann::json refused = ExampleRequest();
  refused["start_index"] = -1;
  const std::vector<nlohmann::json> answers = test::BatchAnswers({ExampleRequest(), refused});
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].contains("value")) << answers[0].dump();
  EXPECT_EQ(U(Unhex(answers[0]["value"])), kExampleReport);
  EXPECT_EQ(answers[0]["start_label"], Hex("1255"));
  EXPECT_EQ(answers[0]["end_label"], Hex("1257"));
  // A refused run says why and leaves the labels as they were (empty).
  EXPECT_EQ(U(Unhex(answers[1]["value"])), "请先选择验证开始！");
  EXPECT_EQ(answers[1]["start_label"], "");
  EXPECT_EQ(answers[1]["end_label"], "");
}

// Each bad request changes one key of the good one: history missing, history not an array, a row
// that is short or not hex, a start item that is not a string, start_index as text or below -1, a
// plan type the report does not take, or periods given as a number rather than hex text. Each must
// give an error object without a value. The good request at the end must still give the full
// report.
TEST_F(PlanCliReportTest, BatchRejectsMalformedReportRequestsAndGoesOn) {
  const auto with = [](const char* key, nlohmann::json value) {
    nlohmann::json request = ExampleRequest();
    request[key] = std::move(value);
    return request;
  };
  nlohmann::json no_history = ExampleRequest();
  no_history.erase("history");
  const nlohmann::json bad[] = {
      no_history,
      with("history", "3132"),
      with("history", nlohmann::json::array({nlohmann::json::array({"31"})})),
      with("history", nlohmann::json::array({nlohmann::json::array({"31", "zz"})})),
      with("start_items", nlohmann::json::array({1})),
      with("start_index", "8"),
      with("start_index", -2),
      with("plan_type", Hex(G("七码"))),
      with("plan_type", Hex(G("二星"))),
      with("periods", 3),
  };
  std::vector<nlohmann::json> requests(std::begin(bad), std::end(bad));
  requests.push_back(ExampleRequest());
  const std::vector<nlohmann::json> answers = test::BatchAnswers(requests);
  ASSERT_EQ(answers.size(), std::size(bad) + 1);
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_TRUE(answers[i].is_object() && answers[i].contains("error") && !answers[i].contains("value"))
        << bad[i].dump() << " -> " << answers[i].dump();
  }
  EXPECT_EQ(U(Unhex(answers.back()["value"])), kExampleReport);
}

TEST_F(PlanCliReportTest, CommandBacktestsTheSettingsOfABzIni) {
  const std::string reply = Write("reply.json", Reply());
  const std::string settings =
      Settings({{kFieldDingWei, "个位|90|3|5|#A+B"},
                {kFieldConfig, "币安比特币|DB*97+49|8409343|10|岚栖|对|岚栖计划软件提供，计划供参考。|错|准备..."}});
  // The file's bytes are read before the run so they can be compared with its bytes afterwards.
  std::ifstream before_file(settings, std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(before_file)), std::istreambuf_iterator<char>());

  const Output r = RunCommand("report '" + reply + "' '" + settings + "' --start 20180407-1249");
  EXPECT_EQ(r.exit_code, 0);
  std::string expected = kExampleReport;
  // Each pass finds the first CRLF left and erases only its CR, so the loop ends when none remain.
  // The command prints plain newlines, plus one more at the end.
  for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.erase(at, 1);
  EXPECT_EQ(r.out, expected + "\n");

  // The settings file is only read.
  std::ifstream after_file(settings, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(after_file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, before);
}

// A bz.ini cut short is read as the program would repair it (the settings
// it held whole), and still never changed: no copy is left beside it.
TEST_F(PlanCliReportTest, CommandReadsADamagedBzIniWithoutChangingIt) {
  const std::string reply = Write("reply.json", Reply());
  Settings({{kFieldDingWei, "个位|90|3|5|#A+B"}});
  std::ifstream whole_file(dir_ / "bz.ini", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(whole_file)), std::istreambuf_iterator<char>());
  const std::string settings = Write("cut.ini", whole.substr(0, 3000));

  // The 定位 record is whole; the configuration was lost, so the initial
  // one's formula and markers are used.
  const Output r = RunCommand("report '" + reply + "' '" + settings + "' --start 3");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // --start 3 selects the newest issue, 1254, and the restored periods of 3 make the plan span
  // 1254-1256. The first field runs up to and including the first |.
  EXPECT_EQ(r.out.substr(0, r.out.find('|') + 1), "1254-1256|") << r.out;
  // A u8 literal is char8_t in C++20, so it is cast to const char* for find.
  EXPECT_NE(r.out.find(reinterpret_cast<const char*>(u8"岚栖个位计划")), std::string::npos) << r.out;
  std::ifstream after_file(settings, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(after_file)), std::istreambuf_iterator<char>());
  // The comparison is against the 3000 bytes written, not against the whole file.
  EXPECT_EQ(after, whole.substr(0, 3000));
  EXPECT_FALSE(std::filesystem::exists(settings + ".damaged"));
}

// One command run: the arguments after the two paths, the exit code wanted, and the output's first
// line up to the first newline.
struct CommandCase {
  const char* name;
  const char* args;
  int exit_code;
  const char* first_line;
};

TEST_F(PlanCliReportTest, CommandOptionsActLikeTheControls) {
  const std::string reply = Write("reply.json", Reply());
  // All cases share one bz.ini. The configuration gives the constant formula 13579 and the
  // signature 签, and 等 is the pending marker that ends each expected first line.
  const std::string settings =
      Settings({{kFieldDingWei, "十位|90|2|4|"},
                {kFieldErXing, "百十位|80|1|2|#37"},
                {kFieldConfig, "币安比特币|13579|255|0|签|中|注|失|等"}});
  // Exit 1 marks a run that is refused with a message on standard output. An issue that is not in
  // the reply is a usage error and exits 2, as the test below checks.
  const CommandCase cases[] = {
      // Start-up restores the 定位 record: 十位, periods 2, count 4.
      {"the newest issue as start", "--start 3", 0, "1254-1255|签十位计划【1357】等[1]"},
      {"the newest issue named, in the = form", "--start=20180407-1254", 0, "1254-1255|签十位计划【1357】等[1]"},
      {"the default start 最近40期 needs 44 draws", "", 1, "验证开始超出了已载入的开奖记录：需要至少44期，现有7期。"},
      {"an index past the list", "--start 99", 1, "请先选择验证开始！"},
      // Lines shown 0: only the pending line.
      {"periods and count options", "--start 5 --periods 1 --count 10", 0,
       "1255-1255|签十位计划【0123456789】等[0]"},
      {"二码 restores its own record", "--type 二码 --start 3 --formula ABCDE", 0,
       "1254-1254|签百十位计划【02】等[1]"},
      // An empty 五星 field keeps what 定位 restored (periods 2, count 4).
      {"五码 with an empty field", "--type 五码 --start 3", 0, "1254-1255|签五星计划【1357】等[1]"},
      {"a position of another type", "--position 后二 --start 3", 1, "计划位置“后二”不是定位的位置，请重新选择计划位置！"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Output r = RunCommand("report '" + reply + "' '" + settings + "' " + c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    // When the output has no newline, find gives npos and the whole output is compared.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line) << r.out;
  }
}

// The configuration of each case saves only the lottery name. The report's draw line names the
// lottery that the saved name selects.
TEST_F(PlanCliReportTest, CommandNamesTheLotteryTheSavedNameSelects) {
  const std::string reply = Write("reply.json", Reply());
  const std::pair<const char*, const char*> cases[] = {
      {"币安比特币五", "币安比特币五分彩"},  // the first list item that begins with the saved name
      {"哈希", "哈希分分彩"},
      {"无此彩种", "币安比特币分分彩"},  // no item matches: the selection stays
  };
  for (const auto& [saved, shown] : cases) {
    SCOPED_TRACE(saved);
    // Settings writes to this same path, so the previous case's file is removed first.
    std::filesystem::remove(dir_ / "bz.ini");
    const std::string settings = Settings({{kFieldConfig, std::string(saved) + "|13579|0|10|a|b|c|d|e"}});
    const Output r = RunCommand("report '" + reply + "' '" + settings + "' --start 3");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(std::string("\n") + shown + " [20180407-1254] 开奖号码 【20374】\n"), std::string::npos) << r.out;
  }
}

TEST_F(PlanCliReportTest, CommandUsesTheInitialSettingsWithoutABzIni) {
  const std::string reply = Write("reply.json", Reply());
  const std::string missing = (dir_ / "none.ini").string();
  // The settings path does not exist, so the initial settings are used, and the command must not
  // create the file.
  const Output r = RunCommand("report '" + reply + "' '" + missing + "' --start 3 --formula 13579");
  EXPECT_EQ(r.exit_code, 0);
  // The initial 定位 record: 十位, periods 3, count 4; signature 岚栖.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "1254-1256|岚栖十位计划【1357】准备...[1]");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(PlanCliReportTest, CommandUsageAndFileErrorsExitWithTwo) {
  const std::string reply = Write("reply.json", Reply());
  const std::string empty_ini = Write("empty.ini", "");
  const std::string settings = Settings({});
  // Each line is a usage or file error: too few arguments, a missing reply, an empty settings
  // file, an unknown type, an issue not in the reply, --start without a value, or an unknown
  // option. An empty file exits 2, while a cut one is read.
  const std::string cases[] = {
      "report",
      "report '" + reply + "'",
      "report '" + (dir_ / "no-reply.json").string() + "' '" + settings + "'",
      "report '" + reply + "' '" + empty_ini + "'",
      "report '" + reply + "' '" + settings + "' --type 七码",
      "report '" + reply + "' '" + settings + "' --start 20990101-0001",
      "report '" + reply + "' '" + settings + "' --start",
      "report '" + reply + "' '" + settings + "' --colour red",
  };
  for (const std::string& args : cases) EXPECT_EQ(RunCommand(args).exit_code, 2) << args;
}

TEST_F(PlanCliReportTest, CommandNamesAFileItCannotReadAndExitsWithTwo) {
  const std::string reply = Write("reply.json", Reply());
  const std::string settings = Settings({});
  const std::string folder = dir_.string();
  // A folder in place of either file, or a reply that does not exist, must leave standard output
  // empty and start the error output with the failing path. The second case names the folder even
  // though x.ini is missing, since a missing settings file is allowed.
  const struct {
    std::string args;
    std::string named;  // the path the message must name
  } cases[] = {
      {"report '" + folder + "' '" + settings + "'", folder},
      {"report '" + folder + "' '" + (dir_ / "x.ini").string() + "'", folder},
      {"report '" + reply + "' '" + folder + "'", folder},
      {"report '" + (dir_ / "no-reply.json").string() + "' '" + settings + "'", (dir_ / "no-reply.json").string()},
  };
  for (const auto& c : cases) {
    const test::PlanCliErrorResult r = test::RunPlanCliWithErrors(c.args);
    EXPECT_EQ(r.result.exit_code, 2) << c.args;
    EXPECT_EQ(r.result.out, "") << c.args;
    EXPECT_TRUE(r.err.starts_with("plan-cli: cannot read " + c.named + ":")) << c.args << " -> " << r.err;
    // The word terminate would show that the program ended through an uncaught exception instead
    // of reporting the error.
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace lt
