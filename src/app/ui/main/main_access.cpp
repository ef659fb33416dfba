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

#include "app/ui/main/main_layout.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

void NameMainControls(const MainControls& c, QWidget* window) {
  const std::pair<QWidget*, QLabel*> captioned[] = {
      {c.formula_edit, c.formula_caption},       {c.signature_edit, c.signature_caption},
      {c.colour_picker, c.colour_caption},       {c.lines_edit, c.lines_caption},
      {c.right_edit, c.right_caption},           {c.wrong_edit, c.wrong_caption},
      {c.pending_edit, c.pending_caption},       {c.position_combo, c.position_caption},
      {c.verify_start_combo, c.verify_caption},  {c.accuracy_edit, c.accuracy_caption},
      {c.periods_edit, c.periods_caption},       {c.digits_edit, c.digits_caption},
  };
  for (const auto& [control, caption] : captioned) NameAfterCaption(control, caption);
  // Boxes without a caption of their own: the report, and the boxes named
  // after what they hold.
  NameControl(c.report_box, Utf8Text(u8"计划报告"));
  NameControl(c.remark_edit, Utf8Text(u8"备注"));
  NameControl(c.search_formula_edit, Utf8Text(u8"找公式"));
  // The lists: the grid after its group's title, the search results and the
  // lottery list (opened by 切换彩种) after what they hold.
  NameControl(c.grid, c.history_group->title());
  NameControl(c.result_list, Utf8Text(u8"搜索结果"));
  NameControl(c.lottery_list, Utf8Text(u8"彩种列表"));
  NameControl(c.holdout_check, c.holdout_check->text());
  SetTabOrderByPlace(window);
}

}  // namespace lt::ui
