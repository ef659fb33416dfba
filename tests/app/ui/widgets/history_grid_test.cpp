// The grid 表格: fixed header row and hidden row-header column over a model
// of DrawRecords, the grid commands, and the cell colours of the draws.
#include <QHeaderView>

#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// The grid as the main window's creation handler sets it up.
void SetUpColumns(HistoryGrid& grid) {
  grid.InsertColumn(G(u8"开奖期号"));
  grid.InsertColumn(G(u8"开奖号"));
  grid.InsertColumn(G(u8"时间"));
  // Grid column 0 is the row-header column. A width of 0 keeps the vertical header hidden, and
  // grid columns 1 to 3 become view columns 0 to 2, which is why the test reads widths 100, 56 and
  // 56 there.
  grid.SetColumnWidth(0, 0);
  grid.SetColumnWidth(1, 100);
  grid.SetColumnWidth(2, 56);
  grid.SetColumnWidth(3, 56);
  // Centres row 0 from column 0 to column 6, a wider range than the three headings; the test
  // checks only that each heading reports AlignHCenter.
  grid.SetAlignment(0, 0, 0, 6, HistoryGrid::kCentred);
}

}  // namespace

class HistoryGridTest : public QObject {
  Q_OBJECT

 private slots:
  // An empty grid has no header row, so Cell(0, 0) has no value. The first InsertColumn creates
  // row 0 and column 0 together, which takes the counts from 0 and 0 to 1 and 2.
  void firstColumnBringsTheFixedRowAndColumn() {
    HistoryGrid grid;
    QCOMPARE(grid.RowCount(), 0);
    QCOMPARE(grid.ColumnCount(), 0);
    QVERIFY(!grid.Cell(0, 0).has_value());
    grid.InsertColumn(G(u8"开奖期号"));
    QCOMPARE(grid.RowCount(), 1);
    QCOMPARE(grid.ColumnCount(), 2);
    QCOMPARE(grid.Cell(0, 1), std::optional<std::string>(G(u8"开奖期号")));
    grid.InsertColumn(G(u8"开奖号"));
    grid.InsertColumn(G(u8"时间"));
    QCOMPARE(grid.ColumnCount(), 4);
    QCOMPARE(grid.Cell(0, 3), std::optional<std::string>(G(u8"时间")));
    // The corner cell exists but holds an empty string, while a cell past the last row or column
    // gives no value.
    QCOMPARE(grid.Cell(0, 0), std::optional<std::string>(""));
    QVERIFY(!grid.Cell(0, 4).has_value());
    QVERIFY(!grid.Cell(1, 1).has_value());
  }

  void headerRowWidthsAndAlignment() {
    HistoryGrid grid;
    SetUpColumns(grid);
    QVERIFY(grid.verticalHeader()->isHidden());
    QCOMPARE(grid.columnWidth(0), 100);
    QCOMPARE(grid.columnWidth(1), 56);
    QCOMPARE(grid.columnWidth(2), 56);
    const QStringList headings{U(u8"开奖期号"), U(u8"开奖号"), U(u8"时间")};
    for (int section = 0; section < 3; ++section) {
      // Headings come back as the view model's horizontal header data, with section s holding grid
      // column s + 1.
      QCOMPARE(grid.model()->headerData(section, Qt::Horizontal).toString(), headings[section]);
      // The alignment role carries its flags as an int, so the value is turned back into
      // Qt::Alignment before the flag is tested.
      const auto align = Qt::Alignment(
          grid.model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
      QVERIFY(align.testFlag(Qt::AlignHCenter));
    }
    // A visible row-header column when given a width.
    grid.SetColumnWidth(0, 30);
    // Giving grid column 0 a non-zero width shows the vertical header at exactly that width.
    QVERIFY(!grid.verticalHeader()->isHidden());
    QCOMPARE(grid.verticalHeader()->width(), 30);
  }

  void rowCommands() {
    HistoryGrid grid;
    SetUpColumns(grid);
    // Grid row r is model row r - 1, and InsertRow without an index appends.
    grid.InsertRow();
    grid.SetCell(1, 1, "20240101-0002");
    grid.SetCell(1, 2, "20374");
    grid.SetCell(1, 3, "12:02");
    grid.InsertRow();  // appended: the older draw
    grid.SetCell(2, 1, "20240101-0001");
    // Trace: rows were 1 = ...0002 and 2 = ...0001. Inserting at 1 moves them to rows 2 and 3, so
    // the grid has four rows counting the header.
    grid.InsertRow(1);  // before row 1: the newest draw
    grid.SetCell(1, 1, "20240101-0003");
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(1, 1), std::optional<std::string>("20240101-0003"));
    QCOMPARE(grid.Cell(2, 1), std::optional<std::string>("20240101-0002"));
    QCOMPARE(grid.Cell(2, 2), std::optional<std::string>("20374"));
    QCOMPARE(grid.Cell(2, 3), std::optional<std::string>("12:02"));
    QCOMPARE(grid.Cell(3, 1), std::optional<std::string>("20240101-0001"));
    // A cell that was never set reads as an empty string, not as a missing value.
    QCOMPARE(grid.Cell(3, 2), std::optional<std::string>(""));
    QVERIFY(!grid.Cell(4, 1).has_value());
    // Negative rows and rows past the end give no value rather than failing.
    QVERIFY(!grid.Cell(-1, 1).has_value());
    // The model rows are the draws, newest first.
    QCOMPARE(grid.Model()->Rows().front().issue, std::string("20240101-0003"));

    // Writing row 0 does not change the headings.
    grid.SetCell(0, 1, "x");
    // Row 0 is fixed: SetCell there is ignored and the heading stays.
    QCOMPARE(grid.Cell(0, 1), std::optional<std::string>(G(u8"开奖期号")));

    grid.DeleteRow(1);
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(1, 1), std::optional<std::string>("20240101-0002"));
    // Deleting row 0, or a row past the end, changes nothing, so the count stays at 3.
    grid.DeleteRow(0);  // the header row stays
    grid.DeleteRow(9);
    QCOMPARE(grid.RowCount(), 3);
    while (grid.RowCount() > 1) grid.DeleteRow(1);
    QCOMPARE(grid.RowCount(), 1);
    QVERIFY(grid.Model()->Rows().empty());
  }

  void drawCellColours_data() {
    // The code colour follows repeated digits: none repeated (12345, 12340), one digit twice
    // (12334, 20343), one digit three times (90333). The time colour follows the code's last
    // digit: the odd 5 and 3 share one colour, and the even 4 and 0 share the other.
    QTest::addColumn<QString>("code");
    QTest::addColumn<uint>("codeColour");
    QTest::addColumn<uint>("timeColour");
    QTest::newRow("all different, odd") << "12345" << 0xB9FFA2u << 0xFF8080u;
    QTest::newRow("two equal, even") << "12334" << 0x00FFFFu << 0x80A080u;
    QTest::newRow("first and last equal") << "20343" << 0x00FFFFu << 0xFF8080u;
    QTest::newRow("all equal") << "90333" << 0x0000FFu << 0xFF8080u;
    QTest::newRow("last digit 0") << "12340" << 0xB9FFA2u << 0x80A080u;
  }
  void drawCellColours() {
    QFETCH(QString, code);
    QFETCH(uint, codeColour);
    QFETCH(uint, timeColour);
    HistoryGrid grid;
    SetUpColumns(grid);
    // Model columns are issue, code and time, with one model row per DrawRecord and no header row
    // in the model.
    grid.Model()->SetRows({DrawRecord{"20240101-0001", code.toStdString(), "00:01"}});
    const QAbstractItemModel* model = grid.model();
    QCOMPARE(model->data(model->index(0, 1), Qt::BackgroundRole).value<QColor>(),
             ColourFromValue(codeColour));
    QCOMPARE(model->data(model->index(0, 2), Qt::BackgroundRole).value<QColor>(),
             ColourFromValue(timeColour));
    // The issue column keeps the grid's own background.
    QVERIFY(!model->data(model->index(0, 0), Qt::BackgroundRole).isValid());
    // The background role does not replace the text; the code column still displays the code
    // itself.
    QCOMPARE(model->data(model->index(0, 1), Qt::DisplayRole).toString(), code);
  }

  void colourFollowsAChangedCode() {
    HistoryGrid grid;
    SetUpColumns(grid);
    grid.InsertRow();
    // Grid column 2 is model column 1, the code, and the background follows the stored code, so
    // rewriting it changes the colour.
    grid.SetCell(1, 2, "12345");
    const QModelIndex code = grid.model()->index(0, 1);
    QCOMPARE(code.data(Qt::BackgroundRole).value<QColor>(), ColourFromValue(0xB9FFA2));
    grid.SetCell(1, 2, "12333");
    // 12333 repeats one digit three times, the same case as 90333 in the table.
    QCOMPARE(code.data(Qt::BackgroundRole).value<QColor>(), ColourFromValue(0x0000FF));
  }

  void holdsTensOfThousandsOfRows() {
    HistoryGrid grid;
    SetUpColumns(grid);
    DrawList rows;
    // Issues run from 50000 down to 1, so the list is newest first. Codes step by 7919 modulo
    // 100000 and print as five digits, which fit the six-byte buffer with its terminator.
    for (int i = 0; i < 50000; ++i) {
      char code[6];
      std::snprintf(code, sizeof code, "%05d", (i * 7919) % 100000);
      rows.push_back({"20240101-" + std::to_string(50000 - i), code, "12:00"});
    }
    const std::string oldest_code = rows.back().code;
    grid.Model()->SetRows(std::move(rows));
    // Fixing the size before showing gives a viewport of known height for the row check at the
    // end.
    grid.resize(232, 476);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // The count is 50000 draws plus the header row.
    QCOMPARE(grid.RowCount(), 50001);
    QCOMPARE(grid.Cell(50000, 1), std::optional<std::string>("20240101-1"));
    QCOMPARE(grid.Cell(50000, 2), std::optional<std::string>(oldest_code));
    grid.scrollToBottom();
    // View rows are model rows, so after scrolling the last visible row is model row 49999. That
    // is the oldest draw, grid row 50000.
    QCOMPARE(grid.rowAt(grid.viewport()->height() - 2), 49999);
  }
};

// Creates the application and runs each private slot as a test; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(HistoryGridTest)
#include "history_grid_test.moc"
