// The lottery chooser 彩种列表框: a list box whose selection no click or key
// can take away, and which reports every choice of an item, the one already
// selected included.
#pragma once

#include <QListWidget>

namespace lt::ui {

class LotteryList : public QListWidget {
  Q_OBJECT

 public:
  explicit LotteryList(QWidget* parent = nullptr);

 signals:
  // The user chose the selected item: a left press on an item, a key that
  // moved the selection, or Space / Enter on the current item (with or
  // without Ctrl). Selecting by text from the program raises nothing.
  void chosen();

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace lt::ui
