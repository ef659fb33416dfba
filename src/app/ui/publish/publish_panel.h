// The report and its publish settings: the group 分组框3 with the report box
// the plan run writes, and in it the group 发布设置 with the formula in use,
// the signature, the remark, the report's text colour, the number of plan
// lines shown and the three outcome markers. The panel builds, places and
// names them; the report box takes the room the window gives beyond its
// initial size. It keeps what is typed to what the settings record can
// hold, and gives its texts to the plan run and to the record.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "app/core/settings_records.h"
#include "plan/plan_report.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace lt::ui {

class ColourPicker;
class RecordInputGuard;
class WindowServices;

class PublishPanel : public QWidget {
  Q_OBJECT

 public:
  // The colour picker asks `services` for its dialog. Its room is
  // 448 x 448 pixels at (264, 96) of the window.
  PublishPanel(WindowServices* services, QWidget* parent);

  // The report box 编辑框, which the plan run fills; the colour picker
  // colours it.
  QPlainTextEdit* ReportBox() const { return c_.report_box; }

  std::string Formula() const;
  // Puts `formula` in 计划公式编辑框, as the user would.
  void SetFormula(const std::string& formula);
  // The texts of the report's lines and markers.
  PublishTexts Texts() const;

  // The configuration record: `lottery` (the lottery shown) and this panel's
  // texts and colour.
  ConfigRecord Record(const std::string& lottery) const;
  // Restores the panel from a configuration record (its lottery is the
  // feed's).
  void Restore(const ConfigRecord& record);

  void OnColourChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The controls, each with its name (its object name).
  struct Controls {
    QGroupBox* report_group = nullptr;        // 分组框3
    QPlainTextEdit* report_box = nullptr;     // 编辑框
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

  void Build(WindowServices* services);
  void Name();
  // The report box takes the size beyond the initial one; the publish
  // settings keep theirs, under it.
  void Relayout();

  Controls c_;
  RecordInputGuard* inputs_ = nullptr;  // the boxes of the configuration record
};

}  // namespace lt::ui
