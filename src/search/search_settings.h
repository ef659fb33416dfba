// The settings a formula search reads, and where its verification starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plan/plan_type.h"

namespace lt {

// The search's inputs as the window's controls hold them. The window keeps
// one of these current on every edit (SearchEngine::PublishSettings).
struct SearchInputs {
  // Selection index of the verification start list 找验证开始组合框: 0, 1, 2
  // for "最近20期", "最近40期", "最近60期", k >= 3 for the issue item k; -1
  // when nothing is selected.
  int start_selection = 1;
  std::string periods = "3";  // 方案期数编辑框
  std::string count = "5";    // 方案胆数编辑框
  std::string target = "90";  // 准确率编辑框, percent
  PlanType plan_type = PlanType::kDingwei;
  std::string position;  // edit text of 计划位置组合框1 (GBK)
  // 检验窗口也须达到准确率: a candidate is accepted only when its holdout
  // window reaches the target as well (none reaches it without one).
  bool holdout_required = false;
};

// Why settings cannot judge a candidate: the same two refusals the plan run
// gives for them.
enum class SettingsProblem : std::uint8_t {
  kNone,
  kPeriods,  // periods not a whole number of at least 1
  kCount,    // more plan digits than a plan run accepts
};

// Inputs with their texts read as numbers (TextToNumber; the count cut with
// TruncateToInteger) and the position's digit selection. Immutable once made.
struct SearchSettings {
  SearchInputs inputs;
  double periods = 0;
  // The periods as the plan run takes them: the whole number `periods` is
  // (within kCompareTolerance); 0 when there is none (problem kPeriods).
  std::int64_t whole_periods = 0;
  int count = 0;
  double target = 0;
  PositionSpec positions;
  SettingsProblem problem = SettingsProblem::kNone;

  bool Usable() const { return problem == SettingsProblem::kNone; }
};

SearchSettings MakeSearchSettings(SearchInputs inputs);

// The plan run's sentence for a settings problem (GBK), empty for kNone.
std::string SettingsProblemText(SettingsProblem problem);

// The first tested history row for a selection of the verification start
// (VerificationStartRow in plan/verification_start.h).
int SearchStartRow(int start_selection);

}  // namespace lt
