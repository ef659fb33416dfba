// The main window's controls as screen readers and UI automation tools see
// them: names after their captions and the tab order of their places.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "app/ui/accessible_names.h"
#include "app/ui/colour_picker.h"
#include "app/ui/history_grid.h"
#include "app/ui/main_window.h"
#include "app/ui/qt_text.h"

namespace lt::ui {

void MainWindow::NameControls() {
  const std::pair<QWidget*, QLabel*> captioned[] = {
      {c_.formula_edit, c_.formula_caption},       {c_.signature_edit, c_.signature_caption},
      {c_.colour_picker, c_.colour_caption},       {c_.lines_edit, c_.lines_caption},
      {c_.right_edit, c_.right_caption},           {c_.wrong_edit, c_.wrong_caption},
      {c_.pending_edit, c_.pending_caption},       {c_.position_combo, c_.position_caption},
      {c_.verify_start_combo, c_.verify_caption},  {c_.accuracy_edit, c_.accuracy_caption},
      {c_.periods_edit, c_.periods_caption},       {c_.digits_edit, c_.digits_caption},
  };
  for (const auto& [control, caption] : captioned) NameAfterCaption(control, caption);
  // Boxes without a caption of their own: the report, and the boxes named
  // after what they hold.
  NameControl(c_.report_box, Utf8Text(u8"计划报告"));
  NameControl(c_.remark_edit, Utf8Text(u8"备注"));
  NameControl(c_.search_formula_edit, Utf8Text(u8"找公式"));
  // The lists: the grid after its group's title, the search results and the
  // lottery list (opened by 切换彩种) after what they hold.
  NameControl(c_.grid, c_.history_group->title());
  NameControl(c_.result_list, Utf8Text(u8"搜索结果"));
  NameControl(c_.lottery_list, Utf8Text(u8"彩种列表"));
  NameControl(c_.holdout_check, c_.holdout_check->text());
  SetTabOrderByPlace(this);
}

}  // namespace lt::ui
