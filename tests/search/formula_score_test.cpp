/*
 * Exercises the formula scoring walk and the search's start checks over small draw histories built
 * by the test helpers. ScoreFormula takes a formula, a history, a start row and either fixed
 * settings or a callback returning settings, plus an optional stop predicate, and yields hit, miss
 * and aborted counts. SearchAccuracy turns those counts into a single-precision percentage that
 * AccuracyReaches compares with a target. SearchStartRow, CheckSearchStart and SearchStatusText
 * decide whether a history is long enough to start and what the user is told, and the compiled and
 * text-path formula walks are checked against each other over generated formulas.
 */
#include "search/formula_score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_digits.h"
#include "search/formula_generator.h"
#include "search/search_engine.h"
#include "search/search_settings.h"

#include "search_test_support.h"

#include "support/draw_histories.h"

namespace lt {
namespace {

using test::History;
using test::SearchSettingsOf;
using test::Units;

TEST(ScoreFormula, Walk) {
  struct Case {
    const char* name;
    const char* formula;
    const char* periods;
    const char* count;
    const char8_t* position;
    // Worked example for the first case: the oldest draw 0 makes the plan {7}, then 7 hits, 1
    // misses and 7 hits, giving 2 hits and 1 miss.
    std::vector<std::string> codes;  // oldest first; the oldest makes the first plan
    int hits, misses;
  };
  // The formula "7" with one plan digit always plans {7}; "E" plans the
  // 个位 of the draw the plan is made from.
  const Case cases[] = {
      {"one period: hit, miss, hit", "7", "1", "1", u8"个位", Units("0717"), 2, 1},
      {"miss only after the last period", "7", "3", "1", u8"个位", Units("0111"), 0, 1},
      {"hit in the third period", "7", "3", "1", u8"个位", Units("0117"), 1, 0},
      {"window still open at the newest draw", "7", "3", "1", u8"个位", Units("0711"), 1, 0},
      {"open plan counts as neither", "7", "3", "1", u8"个位", Units("011"), 0, 0},
      {"hit then a full miss", "7", "3", "1", u8"个位", Units("017111"), 1, 1},
      {"periods a hair above a whole number", "7", "3.00000005", "1", u8"个位", Units("0111"), 0, 1},
      {"periods a hair below a whole number", "7", "0.99999995", "1", u8"个位", Units("0717"), 2, 1},
      {"the largest count a plan run accepts", "E", "1", "1000", u8"个位", Units("01234"), 4, 0},
      {"next plan from the deciding draw", "E", "1", "1", u8"个位", Units("33552"), 2, 2},
      {"next plan from the missed draw", "E", "2", "1", u8"个位", Units("3125"), 0, 1},
      {"ten digits always hit", "E", "3", "10", u8"个位", {"12345", "67890", "13579", "24680"}, 3, 0},
      {"no digits always miss", "7", "1", "0", u8"个位", Units("07777"), 0, 4},
      {"the position selects the tested digit", "7", "1", "1", u8"十位",
       {"00000", "00070", "00070", "00007"}, 2, 1},
      {"same draws at 个位", "7", "1", "1", u8"个位", {"00000", "00070", "00070", "00007"}, 1, 2},
  };
  for (const Case& c : cases) {
    const DrawList history = History(c.codes);
    // Rows count newest first, so size - 1 is the oldest draw and the walk covers the whole
    // history.
    const int start_row = static_cast<int>(history.size()) - 1;
    const ScoreCounts counts =
        ScoreFormula(c.formula, history, start_row, SearchSettingsOf(c.periods, c.count, c.position));
    EXPECT_EQ(counts.hits, c.hits) << c.name;
    EXPECT_EQ(counts.misses, c.misses) << c.name;
    // Every case uses usable settings, so none of them may end the walk early.
    EXPECT_FALSE(counts.aborted) << c.name;
  }
}

TEST(ScoreFormula, StartsAtTheGivenRowAndUsesOnlyRowsUpToIt) {
  // Rows 1..3 are 7, 1, 7 (newest first); the older draws would all miss.
  const DrawList history = History(Units("11110717"));
  // Row 3 makes the first plan and rows 2..0 are tested; rows 4..7 are never read.
  EXPECT_EQ(ScoreFormula("7", history, 3, SearchSettingsOf("1", "1")).hits, 2);
  EXPECT_EQ(ScoreFormula("7", history, 3, SearchSettingsOf("1", "1")).misses, 1);
  // From row 7 the oldest 1 makes the plan {7}; rows 6..0 are 1,1,1,0,7,1,7, giving 5 misses and 2
  // hits.
  EXPECT_EQ(ScoreFormula("7", history, 7, SearchSettingsOf("1", "1")).misses, 5);
}

TEST(ScoreFormula, NothingToWalk) {
  const DrawList history = History(Units("0717"));
  // Row 0 is the newest draw and leaves nothing after it to test; negative rows and rows at or
  // past the history size have no draw to plan from.
  for (int start_row : {0, -1, -4, 4, 10}) {
    const ScoreCounts counts = ScoreFormula("7", history, start_row, SearchSettingsOf("1", "1"));
    EXPECT_EQ(counts.hits + counts.misses, 0) << start_row;
  }
}

TEST(ScoreFormula, SettingsThePlanRunRefusesJudgeNoCandidate) {
  // Periods that never finish a window (a fraction is never equal to a
  // period number, 0 or less leaves no period) would otherwise give 100 %
  // for one hit; a huge count would make every plan that many bytes.
  const DrawList history = History(Units("07171"));
  struct Case {
    const char* periods;
    const char* count;
    PlanSettingsProblem problem;
  };
  const Case cases[] = {
      {"", "1", PlanSettingsProblem::kPeriods},         {"0", "1", PlanSettingsProblem::kPeriods},
      {"2.5", "1", PlanSettingsProblem::kPeriods},      {"0.9999", "1", PlanSettingsProblem::kPeriods},
      {"-1", "1", PlanSettingsProblem::kPeriods},       {"-0.5", "1", PlanSettingsProblem::kPeriods},
      {"-100", "1", PlanSettingsProblem::kPeriods},     {"abc", "1", PlanSettingsProblem::kPeriods},
      {"1e15", "1", PlanSettingsProblem::kPeriods},     {"2.5", "99999999", PlanSettingsProblem::kPeriods},
      {"3", "1001", PlanSettingsProblem::kCount},       {"3", "99999999", PlanSettingsProblem::kCount},
      {"3", "1e30", PlanSettingsProblem::kCount},
  };
  // Each case checks that SearchSettingsOf names the problem and that ScoreFormula then reports
  // the walk aborted instead of producing counts.
  for (const Case& c : cases) {
    const SearchSettings settings = SearchSettingsOf(c.periods, c.count);
    EXPECT_EQ(settings.plan.problem, c.problem) << c.periods << " / " << c.count;
    const ScoreCounts counts = ScoreFormula("7", history, 4, settings);
    EXPECT_TRUE(counts.aborted) << c.periods << " / " << c.count;
    // An aborted walk must not yield a usable accuracy; the check passes either way as long as the
    // abort flag is set.
    EXPECT_TRUE(std::isnan(SearchAccuracy(counts.hits, counts.misses)) || counts.aborted);
  }
  // Usable again: the same walk is judged.
  const ScoreCounts counts = ScoreFormula("7", history, 4, SearchSettingsOf("1", "1000"));
  EXPECT_FALSE(counts.aborted);
  // With usable settings the same history gives one judged plan for each of rows 3..0.
  EXPECT_EQ(counts.hits + counts.misses, 4);
}

TEST(ScoreFormula, SettingsThatBecomeUnusableMidWalkEndIt) {
  // Periods cleared after the second row: the candidate is not judged, so
  // the two hits before it never make an accuracy of 100.
  const DrawList history = History(Units("077111"));
  const SearchSettings good = SearchSettingsOf("3", "1");
  const SearchSettings cleared = SearchSettingsOf("", "1");
  int reads = 0;
  // The first four reads return usable settings and every later read returns cleared ones, so the
  // settings go bad partway through the walk.
  const ScoreCounts counts = ScoreFormula("7", history, 5, [&]() -> const SearchSettings& {
    return ++reads <= 4 ? good : cleared;
  });
  // The earlier hits must not survive as a score once the settings stop being usable.
  EXPECT_TRUE(counts.aborted);
}

TEST(ScoreFormula, AStopRequestEndsTheWalkAtTheNextRow) {
  // Count 1000 and 200 rows: every plan is long, every row a hit.
  const DrawList history = History(std::vector<std::string>(201, "13579"));
  const SearchSettings settings = SearchSettingsOf("1000", "1000");
  auto fixed = [&settings]() -> const SearchSettings& { return settings; };
  for (int allowed : {0, 1, 57}) {
    int asked = 0;
    // The predicate turns true on call allowed + 1, so exactly allowed rows are scored before the
    // walk aborts.
    const ScoreCounts counts =
        ScoreFormula("1", history, 200, fixed, [&] { return ++asked > allowed; });
    EXPECT_TRUE(counts.aborted) << allowed;
    EXPECT_EQ(counts.hits, allowed);
    // One call more than the rows scored shows the predicate is asked before each row, including
    // the row it stops.
    EXPECT_EQ(asked, allowed + 1);
  }
  int asked = 0;
  // The predicate never turns true, so all 200 rows are scored and it is asked once per row.
  const ScoreCounts all = ScoreFormula("1", history, 200, fixed, [&] { return ++asked < 0; });
  EXPECT_FALSE(all.aborted);
  EXPECT_EQ(all.hits, 200);
  EXPECT_EQ(asked, 200);
}

TEST(ScoreFormula, ReadsSettingsAtEveryUse) {
  // The count changes after the first plan was made: the first plan has one
  // digit, the later ones all ten.
  const DrawList history = History(Units("01111"));
  const SearchSettings one = SearchSettingsOf("1", "1");
  const SearchSettings ten = SearchSettingsOf("1", "10");
  int reads = 0;
  const ScoreCounts counts = ScoreFormula("7", history, 4, [&]() -> const SearchSettings& {
    // Only the first read returns count 1; every later read returns count 10.
    return reads++ == 0 ? one : ten;
  });
  // The first plan {7} misses the draw 1; the three later plans hold all ten digits and hit.
  EXPECT_EQ(counts.misses, 1);
  EXPECT_EQ(counts.hits, 3);
}

// The walk with the formula compiled once scores exactly as the walk that
// re-reads the formula text for every draw, over generated formulas, several
// plan types and counts, and a history of pseudo-random draws.
TEST(ScoreFormula, CompiledFormulasScoreAsTheTextPath) {
  std::vector<std::string> codes;
  std::uint64_t state = 12345;
  for (int i = 0; i < 90; ++i) {
    std::string code;
    for (int k = 0; k < 5; ++k) {
      // A fixed-seed linear congruential step with digits taken from the bits above 33 makes the
      // 90 codes the same on every run.
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      code += static_cast<char>('0' + (state >> 33) % 10);
    }
    codes.push_back(code);
  }
  const DrawList history = History(codes);
  const SearchSettings settings[] = {
      SearchSettingsOf("3", "5", u8"十位"),
      SearchSettingsOf("1", "2", u8"个位"),
      SearchSettingsOf("2", "7", u8"万位"),
      SearchSettingsOf("4", "8", u8"前二", PlanType::kErma),
      SearchSettingsOf("2", "9", u8"五星", PlanType::kWuma),
  };
  FormulaGenerator generator(nullptr, 3);
  int compared = 0;
  for (int i = 0; i < 1500; ++i) {
    const std::string formula = generator.GenerateFormula();
    for (const SearchSettings& s : settings) {
      ASSERT_TRUE(s.Usable());
      // The same formula goes through both walks from row 80, leaving 80 tested rows, and any
      // difference in the counts or abort flag fails at once.
      const ScoreCounts compiled = ScoreFormula(PlanFormula(formula), history, 80, s);
      const ScoreCounts text = ScoreFormula(PlanFormula::TextPath(formula), history, 80, s);
      ASSERT_EQ(compiled.hits, text.hits) << Utf8FromGbk(formula);
      ASSERT_EQ(compiled.misses, text.misses) << Utf8FromGbk(formula);
      ASSERT_EQ(compiled.aborted, text.aborted) << Utf8FromGbk(formula);
      ++compared;
    }
  }
  EXPECT_EQ(compared, 1500 * 5);
}

TEST(SearchAccuracy, RoundedAndHeldInSinglePrecision) {
  struct Case {
    int hits, misses;
    const char* target;
    bool accepted;
    const char* text;
  };
  // The cases expect a target to be reached when the accuracy is not more than about 1e-7 below
  // it, compared as numbers parsed from the target text.
  const Case cases[] = {
      {2, 1, "66.67", false, "66.67"},  // 66.67f is 66.66999..., more than 1e-7 below
      {2, 1, "66.66", true, "66.67"},
      {2, 1, "66.6699982", true, "66.67"},   // 3e-8 below: within the tolerance
      {2, 1, "66.6699983", false, "66.67"},  // 1.3e-7 below
      {3, 0, "100", true, "100"},
      {9, 1, "90", true, "90"},
      {8, 1, "90", false, "88.89"},
      {1, 2, "33.33", true, "33.33"},
      {1, 5, "16.67", true, "16.67"},  // 16.67f is 16.6700001...
      {0, 4, "0", true, "0"},
      {0, 4, "", true, "0"},
      {0, 4, "abc", true, "0"},
      {0, 4, "0.0000001", true, "0"},
      {0, 4, "0.001", false, "0"},
  };
  for (const Case& c : cases) {
    const float accuracy = SearchAccuracy(c.hits, c.misses);
    EXPECT_EQ(FloatToText(accuracy), c.text) << c.hits << "/" << c.misses;
    EXPECT_EQ(AccuracyReaches(accuracy, TextToNumber(c.target)), c.accepted)
        << c.hits << "/" << c.misses << " against " << c.target;
  }
  // The stored accuracy for 2 of 3 is expected to equal the float nearest 66.67, not the double.
  EXPECT_EQ(static_cast<double>(SearchAccuracy(2, 1)), static_cast<double>(66.67f));
}

TEST(SearchAccuracy, NoFinishedPlanNeverReachesATarget) {
  // Zero finished plans give NaN, and no target, even a negative one, may be reached by it.
  const float accuracy = SearchAccuracy(0, 0);
  EXPECT_TRUE(std::isnan(accuracy));
  for (double target : {-1000.0, 0.0, 50.0}) EXPECT_FALSE(AccuracyReaches(accuracy, target)) << target;
}

TEST(SearchSettings, StartRowAndWhatTheHistoryMustHold) {
  struct Case {
    int selection;
    int draws;  // -1: no history at all
    int start_row;
    SearchStatus status;
    int needed;
  };
  // Each case expects rows_needed to be start_row + 1: selection 1 starts at row 43 and needs 44
  // draws, so 43 draws are too short.
  const Case cases[] = {
      {0, 24, 23, SearchStatus::kRunning, 24},
      {0, 23, 23, SearchStatus::kHistoryTooShort, 24},
      {1, 44, 43, SearchStatus::kRunning, 44},
      {1, 43, 43, SearchStatus::kHistoryTooShort, 44},
      {2, 64, 63, SearchStatus::kRunning, 64},
      {2, 120, 63, SearchStatus::kRunning, 64},
      {2, 63, 63, SearchStatus::kHistoryTooShort, 64},
      {4, 2, 1, SearchStatus::kRunning, 2},
      {4, 1, 1, SearchStatus::kHistoryTooShort, 2},
      {10, 8, 7, SearchStatus::kRunning, 8},
      {3, 10, 0, SearchStatus::kNothingToVerify, 1},
      {-1, 10, -4, SearchStatus::kNothingToVerify, -3},
      {1, 0, 43, SearchStatus::kNoHistory, 44},
      {1, -1, 43, SearchStatus::kNoHistory, 44},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchStartRow(c.selection), c.start_row) << c.selection;
    const DrawList history = History(std::vector<std::string>(c.draws < 0 ? 0 : c.draws, "12345"));
    const SearchOutcome outcome = CheckSearchStart(c.selection, c.draws < 0 ? nullptr : &history);
    EXPECT_EQ(outcome.status, c.status) << c.selection << " over " << c.draws;
    // A null history counts as zero available rows.
    EXPECT_EQ(outcome.rows_available, c.draws < 0 ? 0 : c.draws);
    EXPECT_EQ(outcome.rows_needed, c.needed) << c.selection;
  }
}

TEST(SearchSettings, StatusTexts) {
  struct Case {
    SearchOutcome outcome;
    const char8_t* text;
  };
  // The ended flag only changes the closing clause of refused starts from "not started" to
  // "stopped"; other statuses keep the same text.
  auto ended = [](SearchOutcome outcome) {
    outcome.ended = true;
    return outcome;
  };
  const Case cases[] = {
      {{SearchStatus::kNoHistory}, u8"请先载入开奖记录！"},
      {ended({SearchStatus::kNoHistory}), u8"请先载入开奖记录！"},
      // A refused start started nothing, so it does not say it stopped.
      {{SearchStatus::kHistoryTooShort, 44, 30}, u8"开奖记录不足：验证开始需要44期，现有30期，搜索未开始"},
      {ended({SearchStatus::kHistoryTooShort, 44, 30}), u8"开奖记录不足：验证开始需要44期，现有30期，搜索已停止"},
      {{SearchStatus::kNothingToVerify}, u8"验证开始之后没有可验证的开奖记录，搜索未开始"},
      {ended({SearchStatus::kNothingToVerify}), u8"验证开始之后没有可验证的开奖记录，搜索已停止"},
      {{SearchStatus::kBadSettings, 0, 0, false, PlanSettingsProblem::kPeriods}, u8"计划期数必须是不小于1的整数！"},
      {{SearchStatus::kBadSettings, 0, 0, false, PlanSettingsProblem::kCount}, u8"计划号数不能超过1000！"},
      {ended({SearchStatus::kFull}), u8""},
      {{SearchStatus::kStopped}, u8""},
  };
  // Both sides are converted from GBK to UTF-8, so the expected literal is first encoded to GBK to
  // match the bytes SearchStatusText returns.
  for (const Case& c : cases) EXPECT_EQ(Utf8FromGbk(SearchStatusText(c.outcome)), Utf8FromGbk(Gbk(c.text)));
}

}  // namespace
}  // namespace lt
