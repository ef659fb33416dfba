// The main window enlarged: the extra room goes to the history grid, the
// report box, the search list and the pages of the tab control; every other
// control keeps its size, and going back to the initial size puts every
// control back where the layout has it. The window's size is not saved.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <vector>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "base/draw_record.h"
#include "main_window_fixture.h"
#include "support/draw_histories.h"
#include "ui_test_support.h"
#include "window_controls.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

constexpr QSize kInitial(993, 550);
constexpr QSize kLarge(1600, 1000);

// Every widget of the window by its object name, with its place relative to
// the window and its size.
std::map<QString, QRect> Places(const QWidget* window) {
  std::map<QString, QRect> places;
  for (const QWidget* w : window->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->isWindow()) continue;
    places[w->objectName()] = QRect(w->mapTo(window, QPoint(0, 0)), w->size());
  }
  return places;
}

// The rows of `grid` shown whole in its viewport.
int WholeRowsShown(const HistoryGrid* grid) {
  int rows = 0;
  const int height = grid->viewport()->height();
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    const int top = grid->rowViewportPosition(row);
    if (top >= 0 && top + grid->rowHeight(row) <= height) ++rows;
  }
  return rows;
}

DrawList ManyDraws(int count) {
  std::vector<std::string> codes;
  for (int i = 0; i < count; ++i) codes.push_back(std::to_string(10000 + i * 7));
  return lt::test::NumberedDraws(codes);
}

}  // namespace

class WindowResizeTest : public QObject, protected MainWindowFixture {
  Q_OBJECT

 private slots:
  void init() { MakeServices(); }
  void cleanup() { DestroyAll(); }

  // The controls that do not take extra room keep their sizes; those that do
  // grow; the search list shows the formula with all six figure columns and
  // the grid at least 40 rows.
  void enlargedWindowGivesTheRoomToTheLists() {
    // Not created: no load starts, so the grid shows the rows given here.
    const WindowControls c = MakeWindow(false);
    QCOMPARE(window_->size(), kInitial);
    window_->Panels().feed->SetUpGridColumns();
    c.grid->Model()->SetRows(ManyDraws(120));
    QVERIFY(c.grid->isVisible());
    InsertItem(c.result_list, G(u8"ABC69+985*8D-EE2"));
    QCoreApplication::processEvents();
    const std::map<QString, QRect> before = Places(window_.get());

    window_->resize(kLarge);
    QCoreApplication::processEvents();
    QCOMPARE(window_->size(), kLarge);
    const std::map<QString, QRect> after = Places(window_.get());

    // Fixed controls: same size as before, and still inside the window.
    for (const char8_t* name :
         {u8"分组框1", u8"外形框2", u8"彩种列表框", u8"分组框7", u8"计划公式编辑框", u8"颜色选择器1",
          u8"定位单选框", u8"计划位置组合框1", u8"找验证开始组合框", u8"准确率编辑框", u8"方案期数编辑框",
          u8"方案胆数编辑框", u8"找公式编辑框", u8"搜索新公式超级链接框", u8"检验窗口复选框", u8"外形框9",
          u8"外形框1", u8"开始计划", u8"外形框8", u8"结束按钮"}) {
      const QString key = U(name);
      QVERIFY2(before.count(key) == 1 && after.count(key) == 1, qPrintable(key));
      QVERIFY2(after.at(key).size() == before.at(key).size(), qPrintable(key));
      QVERIFY2(window_->rect().contains(after.at(key)), qPrintable(key));
    }
    // The live group stays where it was, the plan settings where they were
    // in the tab control.
    QCOMPARE(after.at(U(u8"分组框1")).topLeft(), before.at(U(u8"分组框1")).topLeft());
    const QPoint tabs_moved = after.at(U(u8"高级选择夹1")).topLeft() - before.at(U(u8"高级选择夹1")).topLeft();
    for (const char8_t* name : {u8"定位单选框", u8"方案胆数编辑框"}) {
      QCOMPARE(after.at(U(name)).topLeft(), before.at(U(name)).topLeft() + tabs_moved);
    }
    // What takes the room grows, and stays inside the window.
    for (const char8_t* name : {u8"表格", u8"编辑框", u8"搜索列表框", u8"统计面板"}) {
      const QString key = U(name);
      QVERIFY2(after.at(key).width() >= before.at(key).width(), qPrintable(key));
      QVERIFY2(after.at(key).height() > before.at(key).height() + 400, qPrintable(key));
      QVERIFY2(window_->rect().contains(after.at(key)), qPrintable(key));
    }
    QVERIFY(after.at(U(u8"编辑框")).width() > before.at(U(u8"编辑框")).width());
    QVERIFY(after.at(U(u8"搜索列表框")).width() > before.at(U(u8"搜索列表框")).width());

    // The grid shows at least 40 whole rows.
    QVERIFY2(WholeRowsShown(c.grid) >= 40, qPrintable(QString::number(WholeRowsShown(c.grid))));

    // The search list: the formula and every figure column side by side,
    // without a horizontal scroll bar, each heading whole in view.
    QTreeWidget* list = c.result_list;
    QCOMPARE(list->columnCount(), 7);
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
    const QHeaderView* header = list->header();
    for (int column = 0; column < list->columnCount(); ++column) {
      const QString heading = list->headerItem()->text(column);
      const int left = header->sectionViewportPosition(column);
      QVERIFY2(left >= 0, qPrintable(heading));
      QVERIFY2(left + header->sectionSize(column) <= header->viewport()->width(), qPrintable(heading));
      QVERIFY2(header->fontMetrics().horizontalAdvance(heading) <= header->sectionSize(column), qPrintable(heading));
    }
    // The formula column has the room the figures leave.
    QVERIFY(list->columnWidth(0) > 126);

    // Back at the initial size every control is where it was.
    window_->resize(kInitial);
    QCoreApplication::processEvents();
    QCOMPARE(Places(window_.get()), before);
    QCOMPARE(list->columnWidth(0), 126);
  }

  // The window's size is kept nowhere: the settings file has the same bytes
  // whatever the size, and no file is added.
  void sizeIsNotSaved() {
    MakeWindow(true);
    window_->SaveSettings();
    QFile file(QStringLiteral("bz.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray at_initial = file.readAll();
    file.close();
    const QStringList files = QDir::current().entryList(QDir::Files | QDir::NoDotAndDotDot);

    window_->resize(kLarge);
    QCoreApplication::processEvents();
    window_->SaveSettings();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), at_initial);
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::NoDotAndDotDot), files);
  }
};

QTEST_MAIN(WindowResizeTest)
#include "window_resize_test.moc"
