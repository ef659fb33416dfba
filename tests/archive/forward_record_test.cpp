// The forward record is the plan run's walk with the verification start at
// the tracking issue, whether walked at once or draw by draw; a gap in the
// draws ends a stretch; tracked formulas are kept once each in the archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/draw_archive.h"
#include "archive/forward_record.h"
#include "archive/tracked_formulas.h"
#include "archive_test_support.h"
#include "base/conversions.h"
#include "plan/plan_run.h"
#include "support/draw_histories.h"
#include "support/plan_settings_of.h"
#include "support/text.h"

namespace lt {
namespace {

using test::G;
using test::U;

struct Settings {
  PlanType type;
  const char* position;  // UTF-8
  const char* periods;
  const char* count;
  const char* formula;
};

// The plan run with the verification start at the issue of history row
// `row` (its item is row + 2): the first plan is made from that draw.
PlanRunResult RunFrom(const DrawList& history, std::size_t row, const Settings& s) {
  std::vector<std::string> items{G("最近20期"), G("最近40期"), G("最近60期")};
  for (const DrawRecord& draw : history) items.push_back(draw.issue);
  PlanRunInput in;
  in.start = VerificationStart::Over(items);
  in.settings = test::SettingsOf(static_cast<int>(row + 2), s.periods, s.count, s.type, G(s.position));
  in.formula = s.formula;
  in.publish = PublishTexts{"S", G("对"), G("错"), "P", "10", ""};
  return RunPlan(history, in);
}

PlanSettings WalkOf(const Settings& s) {
  return test::SettingsOf(1, s.periods, s.count, s.type, G(s.position));
}

std::string Marks(const std::vector<bool>& outcomes) {
  std::string marks;
  for (const bool right : outcomes) marks += right ? kForwardRight : kForwardWrong;
  return marks;
}

const Settings kSettings[] = {
    {PlanType::kDingwei, "个位", "3", "5", "ABC69+985*8D-EE2"},
    {PlanType::kDingwei, "万位", "1", "4", "A*7+BC2"},
    {PlanType::kErma, "后二", "5", "7", "E-D+99"},
    {PlanType::kSanma, "中三", "2", "8", "ABCDE*3"},
    {PlanType::kSima, "后四", "4", "9", "13579"},
    {PlanType::kWuma, "五星", "6", "9", "B+C+D"},
};

TEST(ForwardRecord, IsThePlanRunFromTheTrackingIssueAtOnceAndDrawByDraw) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    const int draws = 40 + static_cast<int>(seed * 13 % 160);
    const DrawList history = test::RandomDraws(draws, seed, 5000, seed % 3 == 0 ? 4 : 10);
    const Settings& s = kSettings[seed % std::size(kSettings)];
    const std::size_t row = 1 + seed * 31 % static_cast<std::uint32_t>(draws - 1);  // the tracking draw's row
    const PlanRunResult run = RunFrom(history, row, s);
    ASSERT_TRUE(run.walked) << U(run.report);

    ForwardState once = StartForwardRecord(history[row - 1].issue);
    ASSERT_TRUE(AdvanceForwardRecord(history, s.formula, WalkOf(s), once));
    EXPECT_EQ(once.record, Marks(run.outcomes)) << seed;
    EXPECT_EQ(once.pending, run.pending_digits) << seed;
    EXPECT_EQ(once.checked_issue, history.front().issue);

    // Draw by draw, as the archive grows after the tracking issue.
    ForwardState step = StartForwardRecord(history[row - 1].issue);
    for (std::size_t newest = row; newest-- > 0;) {
      const DrawList so_far(history.begin() + static_cast<std::ptrdiff_t>(newest), history.end());
      ASSERT_TRUE(AdvanceForwardRecord(so_far, s.formula, WalkOf(s), step));
    }
    EXPECT_EQ(step, once) << seed;
  }
}

TEST(ForwardRecord, AGapEndsAStretchAndTheNextStartsAfterIt) {
  // Issues 1001..1030, then 1034..1060 (three missing).
  const Settings s = kSettings[0];
  DrawList full = test::RandomDraws(60, 77, 1060);
  DrawList history;
  for (const DrawRecord& draw : full) {
    const int n = std::stoi(draw.issue.substr(9));
    if (n < 1031 || n > 1033) history.push_back(draw);
  }
  // Rows: 1060 is row 1, 1034 row 27, 1030 row 28, 1005 row 53.
  ASSERT_EQ(history[27].issue, "20240101-1030");
  ForwardState state = StartForwardRecord("20240101-1005");
  ASSERT_TRUE(AdvanceForwardRecord(history, s.formula, WalkOf(s), state));

  // Stretch one: the run from 1005 over the draws up to 1030 alone; stretch
  // two: the run from 1034, the first draw after the gap.
  const DrawList up_to_gap(history.begin() + 27, history.end());
  const PlanRunResult before = RunFrom(up_to_gap, 53 - 27, s);
  const PlanRunResult after = RunFrom(history, 27, s);
  EXPECT_EQ(state.record, Marks(before.outcomes) + kForwardGap + Marks(after.outcomes));
  EXPECT_EQ(state.pending, after.pending_digits);
  // Not the run straight across the gap.
  EXPECT_NE(ForwardOutcomes(state.record), RunFrom(history, 53, s).outcomes);
  // Draw by draw, the gap met as the draw after it arrives: the same record.
  ForwardState step = StartForwardRecord("20240101-1005");
  for (std::size_t newest = 53; newest-- > 0;) {
    const DrawList so_far(history.begin() + static_cast<std::ptrdiff_t>(newest), history.end());
    ASSERT_TRUE(AdvanceForwardRecord(so_far, s.formula, WalkOf(s), step));
  }
  EXPECT_EQ(step, state);
}

TEST(ForwardRecord, IsOnePlanRunPerStretchBetweenGapsOverRandomHistories) {
  for (std::uint32_t seed = 1; seed <= 16; ++seed) {
    // 150 draws numbered 1001..1150, some left out at random.
    DrawList history;
    std::vector<int> numbers;  // of the draws kept, newest first
    std::uint32_t x = seed * 7919u;
    for (const DrawRecord& draw : test::RandomDraws(150, seed, 1150)) {
      x = x * 1103515245u + 12345u;
      if ((x >> 16) % 13 == 0) continue;
      history.push_back(draw);
      numbers.push_back(std::stoi(draw.issue.substr(9)));
    }
    const Settings& s = kSettings[seed % std::size(kSettings)];
    const std::size_t row = history.size() - 5;  // tracked from an old draw

    // The stretches from the tracking draw on, each one plan run over the
    // draws up to its newest, started at its first draw.
    std::string expected;
    std::string pending;
    std::size_t start = row;
    for (;;) {
      std::size_t end = start;
      while (end > 1 && numbers[end - 2] == numbers[end - 1] + 1) --end;
      const DrawList upto(history.begin() + static_cast<std::ptrdiff_t>(end - 1), history.end());
      const PlanRunResult run = RunFrom(upto, start - end + 1, s);
      ASSERT_TRUE(run.walked);
      expected += Marks(run.outcomes);
      pending = run.pending_digits;
      if (end == 1) break;
      expected += kForwardGap;
      start = end - 1;
    }
    ForwardState state = StartForwardRecord(history[row - 1].issue);
    ASSERT_TRUE(AdvanceForwardRecord(history, s.formula, WalkOf(s), state));
    EXPECT_EQ(state.record, expected) << seed;
    EXPECT_EQ(state.pending, pending) << seed;
    EXPECT_NE(expected.find(kForwardGap), std::string::npos) << seed;
  }
}

TEST(ForwardRecord, AResumeIssueNotInTheHistoryChangesNothing) {
  const DrawList history = test::RandomDraws(30, 5, 100);
  ForwardState state = StartForwardRecord("20240101-0001");
  const ForwardState before = state;
  EXPECT_FALSE(AdvanceForwardRecord(history, "13579", WalkOf(kSettings[0]), state));
  EXPECT_EQ(state, before);
}

class TrackedFormulasTest : public test::ArchiveDir {
 protected:
  void SetUp() override {
    ArchiveDir::SetUp();
    ASSERT_TRUE(archive_.Open(Path("draws.db")).ok());
  }
  DrawArchive archive_;
};

TEST_F(TrackedFormulasTest, OneRecordPerFormulaAndSettingsFollowingThePlanRun) {
  const Settings s = kSettings[2];
  const TrackedKey key{"AAA", s.formula, s.type, G(s.position), 5, 7};
  const DrawList history = test::RandomDraws(120, 9, 1120);
  // The first 70 draws are archived when the formula is put in use.
  const DrawList first(history.begin() + 50, history.end());
  archive_.Store("AAA", first, DrawSource::kLoad, 1);
  const TrackResult tracked = TrackFormula(archive_, key, first.front(), PlanCounts{12, 3}, 99);
  EXPECT_TRUE(tracked.added);
  // Right away: no plan finished, the pending one made from the tracking draw.
  UpdateForwardRecords(archive_, "AAA");
  EXPECT_EQ(TrackedFormulas(archive_).front().state.pending, RunFrom(first, 1, s).pending_digits);
  EXPECT_EQ(TrackedFormulas(archive_).front().state.record, "");
  // Used again later, and with other settings: the first keeps its issue.
  archive_.Store("AAA", {history[49]}, DrawSource::kLive, 2);
  const TrackResult again = TrackFormula(archive_, key, history[49]);
  EXPECT_FALSE(again.added);
  EXPECT_EQ(again.id, tracked.id);
  TrackedKey other = key;
  other.count = 6;
  EXPECT_TRUE(TrackFormula(archive_, other, history[49]).added);

  // Live draws one by one, the records brought up to date after each.
  for (std::size_t i = 49; i-- > 0;) {
    archive_.Store("AAA", {history[i]}, DrawSource::kLive, 3);
    UpdateForwardRecords(archive_, "AAA");
  }
  const std::vector<TrackedFormula> list = TrackedFormulas(archive_);
  ASSERT_EQ(list.size(), 2u);
  const TrackedFormula& t = list[0];
  EXPECT_EQ(t.key, key);
  EXPECT_EQ(t.since_issue, history[50].issue);
  EXPECT_EQ(t.tracked_at_ms, 99);
  EXPECT_EQ(t.backtest, (PlanCounts{12, 3}));
  const PlanRunResult run = RunFrom(history, 51, s);
  EXPECT_EQ(t.state.record, Marks(run.outcomes));
  EXPECT_EQ(t.state.pending, run.pending_digits);
  const PlanStats stats = ForwardStats(t);
  EXPECT_EQ(stats.right, run.right);
  EXPECT_EQ(stats.wrong, run.wrong);
  EXPECT_FALSE(stats.holdout.has_value());
  EXPECT_EQ(list[1].since_issue, history[49].issue);

  // Nothing new: nothing changes. Untracked: gone.
  EXPECT_EQ(UpdateForwardRecords(archive_, "AAA"), 0u);
  EXPECT_TRUE(UntrackFormula(archive_, t.id));
  EXPECT_FALSE(UntrackFormula(archive_, t.id));
  EXPECT_EQ(TrackedFormulas(archive_).size(), 1u);
}

TEST_F(TrackedFormulasTest, DrawsThatCameWhileClosedAreTakenInAtTheNextUpdate) {
  const Settings s = kSettings[1];
  const TrackedKey key{"AAA", s.formula, s.type, G(s.position), 1, 4};
  const DrawList history = test::RandomDraws(700, 21, 1700);
  archive_.Store("AAA", DrawList(history.begin() + 650, history.end()), DrawSource::kLoad, 1);
  TrackFormula(archive_, key, history[650]);
  archive_.Close();
  // 650 draws later (more than the first look back reaches), another run.
  DrawArchive again;
  ASSERT_EQ(again.Open(Path("draws.db")).status, ArchiveOpenStatus::kOpened);
  again.Store("AAA", history, DrawSource::kLoad, 2);
  EXPECT_EQ(UpdateForwardRecords(again, "AAA"), 1u);
  const PlanRunResult run = RunFrom(history, 651, s);
  EXPECT_EQ(TrackedFormulas(again).front().state.record, Marks(run.outcomes));
  EXPECT_EQ(run.outcomes.size(), 650u);  // periods 1: every draw decides a plan
}

TEST_F(TrackedFormulasTest, TheGapsSinceTheTrackingIssueAreNamed) {
  // 1001..1040 without 1005 (before the tracking draw 1010) and without
  // 1021, 1022 and 1031 (after it).
  DrawList history;
  for (const DrawRecord& draw : test::RandomDraws(40, 8, 1040)) {
    const int n = std::stoi(draw.issue.substr(9));
    if (n != 1005 && n != 1021 && n != 1022 && n != 1031) history.push_back(draw);
  }
  archive_.Store("AAA", history, DrawSource::kLoad, 1);
  TrackFormula(archive_, TrackedKey{"AAA", "13579", PlanType::kDingwei, G("个位"), 2, 5},
               DrawRecord{"20240101-1010", "12345", "", ""});
  UpdateForwardRecords(archive_, "AAA");
  const TrackedFormula tracked = TrackedFormulas(archive_).front();
  const GapReport gaps = ForwardGaps(archive_, tracked);
  EXPECT_EQ(gaps.gaps, 2u);
  EXPECT_EQ(gaps.missing, 3);
  ASSERT_EQ(gaps.first.size(), 2u);
  EXPECT_EQ(gaps.first[0], (IssueGap{"20240101-1030", "20240101-1032", 1}));
  EXPECT_EQ(gaps.first[1], (IssueGap{"20240101-1020", "20240101-1023", 2}));
  // As many stretches in the record as the gaps make.
  EXPECT_EQ(std::count(tracked.state.record.begin(), tracked.state.record.end(), kForwardGap), 2);
}

TEST_F(TrackedFormulasTest, ARecordFromADrawNeverArchivedStaysAsItIs) {
  const DrawList history = test::RandomDraws(40, 3, 1040);
  archive_.Store("AAA", DrawList(history.begin(), history.begin() + 20), DrawSource::kLoad, 1);
  TrackFormula(archive_, TrackedKey{"AAA", "13579", PlanType::kDingwei, G("个位"), 1, 5}, history[30]);
  EXPECT_EQ(UpdateForwardRecords(archive_, "AAA"), 0u);
  EXPECT_EQ(TrackedFormulas(archive_).front().state, StartForwardRecord(history[30].issue));
}

}  // namespace
}  // namespace lt
