// plan-cli's statistics: the batch op stats and `report --stats`, run as a
// program, over histories whose outcomes are checked by hand.
#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/settings_store.h"
#include "plan_test_support.h"

#include "support/plan_cli_run.h"
#include "base/process_id.h"

namespace lt {
namespace {

using test::BatchAnswers;
using test::G;
using test::Hex;

// A stats request over `codes` (oldest first; issues 20240101-0001 upwards)
// with the constant plan 13579: a selected digit is covered exactly when it
// is odd. start_index k >= 3 tests rows k - 3 .. 1 (row 1 the newest).
nlohmann::json Request(const std::vector<std::string>& codes_oldest_first, int start_index, const char* periods,
                       const char* type = "定位", const char* position = "个位") {
  const std::vector<std::string> newest_first(codes_oldest_first.rbegin(), codes_oldest_first.rend());
  const DrawList history = test::History(static_cast<int>(newest_first.size()), newest_first, "20240101");
  nlohmann::json rows = nlohmann::json::array();
  nlohmann::json items = nlohmann::json::array();
  for (const std::string& item : test::StartItems(history)) items.push_back(Hex(item));
  for (const DrawRecord& draw : history) rows.push_back(nlohmann::json::array({Hex(draw.issue), Hex(draw.code)}));
  return nlohmann::json{{"op", "stats"},          {"history", rows},       {"start_items", items},
                        {"start_index", start_index}, {"periods", Hex(periods)}, {"count", Hex("5")},
                        {"formula", Hex("13579")},  {"plan_type", Hex(G(type))}, {"position", Hex(G(position))}};
}

// `n` codes of `code` after one source row: rows n .. 1 below the oldest.
std::vector<std::string> Rows(const std::string& source, const std::vector<std::string>& codes) {
  std::vector<std::string> all{source};
  all.insert(all.end(), codes.begin(), codes.end());
  return all;
}
std::vector<std::string> Repeat(const std::string& code, int n) { return std::vector<std::string>(n, code); }
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Expected {
  int right, wrong;
  double chance, p_value;
  int longest_right, longest_wrong, current;
  int holdout_right = -1, holdout_wrong = -1;  // -1: null
};

struct Case {
  const char* name;
  nlohmann::json request;
  Expected want;
};

TEST(PlanCliStats, BatchAnswersTheHandCheckedCases) {
  const std::string odd = "00001", even = "00002";
  // Main rows 4..1 and holdout rows 8..5 for the plan types (periods 1, s = 4):
  //             个位 后二 中三 前四 五星   (R: the selected digits are all odd)
  //   11111       R    R    R    R    R
  //   11112       W    W    R    R    W
  //   21111       R    R    R    W    W
  //   11121       R    W    W    W    W
  // holdout:
  //   13579       R    R    R    R    R
  //   24680       W    W    W    W    W
  //   11112       W    W    R    R    W
  //   11111       R    R    R    R    R
  const std::vector<std::string> typed =
      Rows("00000", {"13579", "24680", "11112", "11111", "11111", "11112", "21111", "11121"});
  const Case cases[] = {
      // 11 rows, start item 8: s = 5, every unit digit odd; periods 3, each
      // plan right in its first period. p = 0.875^5.
      {"all right", Request(Rows("00000", Repeat(odd, 10)), 8, "3"),
       {5, 0, 0.875, 0.512908935546875, 5, 0, 5, 5, 0}},
      {"all wrong", Request(Rows("00000", Repeat(even, 10)), 8, "1"), {0, 5, 0.5, 1, 0, 5, -5, 0, 5}},
      // One row fewer: the holdout window needs 2s + 1 = 11 rows.
      {"holdout absent", Request(Repeat(odd, 10), 8, "3"), {5, 0, 0.875, 0.512908935546875, 5, 0, 5}},
      // Periods 3, s = 2: the run's only window (rows 2, 1) is still open, as is
      // the holdout's (rows 4, 3): nothing finished on either side.
      {"n = 0", Request(Rows("00000", Repeat(even, 4)), 5, "3"), {0, 0, 0.875, 1, 0, 0, 0, 0, 0}},
      {"the newest issue as start", Request(Repeat(odd, 3), 3, "3"), {0, 0, 0.875, 1, 0, 0, 0, 0, 0}},
      // Periods 3, s = 4. Holdout rows 8..5: 2 2 2 -> wrong, 1 -> right.
      // Run rows 4..1: 2 then 1 -> right at period 2; 2 2 still open.
      {"holdout present", Request(Join(Rows("00000", {even, even, even, odd}), {even, odd, even, even}), 7, "3"),
       {1, 0, 0.875, 0.875, 1, 0, 1, 1, 1}},
      {"定位", Request(typed, 7, "1", "定位", "个位"), {3, 1, 0.5, 0.3125, 2, 1, 2, 2, 2}},
      {"二码", Request(typed, 7, "1", "二码", "后二"), {2, 2, 0.25, 0.26171875, 1, 1, -1, 2, 2}},
      {"三码", Request(typed, 7, "1", "三码", "中三"), {3, 1, 0.125, 0.007080078125, 3, 1, -1, 3, 1}},
      {"四码", Request(typed, 7, "1", "四码", "前四"), {2, 2, 0.0625, 1411.0 / 65536, 2, 2, -2, 3, 1}},
      {"五码", Request(typed, 7, "1", "五码", "五星"), {1, 3, 1.0 / 32, 125055.0 / 1048576, 1, 3, -3, 2, 2}},
  };
  std::vector<nlohmann::json> requests;
  for (const Case& c : cases) requests.push_back(c.request);
  const std::vector<nlohmann::json> answers = BatchAnswers(requests);
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const Case& c = cases[i];
    const nlohmann::json& a = answers[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(a.is_object() && !a.contains("error")) << a.dump();
    EXPECT_EQ(a["right"], c.want.right);
    EXPECT_EQ(a["wrong"], c.want.wrong);
    ASSERT_TRUE(a["chance"].is_number() && a["p_value"].is_number()) << a.dump();
    EXPECT_NEAR(a["chance"].get<double>(), c.want.chance, 1e-12);
    EXPECT_NEAR(a["p_value"].get<double>(), c.want.p_value, c.want.p_value * 1e-10);
    EXPECT_EQ(a["longest_right_run"], c.want.longest_right);
    EXPECT_EQ(a["longest_wrong_run"], c.want.longest_wrong);
    EXPECT_EQ(a["current_run"], c.want.current);
    if (c.want.holdout_right < 0) {
      EXPECT_TRUE(a["holdout_right"].is_null() && a["holdout_wrong"].is_null()) << a.dump();
    } else {
      EXPECT_EQ(a["holdout_right"], c.want.holdout_right);
      EXPECT_EQ(a["holdout_wrong"], c.want.holdout_wrong);
    }
  }
}

TEST(PlanCliStats, RefusedRunsAndBadRequestsAreErrors) {
  const std::vector<std::string> codes = Repeat("00001", 12);
  nlohmann::json no_formula = Request(codes, 8, "3");
  no_formula.erase("formula");
  nlohmann::json no_start = Request(codes, -1, "3");
  const std::vector<nlohmann::json> requests = {
      Request(codes, 8, "2.5"), Request(codes, 8, "0"), Request(codes, 8, "-3"), Request(codes, 8, "x"),
      no_start, no_formula, Request(codes, 8, "3", "定位", "后二"),
      Request(codes, 8, "3"),  // a good one after them: the batch goes on
  };
  const std::vector<nlohmann::json> answers = BatchAnswers(requests);
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
    EXPECT_TRUE(answers[i].contains("error") && !answers[i].contains("right")) << i << ": " << answers[i].dump();
  }
  EXPECT_EQ(answers[0]["error"], "计划期数必须是不小于1的整数！");
  EXPECT_EQ(answers.back()["right"], 5);
}

TEST(PlanCliStats, ReportCommandPrintsTheStatisticsAfterTheUnchangedReport) {
  // The published example: a run from 1249 over seven draws, one wrong plan
  // then one right one, periods 3, five digits.
  const std::string dir = ::testing::TempDir() + "plan_cli_stats_cmd_" + std::to_string(lt::CurrentProcessId());
  std::filesystem::create_directories(dir);
  const std::vector<std::pair<const char*, const char*>> draws = {
      {"20180407-1254", "2,0,3,7,4"}, {"20180407-1253", "5,1,6,0,8"}, {"20180407-1252", "4,8,2,1,9"},
      {"20180407-1251", "6,6,8,4,2"}, {"20180407-1250", "9,2,7,4,6"}, {"20180407-1249", "0,3,5,7,0"},
      {"20180407-1248", "1,1,1,1,1"}};
  std::string reply = R"({"code":0,"data":{"list":[)";
  for (std::size_t i = 0; i < draws.size(); ++i) {
    reply += std::string(i ? "," : "") + R"({"issue":")" + draws[i].first + R"(","code":")" + draws[i].second +
             R"(","time":"2018-04-07 20:54:00"})";
  }
  reply += "]}}";
  std::ofstream(dir + "/reply.json", std::ios::binary) << reply;
  const std::string ini = dir + "/bz.ini";
  ASSERT_TRUE(SettingsStore::Create(ini));
  {
    SettingsStore store;
    ASSERT_TRUE(store.Open(ini));
    ASSERT_TRUE(store.WriteField(kFieldDingWei, G("个位|90|3|5|")));
    ASSERT_TRUE(store.WriteField(
        kFieldConfig, G("币安比特币|DB*97+49|8409343|10|岚栖|对|岚栖计划软件提供，计划供参考。|错|准备...")));
  }
  const std::string args = "report '" + dir + "/reply.json' '" + ini + "' --start 20180407-1249";
  const test::PlanCliResult plain = test::RunPlanCli(args);
  const test::PlanCliResult with_stats = test::RunPlanCli(args + " --stats");
  const test::PlanCliResult flag_first = test::RunPlanCli(
      "report '" + dir + "/reply.json' '" + ini + "' --stats --start 20180407-1249");
  std::filesystem::remove_all(dir);

  ASSERT_EQ(plain.exit_code, 0);
  ASSERT_NE(plain.out.find("计划条数：2，正确1，错误1，准确率：50%"), std::string::npos) << plain.out;
  EXPECT_EQ(with_stats.exit_code, 0);
  EXPECT_EQ(with_stats.out,
            plain.out +
                "\n已完成计划：2（对1，错1）\n准确率：50.0%\n随机基准：87.5%\n"
                "随机达到此成绩的概率：98%\n"  // 1 - 0.125^2
                "最长连对：1\n最长连错：1\n当前：+1\n"
                "检验窗口：记录不足\n");  // s = 5 needs 11 draws
  EXPECT_EQ(flag_first.out, with_stats.out);
}

}  // namespace
}  // namespace lt
