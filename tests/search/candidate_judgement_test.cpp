// The search's judgement of a candidate, which gives up a walk as soon as the
// target is out of reach, against the full walk: the same candidates are
// accepted with the same counts and figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_digits.h"
#include "plan/plan_type.h"
#include "search/formula_generator.h"
#include "search/formula_score.h"
#include "search/search_engine.h"
#include "search/search_figures.h"
#include "search/search_settings.h"

#include "search_test_peers.h"
#include "search_test_support.h"

#include "support/draw_histories.h"
#include "support/ui_queue.h"

namespace lt {
namespace {

using namespace std::chrono_literals;
using test::History;
using test::SearchSettingsOf;
using test::Units;

// Targets on and around the accuracies a walk gives (66.67 is held as
// 66.66999..., so "66.67" is not reached by 2 of 3), none, and out of reach.
const char* const kTargets[] = {"0",  "",      "33.33", "50",   "66.66", "66.67", "75",  "80",
                                "85", "88.89", "90",    "92.3", "95",    "100",   "101", "-5"};

bool Accepted(const ScoreCounts& counts, double target) {
  return !counts.aborted && !counts.hopeless && AccuracyReaches(SearchAccuracy(counts.hits, counts.misses), target);
}

// A small deterministic sequence for the random choices of the tests.
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : state_(seed) {}
  int Roll(int n) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

TEST(TargetReach, AgreesWithTryingEveryHitCount) {
  const double targets[] = {0, -1, 33.33, 50, 66.66, 66.67, 66.6699982, 66.6699983, 88.89, 90, 99.99, 100,
                            100.00000005, 100.0000002, 101, 1e9};
  for (double target : targets) {
    // As a walk uses it: the misses only grow, and with the same misses the
    // most hits only fall.
    TargetReach walk;
    for (int misses = 0; misses <= 25; ++misses) {
      for (int most = 260 - 3 * misses; most >= 0; --most) {
        bool any = false;
        for (int h = 0; h <= most && !any; ++h) any = AccuracyReaches(SearchAccuracy(h, misses), target);
        TargetReach fresh;
        ASSERT_EQ(fresh.Reachable(most, misses, target), any) << target << " " << misses << " " << most;
        ASSERT_EQ(walk.Reachable(most, misses, target), any) << target << " " << misses << " " << most;
      }
    }
  }
  // One object shared by many walks, as a search's thread keeps it: asked in
  // any order, across targets and back, it answers as a fresh one does.
  TargetReach shared;
  Dice dice(25);
  for (int k = 0; k < 20000; ++k) {
    const double target = targets[dice.Roll(static_cast<int>(std::size(targets)))];
    const int misses = dice.Roll(30);
    const int most = dice.Roll(300);
    TargetReach fresh;
    ASSERT_EQ(shared.Reachable(most, misses, target), fresh.Reachable(most, misses, target))
        << target << " " << misses << " " << most;
  }
  // A larger bound after a small one that reached nothing is searched again.
  TargetReach reach;
  EXPECT_FALSE(reach.Reachable(8, 1, 90));
  EXPECT_TRUE(reach.Reachable(9, 1, 90));
}

TEST(JudgeCandidate, GivesUpOnlyWhenEvenAllRemainingHitsFallShort) {
  // The formula "7" with one plan digit on 个位 and one period: each row is a
  // window of its own, 7 a hit and any other digit a miss. The first plan is
  // made from the oldest draw.
  struct Case {
    const char* name;
    const char* digits;  // oldest first
    const char* target;
    bool hopeless;
    int hits, misses;  // when the walk ended
  };
  const Case cases[] = {
      // With 1 miss, 9 hits still give 90: the walk goes on to its end.
      {"one miss, nine rows left", "0" "1777777777", "90", false, 9, 1},
      // A second miss needs 18 hits, and 8 rows are left: given up at once.
      {"second miss", "0" "1177777777", "90", true, 0, 2},
      {"second miss later", "0" "7717177777", "90", true, 3, 2},
      // 9 of 10 on the last row: walked to the end and reaches 90.
      {"reached on the last row", "0" "7777777771", "90", false, 9, 1},
      {"nothing can reach 101", "0" "7777", "101", true, 0, 0},
      {"100 needs no miss at all", "0" "7771", "100", true, 3, 1},
      {"anything reaches 0", "0" "1111", "0", false, 0, 4},
  };
  for (const Case& c : cases) {
    SearchSettings settings = SearchSettingsOf("1", "1");
    settings.plan.target = TextToNumber(c.target);
    const DrawList history = History(Units(c.digits));
    const int start = static_cast<int>(history.size()) - 1;
    const ScoreCounts counts = JudgeCandidate(PlanFormula("7"), history, start, settings);
    EXPECT_EQ(counts.hopeless, c.hopeless) << c.name;
    EXPECT_EQ(counts.hits, c.hits) << c.name;
    EXPECT_EQ(counts.misses, c.misses) << c.name;
    EXPECT_FALSE(counts.aborted) << c.name;
    const ScoreCounts full = ScoreFormula("7", history, start, settings);
    EXPECT_EQ(Accepted(counts, settings.plan.target), Accepted(full, settings.plan.target)) << c.name;
  }
}

// Random histories (some with few different digits, so that high targets are
// reached), generated formulas and settings of every plan type, with the
// periods and the count changing during the walk: the early judgement
// accepts exactly the candidates the full walk accepts, with the same
// counts, and gives up the others.
TEST(JudgeCandidate, AcceptsExactlyWhatTheFullWalkAccepts) {
  Dice dice(2024);
  FormulaGenerator generator(nullptr, 5);
  const std::vector<std::string> fixed_formulas = {"7", "E", "A+B", "A*B+C", "1"};
  int accepted = 0;
  int given_up = 0;
  int walked = 0;
  for (int round = 0; round < 300; ++round) {
    const int draws = 30 + dice.Roll(90);
    const int digits = 2 + dice.Roll(9);
    const DrawList history = test::RandomDraws(draws, 1000u + static_cast<std::uint32_t>(round), 1200, digits);
    // 最近20期 and 最近40期 where they fit, else an issue item.
    int selection = dice.Roll(3);
    if (SearchRowsNeeded(SearchStartRow(selection)) > draws) selection = 4 + dice.Roll(draws - 3);
    const int start_row = SearchStartRow(selection);
    ASSERT_LE(SearchRowsNeeded(start_row), draws);

    const auto type = static_cast<PlanType>(dice.Roll(5));
    const std::vector<std::string>& positions = PlanTypePositions(type);
    const std::string target = kTargets[dice.Roll(static_cast<int>(std::size(kTargets)))];
    // A few settings for the walk to switch between, all with the target.
    std::vector<SearchSettings> variants;
    const int kinds = 1 + dice.Roll(3);
    for (int k = 0; k < kinds; ++k) {
      PlanSettingsTexts inputs;
      inputs.start_selection = selection;
      inputs.periods = IntToText(1 + dice.Roll(4));
      inputs.count = IntToText(dice.Roll(11));
      inputs.target = target;
      inputs.type = type;
      inputs.position = positions[static_cast<std::size_t>(dice.Roll(static_cast<int>(positions.size())))];
      variants.push_back(test::Read(inputs));
      ASSERT_TRUE(variants.back().Usable());
    }
    const std::uint64_t switch_seed = static_cast<std::uint64_t>(round) * 7919;

    for (int f = 0; f < 40; ++f) {
      const std::string formula =
          f < static_cast<int>(fixed_formulas.size()) ? fixed_formulas[static_cast<std::size_t>(f)]
                                                       : generator.GenerateFormula();
      // The settings of the n-th reading: the same sequence for both walks,
      // which read alike until the early one gives up.
      auto walk = [&](bool judge) {
        std::uint64_t reads = 0;
        auto settings = [&]() -> const SearchSettings& {
          const std::uint64_t n = (reads++ + switch_seed) * 2654435761ULL;
          return variants[static_cast<std::size_t>((n >> 7) % variants.size())];
        };
        auto never = [] { return false; };
        return judge ? JudgeCandidate(PlanFormula(formula), history, start_row, settings, never)
                     : ScoreFormula(PlanFormula(formula), history, start_row, settings, never);
      };
      const ScoreCounts full = walk(false);
      const ScoreCounts judged = walk(true);
      const double goal = variants.front().plan.target;
      SCOPED_TRACE(Utf8FromGbk(formula) + " target " + target + " start row " + IntToText(start_row));
      ASSERT_FALSE(full.aborted);
      ASSERT_FALSE(judged.aborted);
      ASSERT_EQ(Accepted(judged, goal), Accepted(full, goal));
      if (!judged.hopeless) {
        // Walked to the end: the counts of the full walk.
        ASSERT_EQ(judged.hits, full.hits);
        ASSERT_EQ(judged.misses, full.misses);
        ++walked;
      } else {
        // Given up on the way: what it had counted is a part of the full walk.
        ASSERT_LE(judged.hits, full.hits);
        ASSERT_LE(judged.misses, full.misses);
        ++given_up;
      }
      accepted += Accepted(full, goal) ? 1 : 0;
    }
  }
  // Both sides of the judgement were exercised.
  EXPECT_GT(accepted, 1000);
  EXPECT_GT(given_up, 1000);
  EXPECT_GT(walked - accepted, 50);  // walked to the end and still rejected
}

// The target is read with the other settings, for every tested row: a target
// changed during a walk takes part from the next row on. A candidate given
// up under the old target stays rejected, even when the target is lowered
// before its walk would have ended; a raised one gives it up sooner.
TEST(JudgeCandidate, ATargetChangedDuringTheWalkCountsFromTheNextRow) {
  // "7" on 个位, one period: misses on the 4 oldest tested rows, then 7 hits.
  // The full walk gives 7 of 11 (63.64).
  const DrawList history = History(Units("0" "1111" "7777777"));
  const int start = 11;
  SearchSettings high = SearchSettingsOf("1", "1");
  high.plan.target = 90;
  SearchSettings low = SearchSettingsOf("1", "1");
  low.plan.target = 50;
  auto never = [] { return false; };
  // Readings: one for the first plan, then two per row (its window and the
  // row itself), so reading 2k + 1 is that of the k-th tested row.
  auto switched = [&](const SearchSettings& before, const SearchSettings& after, int from_reading) {
    int reads = 0;
    return JudgeCandidate(PlanFormula("7"), history, start, [&, from_reading]() -> const SearchSettings& {
      return ++reads < from_reading ? before : after;
    }, never);
  };

  // 90 until the third row: given up after the second miss, although the
  // 50 in force afterwards would accept the full walk's 63.64.
  const ScoreCounts lowered = switched(high, low, 6);
  EXPECT_TRUE(lowered.hopeless);
  EXPECT_EQ(lowered.misses, 2);
  EXPECT_TRUE(AccuracyReaches(SearchAccuracy(7, 4), low.plan.target));
  const ScoreCounts full = ScoreFormula("7", history, start, low);
  EXPECT_EQ(full.hits, 7);
  EXPECT_EQ(full.misses, 4);
  // 50 throughout: walked to the end.
  const ScoreCounts kept_low = JudgeCandidate(PlanFormula("7"), history, start, low);
  EXPECT_FALSE(kept_low.hopeless);
  EXPECT_EQ(kept_low.hits, 7);
  // 50 for the first three rows, 90 from the fourth: given up at the fourth
  // row, before its test.
  const ScoreCounts raised = switched(low, high, 8);
  EXPECT_TRUE(raised.hopeless);
  EXPECT_EQ(raised.misses, 3);
  EXPECT_EQ(raised.hits, 0);
}

// The engine judges its candidates this way: over a fixed list of generated
// candidates on one worker, it lists exactly the first 15 the full walk
// accepts, with the figures the full walk's counts give (the number tried
// counting every judged candidate, given up or walked to the end).
TEST(JudgeCandidate, TheSearchListsWhatTheFullWalkAcceptsWithItsFigures) {
  const auto history = std::make_shared<const DrawList>(test::RandomDraws(150, 777u, 1300, 10));
  const PlanSettingsTexts inputs = test::Inputs("4", "85");
  const SearchSettings settings = test::Read(inputs);
  const int start_row = SearchStartRow(inputs.start_selection);
  FormulaGenerator generator(nullptr, 2);
  std::vector<std::string> formulas;
  std::vector<std::size_t> expected;  // indexes of the accepted ones
  while (expected.size() < 15) {
    formulas.push_back(generator.GenerateFormula());
    const ScoreCounts full = ScoreFormula(formulas.back(), *history, start_row, settings);
    if (Accepted(full, settings.plan.target)) expected.push_back(formulas.size() - 1);
    ASSERT_LT(formulas.size(), 20000u) << "too few acceptances for the test";
  }
  // Enough candidates are given up for the test to mean something.
  ASSERT_GT(formulas.size(), 40u);

  test::UiQueue queue;
  std::vector<SearchRow> rows;
  std::size_t next = 0;
  SearchEngine engine(
      queue.Poster(), SearchEvents{[&rows](const SearchRow& row) { rows.insert(rows.begin(), row); }, nullptr},
      [&] { return formulas[next++ % formulas.size()]; }, 1);
  engine.Publish(settings, history);
  ASSERT_EQ(engine.Start().status, SearchStatus::kRunning);
  ASSERT_TRUE(test::WaitIdle(engine, 20s));
  queue.RunPending();
  ASSERT_EQ(rows.size(), 15u);
  EXPECT_EQ(engine.CandidatesTried(), expected.back() + 1);
  for (std::size_t i = 0; i < 15; ++i) {
    const std::size_t index = expected[14 - i];  // newest on top
    const SearchRow& row = rows[i];
    ASSERT_EQ(row.formula, formulas[index]);
    const ScoreCounts full = ScoreFormula(row.formula, *history, start_row, settings);
    EXPECT_EQ(row.accuracy, SearchAccuracy(full.hits, full.misses));
    const SearchFigures want = FiguresOf(*history, row.formula, settings, start_row, full.hits, full.misses, index + 1);
    EXPECT_EQ(row.figures.right, want.right);
    EXPECT_EQ(row.figures.wrong, want.wrong);
    EXPECT_EQ(row.figures.chance, want.chance);
    EXPECT_EQ(row.figures.p_value, want.p_value);
    EXPECT_EQ(row.figures.holdout, want.holdout);
    EXPECT_EQ(row.figures.tried, want.tried);
    EXPECT_EQ(row.figures.corrected_p, want.corrected_p);
  }
}

}  // namespace
}  // namespace lt
