// The plan panel: the plan types and their positions and the plan settings
// (verification start, target accuracy, periods, count), at the top of page
// 选择方案, which it builds, places and names. The start button (the
// window's), the report box (the publish panel's) and the 统计 page it is
// given. The panel It restores and records a plan
// type's settings record, and runs the plan: it reads its controls into
// plain inputs, the plan engine computes, the results go back into the
// controls.
#pragma once

#include <QWidget>

#include <array>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "feed/history_source.h"
#include "plan/plan_run.h"
#include "plan/plan_settings.h"
#include "plan/plan_stats.h"
#include "plan/plan_type.h"

namespace lt {
class SettingsStore;
}

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace lt::ui {

class RecordInputGuard;
class StatsPanel;

// The boxes of the plan settings, each with its name (its object name).
struct PlanBoxes {
  std::array<QRadioButton*, 5> plan_type_buttons{};  // 定位单选框 .. 五码单选框, in PlanType order
  QLabel* position_caption = nullptr;       // 标签93
  QComboBox* position_combo = nullptr;      // 计划位置组合框1
  QLabel* verify_caption = nullptr;         // 标签15
  QComboBox* verify_start_combo = nullptr;  // 找验证开始组合框 (editable; its items come from the feed)
  QLabel* accuracy_caption = nullptr;       // 标签1
  QLineEdit* accuracy_edit = nullptr;       // 准确率编辑框
  QLabel* periods_caption = nullptr;        // 标签13
  QLineEdit* periods_edit = nullptr;        // 方案期数编辑框
  QLabel* digits_caption = nullptr;         // 标签14
  QLineEdit* digits_edit = nullptr;         // 方案胆数编辑框
};

// The plan type whose button is checked.
PlanType CheckedPlanType(const PlanBoxes& c);

class PlanPanel : public QWidget {
  Q_OBJECT

 public:
  struct Links {
    // Fills in what other panels hold: the formula and the publish texts,
    // the lottery and the issue label's caption.
    std::function<void(PlanRunInput&)> complete_input;
    // Shows the formulas of a restored plan-type record in the search list,
    // each with `position`.
    std::function<void(const std::vector<std::string>& formulas, const std::string& position)> show_formulas;
  };

  // What the run writes to and is started by: the report box, the 统计 page
  // and the start button.
  struct Outputs {
    QPlainTextEdit* report_box = nullptr;
    StatsPanel* stats_panel = nullptr;
    QPushButton* run_button = nullptr;
  };

  // Runs the plan over the history `history` holds (it must outlive the
  // panel); reads plan-type records from `settings`. Its room is 248 x 96
  // pixels at (8, 24) of page 选择方案.
  PlanPanel(SettingsStore& settings, HistorySource* history, Outputs outputs, Links links, QWidget* parent);
  ~PlanPanel() override;

  // The settings boxes, for the panels that read them.
  const PlanBoxes& Boxes() const { return c_; }

  PlanType CheckedType() const { return CheckedPlanType(c_); }
  // The plan settings the boxes hold, read once whenever one of them
  // changes (settingsChanged); what the plan run, the search and the
  // figures read.
  const PlanSettings& Settings() const { return settings_now_; }
  // Whether the verification start list is empty (nothing loaded yet).
  bool StartListEmpty() const;
  // The labels of the plan window the last run reported.
  const std::string& WindowStartLabel() const { return window_start_label_; }
  const std::string& WindowEndLabel() const { return window_end_label_; }

  // Makes `type` the checked one, as a click on its button does, and
  // restores its record.
  void OnPlanTypeClicked(PlanType type);
  // Runs the plan; a request made while a run is in progress runs after it.
  void RunPlan();
  // The record of the plan type shown, with as many whole `formulas` as fit.
  std::string PlanTypeRecordText(const std::vector<std::string>& formulas) const;

  // Whether the current history differs from the one the report and
  // the 统计 page were computed from (the draws, not the times); false
  // before any run and after a refused one.
  bool FiguresStale() const { return figures_stale_; }
  // The right and wrong plans of the last run; none before a run that
  // walked.
  std::optional<PlanCounts> LastRunCounts() const { return last_counts_; }
  // The right and wrong plans a run with `formula` in place of the one in
  // use would have over the current history (nothing is shown); none when such a
  // run would be refused.
  std::optional<PlanCounts> Backtest(const std::string& formula) const;

 public slots:
  // Called for every new history announced (a load, a switch, an import, a
  // new draw): the 统计 page says at once when its figures and the report
  // belong to the previous draws, until the next run.
  void OnHistoryChanged();

 signals:
  // The figures became stale or current again (FiguresStale).
  void figuresStaleChanged(bool stale);
  // Settings() holds a new value.
  void settingsChanged();

 private:
  void Build();
  void Name();
  // Fills the position, the settings boxes and (through the link) the
  // formula list from the checked type's record.
  void RestorePlanTypeRecord();
  // Reads the boxes into Settings(), announcing a changed value.
  void ReadSettings();
  void RunPlanOnce();
  void SetFiguresStale(bool stale);
  PlanRunInput ReadPlanRunInput() const;

  PlanBoxes c_;
  Outputs out_;
  SettingsStore& settings_;
  PlanSettings settings_now_;
  HistorySource* history_;
  int history_listener_ = 0;
  Links links_;
  std::string window_start_label_;
  std::string window_end_label_;
  RecordInputGuard* inputs_ = nullptr;  // the boxes of the plan-type record
  PlanRunGate gate_;
  // The history of the latest run that walked; none before it or after a
  // refused run.
  HistorySnapshot run_history_;
  bool figures_stale_ = false;
  std::optional<PlanCounts> last_counts_;
};

}  // namespace lt::ui
