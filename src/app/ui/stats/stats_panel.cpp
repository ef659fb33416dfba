/*
 * Lays out the 统计 page by hand: a stale note that only sometimes shows, eight figure labels, five
 * basis labels and the chart. ShowRun and ShowNone fill the labels from the plan-stats text
 * helpers, converting them from GBK, and hand the outcomes to the chart. Relayout places
 * everything and runs on resize, on new basis texts and when the note toggles. The basis labels
 * keep their full text in basis_texts_ and get a copy shortened to the present width at each
 * Relayout.
 */
#include "app/ui/stats/stats_panel.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <utility>

#include "app/ui/stats/stats_chart.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/ui_build.h"
#include "plan/plan_stats.h"
#include "plan/plan_stats_basis.h"
#include "plan/plan_stats_text.h"

namespace lt::ui {
namespace {

// Each figure label is 18 px high, so 20-pixel rows leave 2 px between them.
constexpr int kRow = 20;        // a figure's line
constexpr int kBasisRow = 16;   // a line naming the data
constexpr int kNoteHeight = 36; // the stale note: two lines

// QLabel paints its text in the palette's WindowText role.
void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

StatsPanel::StatsPanel(QWidget* parent) : QWidget(parent) {
  stale_note_ = MakeLabel(this, u8"统计过期提示标签", u8"", {0, 0, 248, kNoteHeight});
  stale_note_->setText(StaleNote());
  stale_note_->setAccessibleName(StaleNote());
  stale_note_->setWordWrap(true);
  stale_note_->setMargin(2);
  // Without automatic fill the note's Window colour would not be painted behind its text.
  stale_note_->setAutoFillBackground(true);
  QPalette note = stale_note_->palette();
  note.setColor(QPalette::Window, QColor(0xff, 0xf2, 0xb8));
  note.setColor(QPalette::WindowText, QColor(0xa8, 0x10, 0x10));
  stale_note_->setPalette(note);
  stale_note_->hide();

  finished_ = MakeLabel(this, u8"统计计划数标签", u8"", {});
  accuracy_label_ = MakeLabel(this, u8"统计准确率标签", u8"", {});
  chance_ = MakeLabel(this, u8"统计随机基准标签", u8"", {});
  p_value_ = MakeLabel(this, u8"统计概率标签", u8"", {});
  longest_right_ = MakeLabel(this, u8"统计最长连对标签", u8"", {});
  longest_wrong_ = MakeLabel(this, u8"统计最长连错标签", u8"", {});
  current_ = MakeLabel(this, u8"统计当前标签", u8"", {});
  holdout_ = MakeLabel(this, u8"统计检验窗口标签", u8"", {});

  // The order must match the texts ShowBasis reads: lottery, formula, settings, tested issues,
  // holdout issues.
  const char8_t* const basis_names[] = {u8"统计彩种标签", u8"统计公式标签", u8"统计方案标签", u8"统计验证期号标签",
                                        u8"统计检验期号标签"};
  for (std::size_t i = 0; i < basis_.size(); ++i) {
    basis_[i] = MakeLabel(this, basis_names[i], u8"", {});
    SetTextColour(basis_[i], QColor(0x40, 0x40, 0x58));
  }

  chart_ = Place(new StatsChart(this), u8"统计图表", {});
  chart_->setAccessibleName(Utf8Text(u8"准确率与随机基准"));
  // Fills every label with the "no run" texts before the first layout; stale_ is still false, so
  // the note stays hidden.
  ShowNone();
  resize(248, 424);
  Relayout();
}

QString StatsPanel::StaleNote() {
  return Utf8Text(u8"开奖记录已变：报告和统计仍属于之前的记录，重新开始计划后更新。");
}

void StatsPanel::ShowTexts(const PlanStatsTexts& texts) {
  const std::pair<QLabel*, const std::string*> labels[] = {
      {finished_, &texts.finished},           {accuracy_label_, &texts.accuracy},
      {chance_, &texts.chance},               {p_value_, &texts.p_value},
      {longest_right_, &texts.longest_right}, {longest_wrong_, &texts.longest_wrong},
      {current_, &texts.current},             {holdout_, &texts.holdout}};
  for (const auto& [label, text] : labels) {
    label->setText(FromGbk(*text));
    // The accessible name repeats the text, so a screen reader reads the figure itself.
    label->setAccessibleName(label->text());
  }
}

void StatsPanel::ShowBasis(const StatsBasisTexts& basis) {
  const std::string* texts[] = {&basis.lottery, &basis.formula, &basis.settings, &basis.tested, &basis.holdout};
  for (std::size_t i = 0; i < basis_.size(); ++i) {
    // The label's own text is set in Relayout, which shortens it to the width, so a new basis must
    // be laid out again.
    basis_texts_[i] = FromGbk(*texts[i]);
    basis_[i]->setAccessibleName(basis_texts_[i]);
  }
  Relayout();
}

void StatsPanel::ShowRun(const PlanStats& stats, const std::vector<bool>& outcomes, const StatsBasisTexts& basis) {
  ShowTexts(StatsTexts(stats));
  ShowBasis(basis);
  chart_->SetRun(outcomes, stats.chance);
  ShowStale(false);
}

void StatsPanel::ShowNone() {
  ShowTexts(NoStatsTexts());
  ShowBasis(NoBasisTexts());
  chart_->Clear();
  ShowStale(false);
}

void StatsPanel::ShowStale(bool stale) {
  // Skips the relayout when nothing changes, so the frequent ShowStale(false) from ShowRun and
  // ShowNone costs nothing.
  if (stale == stale_) return;
  stale_ = stale;
  stale_note_->setVisible(stale);
  Relayout();
}

void StatsPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void StatsPanel::Relayout() {
  const int w = width();
  int y = 0;
  if (stale_) {
    stale_note_->setGeometry(0, 0, w, kNoteHeight);
    y = kNoteHeight + 2;
  }
  // The figures: whole lines, the two halves of the accuracy line and the
  // three thirds of the runs line.
  const int half = w / 2;
  // At a width of 248: the halves are 0–120 and 124–248, and the thirds are 0–81, 83–164 and
  // 166–248, with 2-pixel gaps.
  const int third = (w - 4) / 3;
  finished_->setGeometry(0, y, w, 18);
  accuracy_label_->setGeometry(0, y + kRow, half - 4, 18);
  chance_->setGeometry(half, y + kRow, w - half, 18);
  p_value_->setGeometry(0, y + 2 * kRow, w, 18);
  longest_right_->setGeometry(0, y + 3 * kRow, third, 18);
  longest_wrong_->setGeometry(third + 2, y + 3 * kRow, third, 18);
  current_->setGeometry(2 * third + 4, y + 3 * kRow, w - 2 * third - 4, 18);
  holdout_->setGeometry(0, y + 4 * kRow, w, 18);
  // The five figure rows take 100 px, after the 38 px of the note when it shows.
  y += 5 * kRow;

  // What the figures stand on, a line each, elided to the width when long.
  for (std::size_t i = 0; i < basis_.size(); ++i) {
    QLabel* label = basis_[i];
    label->setGeometry(0, y, w, kBasisRow);
    // Shortened in the middle to leave 4 px; the tooltip carries the full text only when something
    // was cut.
    const QString elided = QFontMetrics(label->font()).elidedText(basis_texts_[i], Qt::ElideMiddle, w - 4);
    label->setText(elided);
    label->setToolTip(elided == basis_texts_[i] ? QString() : basis_texts_[i]);
    y += kBasisRow;
  }
  y += 2;
  // At the initial 248 × 424 without the note, the chart starts at y = 182 and gets 242 px (204 px
  // with the note); it never gets a negative height.
  chart_->setGeometry(0, y, w, std::max(0, height() - y));
}

}  // namespace lt::ui
