#include "app/ui/plan/plan_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>
#include <utility>

#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "app/ui/publish/record_input_guard.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/accessible_names.h"
#include "app/ui/widgets/accessible_rows.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "base/conversions.h"
#include "plan/plan_stats.h"
#include "plan/plan_stats_basis.h"

namespace lt::ui {

namespace {

// The same draws (issues and codes) in the same order: what a run reads.
bool SameDraws(const DrawList& a, const DrawList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].issue != b[i].issue || a[i].code != b[i].code) return false;
  }
  return true;
}

}  // namespace

PlanType CheckedPlanType(const PlanBoxes& c) {
  for (std::size_t i = 0; i < c.plan_type_buttons.size(); ++i) {
    if (Checked(c.plan_type_buttons[i])) return static_cast<PlanType>(i);
  }
  return PlanType::kDingwei;
}

PlanPanel::PlanPanel(SettingsStore& settings, HistorySource* history, Outputs outputs, Links links,
                     QWidget* parent)
    : QWidget(parent), out_(outputs), settings_(settings), history_(history), links_(std::move(links)) {
  setObjectName(QStringLiteral("PlanPanel"));
  Build();
  Name();
  resize(248, 96);
  // Screen readers count the positions again once items went.
  AnnounceRowRemovals(c_.position_combo->view());
  history_listener_ = history_->Listen([this](const HistorySnapshot&, HistoryChange) { OnHistoryChanged(); });
  // The formula list of a plan-type record gives way to its head (whole
  // formulas are left out at the end), so only the head must fit.
  inputs_ = new RecordInputGuard(kSettingsFieldWidth, kPlanTypeHeadFixedBytes, this);
  for (QLineEdit* box : {c_.accuracy_edit, c_.periods_edit, c_.digits_edit}) inputs_->Watch(box);

  connect(out_.run_button, &QPushButton::clicked, this, &PlanPanel::RunPlan);
  for (std::size_t i = 0; i < c_.plan_type_buttons.size(); ++i) {
    const auto type = static_cast<PlanType>(i);
    connect(c_.plan_type_buttons[i], &QRadioButton::clicked, this, [this, type] { OnPlanTypeClicked(type); });
  }

  // Every change of a box the settings are read from, by the user or by the
  // program, is read at once.
  connect(c_.verify_start_combo, &QComboBox::currentIndexChanged, this, &PlanPanel::ReadSettings);
  for (QLineEdit* box : {c_.periods_edit, c_.digits_edit, c_.accuracy_edit}) {
    connect(box, &QLineEdit::textChanged, this, &PlanPanel::ReadSettings);
  }
  for (QRadioButton* button : c_.plan_type_buttons) {
    connect(button, &QRadioButton::toggled, this, &PlanPanel::ReadSettings);
  }
  connect(c_.position_combo, &QComboBox::currentTextChanged, this, &PlanPanel::ReadSettings);
  ReadSettings();
}

// The places are relative to the panel, which stands at (8, 24) of the tab
// control.
void PlanPanel::Build() {
  static const char8_t* const kNames[5] = {u8"定位单选框", u8"二码单选框", u8"三码单选框",
                                           u8"四码单选框", u8"五码单选框"};
  for (int i = 0; i < 5; ++i) {
    const QString caption = FromGbk(PlanTypeCaption(static_cast<PlanType>(i)));
    c_.plan_type_buttons[i] = Place(new QRadioButton(caption, this), kNames[i], {50 * i, 0, 48, 24});
  }
  c_.plan_type_buttons[0]->setChecked(true);

  c_.position_caption = MakeLabel(this, u8"标签93", u8"计划类型：", {0, 27, 56, 24});
  c_.position_combo = Place(new QComboBox(this), u8"计划位置组合框1", {56, 24, 192, 20});
  for (const std::string& item : PlanTypePositions(PlanType::kDingwei)) c_.position_combo->addItem(FromGbk(item));
  c_.verify_caption = MakeLabel(this, u8"标签15", u8"验证开始：", {0, 48, 56, 24});
  c_.verify_start_combo = Place(new QComboBox(this), u8"找验证开始组合框", {56, 48, 104, 20});
  c_.verify_start_combo->setEditable(true);
  c_.verify_start_combo->setInsertPolicy(QComboBox::NoInsert);
  c_.verify_start_combo->setEditText(QStringLiteral("201804071234"));
  c_.accuracy_caption = MakeLabel(this, u8"标签1", u8"准确率：", {164, 48, 40, 24});
  c_.accuracy_edit = MakeEdit(this, u8"准确率编辑框", u8"90", {216, 48, 32, 20});
  c_.periods_caption = MakeLabel(this, u8"标签13", u8"计划期数：", {0, 72, 56, 24});
  c_.periods_edit = MakeEdit(this, u8"方案期数编辑框", u8"3", {60, 72, 56, 20});
  c_.digits_caption = MakeLabel(this, u8"标签14", u8"计划号数：", {132, 72, 56, 24});
  c_.digits_edit = MakeEdit(this, u8"方案胆数编辑框", u8"5", {192, 72, 56, 20});
}

void PlanPanel::Name() {
  const std::pair<QWidget*, QLabel*> captioned[] = {
      {c_.position_combo, c_.position_caption}, {c_.verify_start_combo, c_.verify_caption},
      {c_.accuracy_edit, c_.accuracy_caption},  {c_.periods_edit, c_.periods_caption},
      {c_.digits_edit, c_.digits_caption},
  };
  for (const auto& [control, caption] : captioned) NameAfterCaption(control, caption);
}

PlanPanel::~PlanPanel() {
  history_->StopListening(history_listener_);
  // The boxes are deleted after this object's members: on their way they
  // announce nothing to it.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void PlanPanel::ReadSettings() {
  PlanSettingsTexts texts;
  texts.start_selection = Selection(c_.verify_start_combo);
  texts.target = Text(c_.accuracy_edit);
  texts.periods = Text(c_.periods_edit);
  texts.count = Text(c_.digits_edit);
  texts.type = CheckedType();
  texts.position = EditText(c_.position_combo);
  PlanSettings now = ParsePlanSettings(texts);
  if (now == settings_now_) return;
  settings_now_ = std::move(now);
  emit settingsChanged();
}

bool PlanPanel::StartListEmpty() const { return ItemCount(c_.verify_start_combo) == 0; }

void PlanPanel::OnPlanTypeClicked(PlanType type) {
  // Run from code it acts as a click: the type's button becomes the checked one.
  SetChecked(c_.plan_type_buttons[static_cast<std::size_t>(type)], true);
  ClearItems(c_.position_combo);
  for (const std::string& position : PlanTypePositions(type)) AddItem(c_.position_combo, position);
  SetSelection(c_.position_combo, 0);
  RestorePlanTypeRecord();
}

void PlanPanel::RestorePlanTypeRecord() {
  // A record of three parts or fewer keeps everything as it is, the position
  // list at its first item.
  const std::optional<PlanTypeRecord> record =
      ParsePlanTypeRecord(settings_.ReadField(PlanTypeSettingsField(CheckedType())));
  if (!record) return;
  const RecordInputGuard::Quiet restoring(inputs_);
  SetSelection(c_.position_combo, PlanTypePositionIndex(CheckedType(), record->position));
  SetText(c_.accuracy_edit, record->target);
  SetText(c_.periods_edit, record->periods);
  SetText(c_.digits_edit, record->count);
  links_.show_formulas(record->formulas, EditText(c_.position_combo));
}

void PlanPanel::RunPlan() {
  // The run is synchronous and processes no events, so a second request can
  // only come from a handler the run itself triggers; it then runs next.
  if (!gate_.TryBegin()) return;
  do {
    RunPlanOnce();
  } while (gate_.FinishRun());
}

void PlanPanel::RunPlanOnce() {
  const PlanRunInput input = ReadPlanRunInput();
  // The feed's current snapshot: it stays as it is while the run reads it,
  // whatever the feed does meanwhile.
  const HistorySnapshot history = history_->Current();
  const PlanRunResult result = lt::RunPlan(*history, input);
  window_start_label_ = result.window_start_label;
  window_end_label_ = result.window_end_label;
  last_counts_ = result.walked ? std::optional<PlanCounts>(PlanCounts{result.right, result.wrong}) : std::nullopt;
  SetText(out_.report_box, result.report);
  if (const std::optional<PlanStats> stats = StatsOfRun(*history, input, result)) {
    out_.stats_panel->ShowRun(*stats, result.outcomes, BasisTexts(*history, input, result));
    run_history_ = history;
  } else {
    out_.stats_panel->ShowNone();
    run_history_.reset();
  }
  SetFiguresStale(false);
}

std::optional<PlanCounts> PlanPanel::Backtest(const std::string& formula) const {
  PlanRunInput input = ReadPlanRunInput();
  input.formula = formula;
  const HistorySnapshot history = history_->Current();
  const PlanRunResult result = lt::RunPlan(*history, input);
  if (!result.walked) return std::nullopt;
  return PlanCounts{result.right, result.wrong};
}

void PlanPanel::OnHistoryChanged() {
  if (!run_history_) return;
  const HistorySnapshot now = history_->Current();
  SetFiguresStale(now != run_history_ && !(now && SameDraws(*now, *run_history_)));
}

void PlanPanel::SetFiguresStale(bool stale) {
  out_.stats_panel->ShowStale(stale);
  if (stale == figures_stale_) return;
  figures_stale_ = stale;
  emit figuresStaleChanged(stale);
}

PlanRunInput PlanPanel::ReadPlanRunInput() const {
  PlanRunInput input;
  const QComboBox* start_list = c_.verify_start_combo;
  input.start.item_count = static_cast<std::size_t>(ItemCount(start_list));
  input.start.item = [start_list](std::size_t k) { return ItemText(start_list, static_cast<int>(k)); };
  input.settings = settings_now_;
  input.window_start_label = window_start_label_;
  input.window_end_label = window_end_label_;
  links_.complete_input(input);
  return input;
}

std::string PlanPanel::PlanTypeRecordText(const std::vector<std::string>& formulas) const {
  return FormatPlanTypeRecord(
      PlanTypeRecord{EditText(c_.position_combo), Text(c_.accuracy_edit), Text(c_.periods_edit), Text(c_.digits_edit),
                     formulas},
      kSettingsFieldWidth);
}

}  // namespace lt::ui
