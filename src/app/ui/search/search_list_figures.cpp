#include "app/ui/search/search_list_figures.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QTreeWidget>

#include <string>
#include <utility>
#include <vector>

#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/qt_text.h"
#include "base/conversions.h"
#include "base/gbk.h"
#include "plan/plan_stats_text.h"

namespace lt::ui {

namespace {

// Column 0 of a restored row carries the refill it came with and its place
// in that refill's formula list.
constexpr int kRefillRole = Qt::UserRole + 1;
constexpr int kOrdinalRole = Qt::UserRole + 2;
// A found row keeps the candidates its search had tried when it found it.
constexpr int kTriedRole = Qt::UserRole + 3;

constexpr int kFigureColumns[] = {kFinishedColumn, kChanceColumn, kHoldoutColumn, kCorrectedPColumn};

// The settings the figures depend on (not the target, not the holdout
// option).
bool SameFigureInputs(const SearchSettings& a, const SearchSettings& b) {
  return a.plan.start_selection == b.plan.start_selection && a.plan.periods == b.plan.periods &&
         a.plan.count == b.plan.count && a.plan.type == b.plan.type && a.plan.position == b.plan.position;
}

bool SameTypeAndPosition(const SearchSettings& a, const SearchSettings& b) {
  return a.plan.type == b.plan.type && a.plan.position == b.plan.position;
}

// The tooltip of a figure cell (null for a cell without one).
QString FigureToolTip(int column, const SearchFigures& figures) {
  switch (column) {
    case kFinishedColumn:
      return FromGbk(Gbk(u8"对") + IntToText(figures.right) + Gbk(u8"，错") + IntToText(figures.wrong) +
                     Gbk(u8"，准确率") + AccuracyPercentText(figures.right, figures.finished()));
    case kHoldoutColumn:
      if (!figures.holdout) return Utf8Text(u8"记录不足");
      return FromGbk(Gbk(u8"对") + IntToText(figures.holdout->right) + Gbk(u8"，错") +
                     IntToText(figures.holdout->wrong));
    case kCorrectedPColumn: {
      const std::string uncorrected = ProbabilityPercentText(figures.p_value);
      return figures.tried > 0
                 ? FromGbk(Gbk(u8"未校正") + uncorrected + Gbk(u8"，找到时已试") +
                           IntToText(static_cast<std::int64_t>(figures.tried)) + Gbk(u8"个公式"))
                 : FromGbk(Gbk(u8"未校正") + uncorrected + Gbk(u8"：此公式不是本次搜索找到的"));
    }
    default:
      return {};
  }
}

// A found row. Its figure cells' tooltips are written when they are first
// asked for (a pointer resting on the cell), not for every row a search
// lists; a tooltip set on the item (figures recomputed later, "—" while they
// are) takes their place.
class FoundItem : public QTreeWidgetItem {
 public:
  FoundItem(const QStringList& texts, const SearchFigures& figures) : QTreeWidgetItem(texts), figures_(figures) {}

  QVariant data(int column, int role) const override {
    QVariant value = QTreeWidgetItem::data(column, role);
    if (role == Qt::ToolTipRole && !value.isValid()) {
      if (QString tip = FigureToolTip(column, figures_); !tip.isNull()) return tip;
    }
    return value;
  }

 private:
  SearchFigures figures_;
};

struct ColumnText {
  const char8_t* header;  // empty: the layout's own header stays
  const char8_t* tip;
  int width;              // 0: the layout's own width stays
};

constexpr ColumnText kColumns[kSearchListColumns] = {
    {u8"", u8"公式，双击即用它开始计划。", 0},
    {u8"", u8"公式在验证窗口内的准确率（搜索找到时）。", 0},
    {u8"", u8"找到公式时所用的计划位置。", 0},
    {u8"已完成", u8"验证窗口内已完成的计划数（对加错）。", 44},
    {u8"随机基准", u8"随机选出的同样多个号码每个计划判为对的概率。", 56},
    {u8"检验窗口", u8"同一公式在验证窗口之前同样多期开奖上的准确率，记录不足时为“—”。", 56},
    {u8"校正概率", u8"随机达到此成绩的概率乘以本次搜索已试的公式数（最多100%），越小越不像运气。", 60},
};

}  // namespace

SearchListFigures::SearchListFigures(QTreeWidget* list, ReadInputs read, QObject* parent)
    : QObject(parent), list_(list), read_(std::move(read)) {
  setObjectName(QStringLiteral("SearchListFigures"));
  list_->setColumnCount(kSearchListColumns);
  QTreeWidgetItem* header = list_->headerItem();
  for (int column = 0; column < kSearchListColumns; ++column) {
    const ColumnText& text = kColumns[column];
    if (text.header[0] != 0) header->setText(column, Utf8Text(text.header));
    header->setToolTip(column, Utf8Text(text.tip));
    if (text.width > 0) list_->setColumnWidth(column, text.width);
  }
  // Answers come back as queued calls to this object; none is delivered
  // once it is gone.
  worker_ = std::make_unique<FiguresWorker>(
      [this](std::function<void()> task) { QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection); },
      [this](std::uint64_t request, const FiguresWorker::Figures& figures) { OnAnswer(request, figures); });
  shown_for_ = std::make_unique<SearchSettings>(read_().first);
}

SearchListFigures::~SearchListFigures() { worker_.reset(); }

QTreeWidgetItem* SearchListFigures::MakeFound(const QStringList& texts, const SearchFigures& figures) {
  auto* item = new FoundItem(texts, figures);
  item->setData(0, kTriedRole, QVariant::fromValue<qulonglong>(figures.tried));
  ShowFigureTexts(item, figures);
  return item;
}

void SearchListFigures::RestoredRowsFilled() {
  shown_for_ = std::make_unique<SearchSettings>(read_().first);
  AdoptAllRows();
  Request();
}

bool SearchListFigures::AdoptAllRows() {
  if (list_->topLevelItemCount() == 0) return false;
  refill_ = ++next_refill_;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    item->setData(0, kRefillRole, QVariant::fromValue<qulonglong>(refill_));
    item->setData(0, kOrdinalRole, i);
  }
  return true;
}

bool SearchListFigures::RequestOutdated(const SearchSettings& inputs, const HistorySnapshot& history) const {
  return !request_inputs_ || request_refill_ != refill_ || !SameFigureInputs(*request_inputs_, inputs) ||
         request_history_ != history;
}

void SearchListFigures::NoteChange() {
  const auto [inputs, history] = read_();
  // Another plan type or position: every row's figures are for the one
  // before, found rows' included.
  if (!SameTypeAndPosition(*shown_for_, inputs)) {
    shown_for_ = std::make_unique<SearchSettings>(inputs);
    AdoptAllRows();
  }
  if (refill_ != 0 && RequestOutdated(inputs, history)) ShowPending();
}

void SearchListFigures::InputsMayHaveChanged() {
  NoteChange();
  if (refill_ == 0) return;
  const auto [inputs, history] = read_();
  if (RequestOutdated(inputs, history)) Request();
}

void SearchListFigures::ListCleared() {
  refill_ = 0;
  request_inputs_.reset();
  request_history_.reset();
  worker_->Drop();
  // A new search lists figures for the settings in force.
  shown_for_ = std::make_unique<SearchSettings>(read_().first);
}

void SearchListFigures::ShowPending() {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, kRefillRole).toULongLong() == refill_) ShowPending(item);
  }
}

void SearchListFigures::Request() {
  // The restored rows still listed, in their refill's order (found rows may
  // have been inserted above them since).
  std::vector<std::string> formulas;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, kRefillRole).toULongLong() != refill_) continue;
    const auto ordinal = static_cast<std::size_t>(item->data(0, kOrdinalRole).toInt());
    if (formulas.size() <= ordinal) formulas.resize(ordinal + 1);
    formulas[ordinal] = ItemText(list_, i, 0);
  }
  auto [inputs, history] = read_();
  ShowPending();
  request_inputs_ = std::make_unique<SearchSettings>(inputs);
  request_history_ = history;
  request_refill_ = refill_;
  ++requests_;
  request_ = worker_->Request(std::move(formulas), std::move(inputs), std::move(history));
}

void SearchListFigures::OnAnswer(std::uint64_t request, const FiguresWorker::Figures& figures) {
  if (request != request_ || request_refill_ != refill_ || refill_ == 0) return;
  // A setting or a draw that changed after the request makes the answer
  // stale even before the change was noticed: ask again.
  const auto [inputs, history] = read_();
  if (!SameFigureInputs(*request_inputs_, inputs) || request_history_ != history) {
    Request();
    return;
  }
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->data(0, kRefillRole).toULongLong() != refill_) continue;
    const auto ordinal = static_cast<std::size_t>(item->data(0, kOrdinalRole).toInt());
    if (ordinal < figures.size() && figures[ordinal]) {
      SearchFigures shown = *figures[ordinal];
      // A found row's p-value stays corrected for the candidates its search
      // tried.
      if (const qulonglong tried = item->data(0, kTriedRole).toULongLong(); tried > 0) {
        shown.tried = tried;
        shown.corrected_p = CorrectedPValue(shown.p_value, tried);
      }
      ShowFigures(item, shown);
    } else {
      ClearFigures(item);
    }
  }
  ++answers_shown_;
}

void SearchListFigures::ShowFigureTexts(QTreeWidgetItem* item, const SearchFigures& figures) {
  const SearchFigureTexts texts = FigureTexts(figures);
  const std::pair<int, const std::string*> cells[] = {{kFinishedColumn, &texts.finished},
                                                      {kChanceColumn, &texts.chance},
                                                      {kHoldoutColumn, &texts.holdout},
                                                      {kCorrectedPColumn, &texts.corrected_p}};
  for (const auto& [column, text] : cells) {
    item->setText(column, FromGbk(*text));
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void SearchListFigures::ShowFigures(QTreeWidgetItem* item, const SearchFigures& figures) {
  ShowFigureTexts(item, figures);
  for (const int column : {kFinishedColumn, kHoldoutColumn, kCorrectedPColumn}) {
    item->setToolTip(column, FigureToolTip(column, figures));
  }
}

void SearchListFigures::ClearFigures(QTreeWidgetItem* item) {
  for (const int column : kFigureColumns) {
    item->setText(column, QString());
    item->setToolTip(column, QString());
  }
}

void SearchListFigures::ShowPending(QTreeWidgetItem* item) {
  for (const int column : kFigureColumns) {
    item->setText(column, Utf8Text(u8"—"));
    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(column, Utf8Text(u8"正在按当前的设置和开奖记录计算。"));
  }
}

}  // namespace lt::ui
