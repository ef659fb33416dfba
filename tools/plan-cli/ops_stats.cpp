// The statistics of a plan run in words, as plan-cli prints them after a
// report and beside each formula a search finds.
#include <string>
#include <vector>

#include "base/gbk.h"
#include "ops.h"
#include "plan/plan_stats_text.h"

namespace lt {

// Converts the eight texts of StatsTexts to UTF-8 in a fixed order (finished, accuracy, chance,
// p-value, longest right run, longest wrong run, current run, holdout). The search command appends
// them, tab-separated, to each formula row.
std::vector<std::string> StatsLines(const PlanStats& stats) {
  const PlanStatsTexts texts = StatsTexts(stats);
  std::vector<std::string> lines;
  for (const std::string* text : {&texts.finished, &texts.accuracy, &texts.chance, &texts.p_value,
                                  &texts.longest_right, &texts.longest_wrong, &texts.current, &texts.holdout}) {
    lines.push_back(Utf8FromGbk(*text));
  }
  return lines;
}

// Builds the JSON keys of a stats answer. The holdout keys start as null and stay null unless the
// stats carry a holdout window.
nlohmann::json StatsAnswer(const PlanStats& stats) {
  nlohmann::json answer{{"right", stats.right},
                        {"wrong", stats.wrong},
                        {"chance", stats.chance},
                        {"p_value", stats.p_value},
                        {"longest_right_run", stats.runs.longest_right},
                        {"longest_wrong_run", stats.runs.longest_wrong},
                        {"current_run", stats.runs.current},
                        {"holdout_right", nullptr},
                        {"holdout_wrong", nullptr}};
  // With a holdout, its right and wrong counts replace the two nulls.
  if (stats.holdout) {
    answer["holdout_right"] = stats.holdout->right;
    answer["holdout_wrong"] = stats.holdout->wrong;
  }
  return answer;
}

}  // namespace lt
