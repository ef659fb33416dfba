// The main window's controls as the tests reach them: each found by its name
// (its object name), as a user or a screen reader finds it, whichever panel
// builds it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <array>

#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "ui_test_support.h"

namespace lt::ui::test {

// Pointers to the main window's controls, filled in by ControlsOf. The struct owns none of them:
// each starts as nullptr, and the widgets are children of the window, so the pointers are usable
// only while the window lives.
struct WindowControls {
  // The draw feed.
  QGroupBox* history_group = nullptr;
  QLabel* loading_label = nullptr;
  HistoryStatusLine* status_line = nullptr;
  HistoryGrid* grid = nullptr;
  QFrame* grid_footer = nullptr;
  LinkLabel* reload_link = nullptr;
  QLabel* record_count_label = nullptr;
  QGroupBox* live_group = nullptr;
  // The only member looked up with findChild instead of Find, so it stays nullptr when no QTimer
  // carries that name.
  QTimer* draw_timer = nullptr;
  LinkLabel* switch_link = nullptr;
  QLabel* lottery_label = nullptr;
  QLabel* lottery_code_label = nullptr;
  QLabel* live_mark_label = nullptr;
  QLabel* issue_label = nullptr;
  // Index i holds the label whose name is 标 followed by i + 1, so index 0 is 标1 and index 4 is 标5.
  std::array<QLabel*, 5> digit_labels{};
  QListWidget* lottery_list = nullptr;
  // The report and the publish settings.
  QPlainTextEdit* report_box = nullptr;
  QLineEdit* formula_edit = nullptr;
  QLineEdit* signature_edit = nullptr;
  QPlainTextEdit* remark_edit = nullptr;
  ColourPicker* colour_picker = nullptr;
  QLineEdit* lines_edit = nullptr;
  QLineEdit* right_edit = nullptr;
  QLineEdit* wrong_edit = nullptr;
  QLineEdit* pending_edit = nullptr;
  // The plan settings and the 统计 page.
  std::array<QRadioButton*, 5> plan_type_buttons{};
  QComboBox* position_combo = nullptr;
  QComboBox* verify_start_combo = nullptr;
  QLineEdit* accuracy_edit = nullptr;
  QLineEdit* periods_edit = nullptr;
  QLineEdit* digits_edit = nullptr;
  StatsPanel* stats_panel = nullptr;
  // The search.
  QTreeWidget* result_list = nullptr;
  QLineEdit* search_formula_edit = nullptr;
  LinkLabel* search_link = nullptr;
  QCheckBox* holdout_check = nullptr;
  QLabel* tried_label = nullptr;
  // The window's own.
  QTabWidget* tabs = nullptr;
  QLabel* version_label = nullptr;
  QPushButton* run_button = nullptr;
  QPushButton* exit_button = nullptr;
};

// The controls of `window` by their names.
inline WindowControls ControlsOf(const QObject* window) {
  // Every pointer starts null, so a control that no lookup finds is left null rather than
  // dangling.
  WindowControls c;
  c.history_group = Find<QGroupBox>(window, u8"分组框2");
  c.loading_label = Find<QLabel>(window, u8"显示正在读入标签");
  c.status_line = Find<HistoryStatusLine>(window, u8"开奖记录状态标签");
  c.grid = Find<HistoryGrid>(window, u8"表格");
  c.grid_footer = Find<QFrame>(window, u8"外形框9");
  c.reload_link = Find<LinkLabel>(window, u8"重新载入记录超级链接框");
  c.record_count_label = Find<QLabel>(window, u8"记数标签");
  c.live_group = Find<QGroupBox>(window, u8"分组框1");
  // findChild searches all descendants by object name and returns nullptr when nothing matches; U
  // turns the name into the QString that findChild takes.
  c.draw_timer = window->findChild<QTimer*>(U(u8"开奖时钟"));
  c.switch_link = Find<LinkLabel>(window, u8"切换彩种超级链接框");
  c.lottery_label = Find<QLabel>(window, u8"彩种标签");
  c.lottery_code_label = Find<QLabel>(window, u8"彩种代码标签");
  c.live_mark_label = Find<QLabel>(window, u8"计时标签");
  c.issue_label = Find<QLabel>(window, u8"期号标签");
  // The names sit in an array so that the loop pairs digits[i] with digit_labels[i]; the order of
  // the array fixes the order of the labels.
  const char8_t* const digits[5] = {u8"标1", u8"标2", u8"标3", u8"标4", u8"标5"};
  for (std::size_t i = 0; i < 5; ++i) c.digit_labels[i] = Find<QLabel>(window, digits[i]);
  c.lottery_list = Find<QListWidget>(window, u8"彩种列表框");

  c.report_box = Find<QPlainTextEdit>(window, u8"编辑框");
  c.formula_edit = Find<QLineEdit>(window, u8"计划公式编辑框");
  c.signature_edit = Find<QLineEdit>(window, u8"发布前缀编辑框");
  c.remark_edit = Find<QPlainTextEdit>(window, u8"备注编辑框");
  c.colour_picker = Find<ColourPicker>(window, u8"颜色选择器1");
  c.lines_edit = Find<QLineEdit>(window, u8"显示计划条数编辑框");
  c.right_edit = Find<QLineEdit>(window, u8"对编辑框");
  c.wrong_edit = Find<QLineEdit>(window, u8"错编辑框");
  c.pending_edit = Find<QLineEdit>(window, u8"未编辑框");

  // Same pairing as the digit labels: types[i] fills plan_type_buttons[i], so reordering the names
  // reorders the buttons.
  const char8_t* const types[5] = {u8"定位单选框", u8"二码单选框", u8"三码单选框", u8"四码单选框", u8"五码单选框"};
  for (std::size_t i = 0; i < 5; ++i) c.plan_type_buttons[i] = Find<QRadioButton>(window, types[i]);
  c.position_combo = Find<QComboBox>(window, u8"计划位置组合框1");
  c.verify_start_combo = Find<QComboBox>(window, u8"找验证开始组合框");
  c.accuracy_edit = Find<QLineEdit>(window, u8"准确率编辑框");
  c.periods_edit = Find<QLineEdit>(window, u8"方案期数编辑框");
  c.digits_edit = Find<QLineEdit>(window, u8"方案胆数编辑框");
  c.stats_panel = Find<StatsPanel>(window, u8"统计面板");

  c.result_list = Find<QTreeWidget>(window, u8"搜索列表框");
  c.search_formula_edit = Find<QLineEdit>(window, u8"找公式编辑框");
  c.search_link = Find<LinkLabel>(window, u8"搜索新公式超级链接框");
  c.holdout_check = Find<QCheckBox>(window, u8"检验窗口复选框");
  c.tried_label = Find<QLabel>(window, u8"已试公式标签");

  c.tabs = Find<QTabWidget>(window, u8"高级选择夹1");
  c.version_label = Find<QLabel>(window, u8"版本号标签");
  c.run_button = Find<QPushButton>(window, u8"开始计划");
  c.exit_button = Find<QPushButton>(window, u8"结束按钮");
  // Returned by value; copying the struct copies only the pointers, never the controls.
  return c;
}

}  // namespace lt::ui::test
