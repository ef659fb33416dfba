// The one reading of the plan settings: the numbers as the plan run has
// always read them, and the refusals it gives, in its order.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "plan/plan_run.h"
#include "plan/plan_settings.h"
#include "plan_test_support.h"

namespace lt {
namespace {

using test::G;
using test::U;

// One reading case: the four texts and the type as typed, then every value and the one problem the
// reading must give for them.
struct ReadCase {
  const char* note;
  const char* target;
  const char* periods;
  const char* count;
  PlanType type;
  const char* position;  // UTF-8
  double want_target;
  std::int64_t want_periods;
  int want_count;
  PlanSettingsProblem want_problem;
  std::uint8_t want_chars;  // how many draw characters the position selects
};

constexpr auto kNone = PlanSettingsProblem::kNone;
constexpr auto kPeriods = PlanSettingsProblem::kPeriods;
constexpr auto kCount = PlanSettingsProblem::kCount;
constexpr auto kPosition = PlanSettingsProblem::kPosition;
// The int limits show that a count beyond int is clamped, not wrapped: "1e30" reads kIntMax and
// "-1e30" reads kIntMin.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Each row's wants show what the reading keeps on a refusal: refused periods read 0 (2.5 gives 0),
// a refused count keeps its value (1001 stays 1001), and a refused position selects 0 characters.
// Tests below pick rows by index (3 and 23), so inserting a row earlier shifts what they read.
const ReadCase kCases[] = {
    {"the initial boxes", "90", "3", "5", PlanType::kDingwei, "万位", 90, 3, 5, kNone, 1},
    // Empty boxes: a missing number reads 0, and 0 periods are refused.
    {"all empty", "", "", "", PlanType::kDingwei, "", 0, 0, 0, kPeriods, 0},
    {"empty target and count", "", "3", "", PlanType::kDingwei, "个位", 0, 3, 0, kNone, 1},
    // Partial and odd texts: the leading number counts, the rest is ignored.
    {"leading numbers", "85.5%", "4期", "6个", PlanType::kErma, "百十位", 85.5, 4, 6, kNone, 2},
    {"not numbers", "abc", "three", "x5", PlanType::kDingwei, "十位", 0, 0, 0, kPeriods, 1},
    {"full-width digits", "\xEF\xBC\x99\xEF\xBC\x90", "\xEF\xBC\x93", "\xEF\xBC\x95", PlanType::kDingwei, "十位", 90,
     3, 5, kNone, 1},
    {"exponent letters", "1e2", "2d0", "7E0", PlanType::kDingwei, "十位", 100, 2, 7, kNone, 1},
    {"spaces before", " 80", " 2", " 3", PlanType::kDingwei, "十位", 80, 2, 3, kNone, 1},
    // The count is cut towards zero, never rounded.
    {"count cut down", "90", "3", "6.9", PlanType::kErma, "前二", 90, 3, 6, kNone, 2},
    {"negative count cut up", "90", "3", "-6.9", PlanType::kDingwei, "十位", 90, 3, -6, kNone, 1},
    {"huge negative count", "90", "3", "-1e30", PlanType::kDingwei, "十位", 90, 3, kIntMin, kNone, 1},
    {"count at the limit", "90", "3", "1000", PlanType::kDingwei, "十位", 90, 3, 1000, kNone, 1},
    {"count just past it", "90", "3", "1000.5", PlanType::kDingwei, "十位", 90, 3, 1000, kNone, 1},
    {"count above the limit", "90", "3", "1001", PlanType::kDingwei, "十位", 90, 3, 1001, kCount, 1},
    {"count past int", "90", "3", "1e30", PlanType::kDingwei, "十位", 90, 3, kIntMax, kCount, 1},
    // Periods: a whole number of at least 1 (within the tolerance), below 1e15.
    {"periods within the tolerance", "90", "3.00000005", "5", PlanType::kDingwei, "十位", 90, 3, 5, kNone, 1},
    {"periods a fraction", "90", "2.5", "5", PlanType::kDingwei, "十位", 90, 0, 5, kPeriods, 1},
    {"periods just under 1", "90", "0.9999", "5", PlanType::kDingwei, "十位", 90, 0, 5, kPeriods, 1},
    {"periods negative", "90", "-1", "5", PlanType::kDingwei, "十位", 90, 0, 5, kPeriods, 1},
    {"periods too large", "90", "1e15", "5", PlanType::kDingwei, "十位", 90, 0, 5, kPeriods, 1},
    {"periods large but whole", "90", "99999999999999", "5", PlanType::kDingwei, "十位", 90, 99999999999999, 5, kNone,
     1},
    // The target is read whatever it holds: above 100 or negative.
    {"target above 100", "101", "3", "5", PlanType::kDingwei, "十位", 101, 3, 5, kNone, 1},
    {"target negative", "-5", "3", "5", PlanType::kDingwei, "十位", -5, 3, 5, kNone, 1},
    // Positions are compared exactly with the type's list.
    {"position of another type", "90", "3", "5", PlanType::kDingwei, "百十位", 90, 3, 5, kPosition, 0},
    {"position with a space", "90", "3", "5", PlanType::kDingwei, "十位 ", 90, 3, 5, kPosition, 0},
    {"empty position", "90", "3", "5", PlanType::kSanma, "", 90, 3, 5, kPosition, 0},
    {"五码 takes any position", "90", "3", "5", PlanType::kWuma, "whatever", 90, 3, 5, kNone, 5},
    // Two problems: the first in the run's order is given.
    {"periods before count", "90", "0", "1001", PlanType::kDingwei, "x", 90, 0, 1001, kPeriods, 0},
    {"count before position", "90", "3", "1001", PlanType::kDingwei, "x", 90, 3, 1001, kCount, 0},
};

PlanSettingsTexts TextsOf(const ReadCase& c) {
  PlanSettingsTexts texts;
  texts.start_selection = 4;
  texts.target = G(c.target);
  texts.periods = G(c.periods);
  texts.count = G(c.count);
  texts.type = c.type;
  texts.position = G(c.position);
  return texts;
}

// Every field is checked for every row. SCOPED_TRACE names the failing row, since all rows share
// one test.
TEST(ParsePlanSettings, ReadsTheTextsAsTheRunDoes) {
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.note);
    const PlanSettings s = ParsePlanSettings(TextsOf(c));
    EXPECT_EQ(s.start_selection, 4);
    EXPECT_DOUBLE_EQ(s.target, c.want_target);
    EXPECT_EQ(s.periods, c.want_periods);
    EXPECT_EQ(s.count, c.want_count);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.position, G(c.position));
    EXPECT_EQ(s.positions.count, c.want_chars);
    EXPECT_EQ(s.problem, c.want_problem);
    // Refused holds for any problem, so it follows the want directly.
    EXPECT_EQ(s.Refused(), c.want_problem != kNone);
    // A position problem still judges walks while periods and count problems do not. In row 23,
    // for example, Refused and JudgesWalks are both true.
    EXPECT_EQ(s.JudgesWalks(), c.want_problem == kNone || c.want_problem == kPosition);
  }
}

// Row 3 is 二码 百十位. Its characters come out in the position's order, 百 then 十, as indices 4 and 3.
TEST(ParsePlanSettings, SelectsTheCharactersOfThePosition) {
  const PlanSettings s = ParsePlanSettings(TextsOf(kCases[3]));  // 二码 百十位
  ASSERT_EQ(s.positions.count, 2);
  EXPECT_EQ(s.positions.chars[0], 4);
  EXPECT_EQ(s.positions.chars[1], 3);
}

// Row 23 supplies 定位 and 百十位, which the position sentence quotes. Since each problem is written
// into the parsed settings before Refusal is read, the sentence follows the stored problem alone,
// and kNone gives an empty sentence.
TEST(ParsePlanSettings, RefusalsAreTheRunsSentences) {
  const struct {
    PlanSettingsProblem problem;
    const char* sentence;
  } sentences[] = {
      {kNone, ""},
      {kPeriods, "计划期数必须是不小于1的整数！"},
      {kCount, "计划号数不能超过1000！"},
      {kPosition, "计划位置“百十位”不是定位的位置，请重新选择计划位置！"},
  };
  for (const auto& want : sentences) {
    PlanSettings s = ParsePlanSettings(TextsOf(kCases[23]));  // 定位 with 百十位
    s.problem = want.problem;
    EXPECT_EQ(U(s.Refusal()), want.sentence);
  }
}

// A run refuses exactly what the reading refuses, with its sentence, and
// walks everything else.
TEST(ParsePlanSettings, TheRunRefusesWhatTheReadingRefuses) {
  // Ten draws ending at issue 1260 give a start list that every case walks over with the same
  // formula.
  const DrawList history = test::History(1260, {"20374", "51608", "48219", "66842", "92746", "03570", "11111",
                                                "20374", "51608", "48219"});
  const std::vector<std::string> items = test::StartItems(history);
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.note);
    PlanRunInput in;
    in.start = VerificationStart::Over(items);
    in.settings = ParsePlanSettings(TextsOf(c));
    in.formula = "A+1";
    const PlanRunResult run = RunPlan(history, in);
    // The run walks exactly when the reading did not refuse, so a position problem stops the run
    // too, even though it judges walks.
    EXPECT_EQ(run.walked, !in.settings.Refused());
    // The report is compared only for refused runs; it must equal the reading's own sentence.
    if (!run.walked) {
      EXPECT_EQ(U(run.report), U(in.settings.Refusal()));
    }
  }
}

// Typed settings compare equal to a reading whose start selection is 1 and whose target text is
// "0".
TEST(TypedPlanSettings, JudgesAsTheReadingDoes) {
  EXPECT_EQ(TypedPlanSettings(PlanType::kErma, G("前二"), 4, 6),
            ParsePlanSettings({1, "0", "4", "6", PlanType::kErma, G("前二")}));
  // The typed form gives the same problems for the same values: 0 periods, a count of 1001, and 前二
  // under 定位.
  EXPECT_EQ(TypedPlanSettings(PlanType::kDingwei, G("十位"), 0, 6).problem, kPeriods);
  EXPECT_EQ(TypedPlanSettings(PlanType::kDingwei, G("十位"), 3, 1001).problem, kCount);
  EXPECT_EQ(TypedPlanSettings(PlanType::kDingwei, G("前二"), 3, 5).problem, kPosition);
}

}  // namespace
}  // namespace lt
