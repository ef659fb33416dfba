// The publish settings panel (发布设置): the formula in use, the signature,
// the remark, the report's text colour, the number of plan lines shown and
// the three outcome markers. It keeps what is typed to what the settings
// record can hold, and gives its texts to the plan run and to the record.
#pragma once

#include <QObject>

#include <string>
#include <vector>

#include "app/core/settings_records.h"
#include "app/ui/main/main_controls.h"
#include "plan/plan_report.h"

class QPlainTextEdit;

namespace lt::ui {

class RecordInputGuard;

class PublishPanel : public QObject {
  Q_OBJECT

 public:
  // The colour picker colours `report_box`. A child of `parent`.
  PublishPanel(const PublishControls& controls, QPlainTextEdit* report_box, QObject* parent);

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

 private:
  PublishControls c_;
  QPlainTextEdit* report_box_;
  RecordInputGuard* inputs_ = nullptr;  // the boxes of the configuration record
};

}  // namespace lt::ui
