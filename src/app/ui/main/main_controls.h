// The controls of the main window, in the slices the panels bind: each panel
// binding gets its slice and owns the behaviour of those controls. The
// comment gives each control's name (its object name).
#pragma once

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace lt::ui {

class ColourPicker;
class HistoryGrid;
class HistoryStatusLine;
class LinkLabel;
class StatsPanel;

// The draw feed: group 分组框2 "历史开奖记录", group 分组框1 "实时开奖" and the
// lottery list.
struct FeedControls {
  QGroupBox* history_group = nullptr;       // 分组框2
  QLabel* loading_label = nullptr;          // 显示正在读入标签
  HistoryStatusLine* status_line = nullptr; // 开奖记录状态标签 (hidden while it has nothing to say)
  HistoryGrid* grid = nullptr;              // 表格
  QFrame* grid_footer = nullptr;            // 外形框9
  LinkLabel* reload_link = nullptr;         // 重新载入记录超级链接框
  QLabel* record_count_label = nullptr;     // 记数标签
  QLabel* record_count_caption = nullptr;   // 标签17

  QGroupBox* live_group = nullptr;          // 分组框1
  QTimer* draw_timer = nullptr;             // 开奖时钟 (period 0 = stopped)
  LinkLabel* switch_link = nullptr;         // 切换彩种超级链接框
  QLabel* lottery_label = nullptr;          // 彩种标签
  QLabel* lottery_caption = nullptr;        // 标签19
  QFrame* draw_panel = nullptr;             // 外形框2
  QLabel* lottery_code_label = nullptr;     // 彩种代码标签 (hidden)
  QLabel* live_mark_label = nullptr;        // 计时标签
  QLabel* live_caption = nullptr;           // 标签2
  QLabel* issue_label = nullptr;            // 期号标签
  std::array<QFrame*, 5> digit_frames{};    // 外形框4, 外形框5, 外形框6, 外形框7, 外形框3
  std::array<QLabel*, 5> digit_labels{};    // 标1 .. 标5

  QListWidget* lottery_list = nullptr;      // 彩种列表框 (hidden; a LotteryList)
};

// The publish settings: group 分组框7 "发布设置".
struct PublishControls {
  QGroupBox* publish_group = nullptr;       // 分组框7
  QLabel* formula_caption = nullptr;        // 标签4
  QLineEdit* formula_edit = nullptr;        // 计划公式编辑框
  QLabel* signature_caption = nullptr;      // 标签9
  QLineEdit* signature_edit = nullptr;      // 发布前缀编辑框
  QPlainTextEdit* remark_edit = nullptr;    // 备注编辑框
  QLabel* colour_caption = nullptr;         // 标签7
  ColourPicker* colour_picker = nullptr;    // 颜色选择器1
  QLabel* lines_caption = nullptr;          // 标签8
  QLineEdit* lines_edit = nullptr;          // 显示计划条数编辑框
  QLabel* right_caption = nullptr;          // 标签6
  QLineEdit* right_edit = nullptr;          // 对编辑框
  QLabel* wrong_caption = nullptr;          // 标签10
  QLineEdit* wrong_edit = nullptr;          // 错编辑框
  QLabel* pending_caption = nullptr;        // 标签11
  QLineEdit* pending_edit = nullptr;        // 未编辑框
};

// The plan: the report (group 分组框3), the plan settings of page "选择方案"
// of 高级选择夹1, the 统计 page and the start button.
struct PlanControls {
  QGroupBox* report_group = nullptr;        // 分组框3
  QPlainTextEdit* report_box = nullptr;     // 编辑框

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

  StatsPanel* stats_panel = nullptr;        // 统计面板, on page "统计"

  QFrame* run_frame = nullptr;              // 外形框1
  QPushButton* run_button = nullptr;        // 开始计划
};

// The formula search, on page "选择方案".
struct SearchControls {
  QTreeWidget* result_list = nullptr;       // 搜索列表框
  QLineEdit* search_formula_edit = nullptr; // 找公式编辑框 (read-only)
  LinkLabel* search_link = nullptr;         // 搜索新公式超级链接框
  QCheckBox* holdout_check = nullptr;       // 检验窗口复选框 "检验窗口也须达到准确率" (off)
  QLabel* tried_label = nullptr;            // 已试公式标签: candidates the search has tried
};

// What belongs to the window itself.
struct FrameControls {
  QTabWidget* tabs = nullptr;               // 高级选择夹1
  QLabel* program_name_label = nullptr;     // 标签3, page "关于软件"
  QLabel* version_label = nullptr;          // 版本号标签, page "关于软件"
  QFrame* exit_frame = nullptr;             // 外形框8
  QPushButton* exit_button = nullptr;       // 结束按钮
};

// Every control of the main window, each reachable by its own name.
struct MainControls : FeedControls, PublishControls, PlanControls, SearchControls, FrameControls {};

}  // namespace lt::ui
