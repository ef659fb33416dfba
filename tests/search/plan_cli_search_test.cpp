// plan-cli's formula search pieces, run as a program: the batch op "score"
// and the command "search" over a saved reply of the draw data service.
#include <gtest/gtest.h>


#include <cmath>
#include <fstream>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/conversions.h"
#include "base/gbk.h"

#include "support/plan_cli_run.h"
#include "base/process_id.h"

namespace {

using Result = lt::test::PlanCliResult;
using lt::test::BatchAnswers;
using lt::test::Hex;
using lt::test::Lines;
using lt::test::RunPlanCli;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A history of draw codes, newest first, as the op's [[issue, code], ...].
nlohmann::json HistoryJson(const std::vector<std::string>& newest_first) {
  nlohmann::json history = nlohmann::json::array();
  int suffix = 1000 + static_cast<int>(newest_first.size());
  for (const std::string& code : newest_first) {
    history.push_back({Hex("20240101-" + std::to_string(suffix--)), Hex(code)});
  }
  return history;
}

nlohmann::json ScoreRequest(const std::vector<std::string>& newest_first, int start_index, const char* formula,
                            const char* periods, const char* count, const char8_t* plan_type,
                            const char8_t* position) {
  return {{"op", "score"},
          {"history", HistoryJson(newest_first)},
          {"start_index", start_index},
          {"formula", Hex(formula)},
          {"periods", Hex(periods)},
          {"count", Hex(count)},
          {"plan_type", Hex(lt::Gbk(plan_type))},
          {"position", Hex(lt::Gbk(position))}};
}

TEST(PlanCliSearch, ScoreOp) {
  // Start index 3 + k tests rows k..1; the formula "7" with one digit plans {7}.
  const std::vector<std::string> draws = {"00007", "00001", "00007", "00000", "11111"};
  struct Case {
    nlohmann::json request;
    int hits, misses;
    std::string accuracy;
  };
  const Case cases[] = {
      {ScoreRequest(draws, 6, "7", "1", "1", u8"定位", u8"个位"), 2, 1, "66.67"},
      {ScoreRequest(draws, 7, "7", "1", "1", u8"定位", u8"个位"), 2, 2, "50"},
      {ScoreRequest(draws, 6, "7", "3", "1", u8"定位", u8"个位"), 2, 0, "100"},
      {ScoreRequest(draws, 6, "A+B", "1", "10", u8"五码", u8"五星"), 3, 0, "100"},
      {ScoreRequest(draws, 6, "7", "1", "1", u8"定位", u8"十位"), 0, 3, "0"},
      {ScoreRequest(draws, 3, "7", "1", "1", u8"定位", u8"个位"), 0, 0,
       lt::FloatToText(std::numeric_limits<float>::quiet_NaN())},
  };
  std::vector<nlohmann::json> requests;
  for (const Case& c : cases) requests.push_back(c.request);
  const std::vector<nlohmann::json> answers = BatchAnswers(requests);
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const nlohmann::json expected = {{"hits", cases[i].hits}, {"misses", cases[i].misses},
                                     {"accuracy", Hex(cases[i].accuracy)}};
    EXPECT_EQ(answers[i], expected) << "case " << i;
  }
}

TEST(PlanCliSearch, ScoreOpRefusesWhatItCannotWalk) {
  const std::vector<std::string> draws = {"00007", "00001", "00007", "00000"};
  std::vector<nlohmann::json> requests = {
      ScoreRequest(draws, 1, "7", "3", "5", u8"定位", u8"个位"),    // needs 44 draws
      ScoreRequest(draws, 6, "7", "-1", "1", u8"定位", u8"个位"),   // no period in a window
      ScoreRequest(draws, 6, "7", "1", "1", u8"六码", u8"个位"),    // no such plan type
      ScoreRequest({}, 6, "7", "1", "1", u8"定位", u8"个位"),        // no history
  };
  requests.push_back(ScoreRequest(draws, 6, "7", "1", "1", u8"定位", u8"个位"));
  requests.back()["formula"] = "7g";
  requests.push_back(ScoreRequest(draws, 6, "7", "1", "1", u8"定位", u8"个位"));
  requests.back()["history"] = {{"3030"}};
  requests.push_back(ScoreRequest(draws, 6, "7", "1", "1", u8"定位", u8"个位"));
  requests.back().erase("start_index");
  const std::vector<nlohmann::json> answers = BatchAnswers(requests);
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_TRUE(answers[i].contains("error")) << "request " << i << ": " << answers[i].dump();
    EXPECT_FALSE(answers[i].contains("hits")) << "request " << i;
  }
}

// A saved reply in the draw data service's shape, newest draw first.
std::string SaveReply(const char* name, int draws) {
  std::string reply = R"({"code":0,"lottery":"demo","data":{"total":)" + std::to_string(draws) + R"(,"list":[)";
  std::uint32_t x = 99;
  for (int i = 0; i < draws; ++i) {
    std::string code;
    for (int d = 0; d < 5; ++d) {
      x = x * 1103515245u + 12345u;
      if (d != 0) code += ',';
      code += static_cast<char>('0' + (x >> 16) % 10);
    }
    if (i != 0) reply += ',';
    reply += R"({"id":)" + std::to_string(draws - i) + R"(,"issue":"20240101-)" + std::to_string(1200 - i) +
             R"(","code":")" + code + R"(","time":"2024-01-01 10:00:00","detail":{"sum":0},"status":1})";
  }
  reply += "]}}";
  const std::string path = ::testing::TempDir() + std::to_string(lt::CurrentProcessId()) + "_" + name;
  std::ofstream(path, std::ios::binary) << reply;
  return path;
}

TEST(PlanCliSearch, SearchPrintsTheFormulasItAccepts) {
  const std::string reply = SaveReply("plan_cli_reply_120.txt", 120);
  // Ten plan digits: every candidate reaches 100, so the search stops at 15.
  const Result result = RunPlanCli("search '" + reply + "' --count 10 --position " + Utf8(u8"十位"));
  EXPECT_EQ(result.exit_code, 0);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 15u) << result.out;
  for (const std::string& line : lines) {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_GE(tab, 5u) << line;
    EXPECT_LE(tab, 55u) << line;
    // Then the statistics. Ten digits make a certain plan (chance and
    // p-value 1); how many plans finish within 最近40期's 43 tested rows,
    // and whether all are right, depends on the formula (a value with other
    // bytes than digits gives fewer distinct digits, so a plan may need more
    // than one period or miss). 120 draws hold the holdout window.
    // The search list's figures come first, as its columns show them.
    static const std::regex stats(Utf8(
        u8"\t([0-9.]+)\t十位\t已完成：([0-9]+)\t随机基准：100\\.0%\t检验窗口：([0-9.]+%)\t校正概率：100%"
        u8"\t已完成计划：([0-9]+)（对([0-9]+)，错([0-9]+)）\t准确率：[0-9.]+%"
        u8"\t随机基准：100\\.0%\t随机达到此成绩的概率：100%\t最长连对：[0-9]+\t最长连错：[0-9]+\t当前：[-+][0-9]+"
        u8"\t检验窗口：对[0-9]+，错[0-9]+，准确率([0-9.]+%)"));
    std::smatch m;
    const std::string tail = line.substr(tab);
    ASSERT_TRUE(std::regex_match(tail, m, stats)) << line;
    const int plans = std::stoi(m[4].str());
    const int right = std::stoi(m[5].str());
    const int wrong = std::stoi(m[6].str());
    EXPECT_EQ(m[2].str(), m[4].str()) << line;  // the list's 已完成 is the page's finished plans
    EXPECT_EQ(m[3].str(), m[7].str()) << line;  // and its 检验窗口 the page's holdout accuracy
    EXPECT_EQ(plans, right + wrong) << line;
    EXPECT_GE(plans, 1) << line;
    EXPECT_LE(plans, 43) << line;
    EXPECT_GE(std::stod(m[1].str()), 90.0) << line;
    EXPECT_EQ(m[1].str() == "100", wrong == 0) << line;
  }
}

TEST(PlanCliSearch, SearchWithATargetNoFormulaReachesStopsAtTheTimeLimit) {
  const std::string reply = SaveReply("plan_cli_reply_60.txt", 60);
  const Result result = RunPlanCli("search '" + reply + "' --target 101 --seconds 0.3");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
}

TEST(PlanCliSearch, SearchRefusesWhatCannotRun) {
  const std::string short_reply = SaveReply("plan_cli_reply_30.txt", 30);
  const std::string empty_reply = SaveReply("plan_cli_reply_0.txt", 0);
  struct Case {
    std::string arguments;
    int exit_code;
  };
  const Case cases[] = {
      {"search '" + short_reply + "'", 1},                  // 最近40期 needs 44 draws
      {"search '" + short_reply + "' --start 2", 1},
      {"search '" + empty_reply + "'", 1},
      {"search '" + short_reply + "' --start 3", 1},        // the newest issue: nothing to verify
      {"search '" + ::testing::TempDir() + "no_such_reply.txt'", 1},
      {"search", 2},
      {"search '" + short_reply + "' --type " + Utf8(u8"六码"), 2},
      {"search '" + short_reply + "' --periods", 2},
      {"search '" + short_reply + "' --colour red", 2},
  };
  for (const Case& c : cases) {
    const Result result = RunPlanCli(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments;
    EXPECT_EQ(result.out, "") << c.arguments;
  }
}

TEST(PlanCliSearch, SearchRefusesOptionValuesAndFilesItCannotUse) {
  const std::string reply = SaveReply("plan_cli_reply_options.txt", 60);
  const std::string folder = ::testing::TempDir();
  struct Case {
    std::string arguments;
    int exit_code;
    std::string message;  // the start of what standard error says
  };
  const Case cases[] = {
      {"search '" + reply + "' --start abc", 2, "--start abc is neither an issue of the history nor a list index"},
      {"search '" + reply + "' --start 1.5", 2, "--start 1.5 is neither"},
      {"search '" + reply + "' --start -1", 2, "--start -1 is neither"},
      {"search '" + reply + "' --start ''", 2, "--start  is neither"},
      {"search '" + reply + "' --start 99999999999", 2, "--start 99999999999 is neither"},
      {"search '" + reply + "' --start 20240101-9999", 2, "--start 20240101-9999 is neither"},
      {"search '" + reply + "' --seconds abc", 2, "--seconds abc is not a number of seconds"},
      {"search '" + reply + "' --seconds -1", 2, "--seconds -1 is not a number of seconds"},
      {"search '" + reply + "' --seconds 5x", 2, "--seconds 5x is not a number of seconds"},
      {"search '" + folder + "'", 1, "cannot read " + folder + ": it is a folder"},
  };
  for (const Case& c : cases) {
    const lt::test::PlanCliErrorResult r = lt::test::RunPlanCliWithErrors(c.arguments);
    EXPECT_EQ(r.result.exit_code, c.exit_code) << c.arguments;
    EXPECT_EQ(r.result.out, "") << c.arguments;
    EXPECT_TRUE(r.err.starts_with(c.message)) << c.arguments << " -> " << r.err;
  }
}

// --start takes what report's takes: an issue of the history or the start
// list's index; both name the same start.
TEST(PlanCliSearch, SearchStartTakesAnIssueOrAnIndex) {
  const std::string reply = SaveReply("plan_cli_reply_start.txt", 30);
  struct Case {
    const char* index;
    const char* issue;  // the issue of the same list item (item k: row k - 2)
  };
  // Item 3 is the newest draw (nothing to verify); item 12 is row 10, which
  // leaves a run that finds nothing at a target of 101 before its time ends.
  const Case cases[] = {{"3", "20240101-1200"}, {"12", "20240101-1191"}, {"30", "20240101-1173"}};
  for (const Case& c : cases) {
    const std::string tail = " --target 101 --seconds 0.3";
    const lt::test::PlanCliErrorResult by_index =
        lt::test::RunPlanCliWithErrors("search '" + reply + "' --start " + c.index + tail);
    const lt::test::PlanCliErrorResult by_issue =
        lt::test::RunPlanCliWithErrors("search '" + reply + "' --start=" + c.issue + tail);
    EXPECT_NE(by_issue.result.exit_code, 2) << c.issue << " -> " << by_issue.err;
    EXPECT_EQ(by_issue.result.exit_code, by_index.result.exit_code) << c.issue;
    EXPECT_EQ(by_issue.err.substr(0, by_issue.err.find(',')), by_index.err.substr(0, by_index.err.find(',')))
        << c.issue;
  }
}

// With --holdout a formula is accepted only when its holdout window reaches
// the target as well, as with the window's 检验窗口也须达到准确率.
TEST(PlanCliSearch, SearchHoldoutOptionAcceptsOnlyFormulasWhoseHoldoutReachesTheTarget) {
  const std::string reply = SaveReply("plan_cli_reply_holdout.txt", 200);
  const Result result =
      RunPlanCli("search '" + reply + "' --holdout --count 4 --target 60 --seconds 3 --position " + Utf8(u8"十位"));
  EXPECT_EQ(result.exit_code, 0);
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  static const std::regex holdout(Utf8(u8"\t检验窗口：([0-9.]+)%\t"));
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, holdout)) << line;
    EXPECT_GE(std::stod(m[1].str()), 60.0) << line;
  }
}

TEST(PlanCliSearch, SearchTakesAHugeTimeLimitAsNoLimit) {
  const std::string reply = SaveReply("plan_cli_reply_huge_seconds.txt", 120);
  // Ten plan digits: every candidate reaches 100, so only the 15-row stop
  // ends the run; a limit that overflowed the clock would end it at once.
  for (const char* seconds : {"1e300", "1e19", "100000000000000000000000000"}) {
    const Result result =
        RunPlanCli("search '" + reply + "' --count 10 --position " + Utf8(u8"十位") + " --seconds " + seconds);
    EXPECT_EQ(result.exit_code, 0) << seconds;
    EXPECT_EQ(Lines(result.out).size(), 15u) << seconds;
  }
}

}  // namespace
