// The grid's model shares the draw feed's history snapshots: swapping one in
// and putting a new draw on top, and the grid commands leaving every snapshot
// handed out as it was. Every model here runs under QAbstractItemModelTester,
// which checks each change against the item model rules as it happens.
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <memory>

#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "support/draw_histories.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Three draws in the order the grid shows them, newest first. By the checks below, the first has
// issue 20240101-0003, the second 20240101-0002 and the third code 11111.
const DrawList kRows = lt::test::NumberedDraws({"12345", "20374", "11111"});

// Checks the model's every change for as long as it lives; a broken rule
// fails the running test.
std::unique_ptr<QAbstractItemModelTester> Checked(QAbstractItemModel* model) {
  // QtTest reporting mode turns any rule the tester sees broken into a failure of the QtTest
  // function that is running.
  return std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Columns go in this order, so in every Cell(row, column) call below column 1 is the issue, 2 the
// code and 3 the time.
void SetUpColumns(HistoryGrid& grid) {
  grid.InsertColumn(G(u8"开奖期号"));
  grid.InsertColumn(G(u8"开奖号"));
  grid.InsertColumn(G(u8"时间"));
}

}  // namespace

// Lets the QTest data table hold grid commands as std::function values; QFETCH and addColumn need
// the type registered.
Q_DECLARE_METATYPE(std::function<void(HistoryGrid&)>)

class FeedHistoryModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The pointer comparison proves the model keeps the very shared list it was given. RowCount is
  // one more than the draw count (3 draws give 4), and draw rows start at grid row 1, so Cell(3,
  // 2) is the third draw's code.
  void snapshotIsSharedNotCopied() {
    HistoryGrid grid;
    const auto tester = Checked(grid.Model());
    SetUpColumns(grid);
    const HistorySnapshot rows = std::make_shared<const DrawList>(kRows);
    // The spy starts after the columns are inserted, so the one reset counted can only come from
    // SetSnapshot.
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    grid.Model()->SetSnapshot(rows);
    QCOMPARE(grid.Model()->Snapshot(), rows);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(3, 2), std::optional<std::string>("11111"));

    // After a null snapshot only the extra row is left, and Snapshot() still hands back a non-null
    // pointer for readers to dereference.
    grid.Model()->SetSnapshot(nullptr);  // counts as no rows
    QCOMPARE(grid.RowCount(), 1);
    QVERIFY(grid.Model()->Snapshot() != nullptr);
  }

  // A list that only adds draws in front of the current ones should arrive as a rowsInserted
  // signal, not a reset. Its arguments are (parent, first, last), and model row 0 is grid row 1.
  void newDrawBecomesRowOne() {
    HistoryGrid grid;
    const auto tester = Checked(grid.Model());
    SetUpColumns(grid);
    grid.Model()->SetSnapshot(std::make_shared<const DrawList>(kRows));
    DrawList with_new = kRows;
    with_new.insert(with_new.begin(), DrawRecord{"20240101-0004", "33333", "00:04"});
    const HistorySnapshot next = std::make_shared<const DrawList>(with_new);

    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);
    grid.Model()->InsertNewest(next);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 0);
    QCOMPARE(grid.Model()->Snapshot(), next);
    QCOMPARE(grid.Cell(1, 1), std::optional<std::string>("20240101-0004"));
    QCOMPARE(grid.Cell(2, 1), std::optional<std::string>("20240101-0003"));

    // Several new draws after an outage are inserted together.
    DrawList with_three = with_new;
    // Three draws added ahead of the four now shown give one insertion of model rows 0 to 2. The
    // earlier newest, 0004, moves down to grid row 4.
    with_three.insert(with_three.begin(), {DrawRecord{"20240101-0007", "66666", "00:07"},
                                           DrawRecord{"20240101-0006", "55555", "00:06"},
                                           DrawRecord{"20240101-0005", "44444", "00:05"}});
    inserted.clear();
    grid.Model()->InsertNewest(std::make_shared<const DrawList>(with_three));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 2);
    QCOMPARE(grid.Cell(1, 1), std::optional<std::string>("20240101-0007"));
    QCOMPARE(grid.Cell(4, 1), std::optional<std::string>("20240101-0004"));

    // Rows that are not more than shown are swapped in whole.
    const HistorySnapshot shorter = std::make_shared<const DrawList>(DrawList(kRows.begin(), kRows.begin() + 1));
    grid.Model()->InsertNewest(shorter);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.RowCount(), 2);
  }

  // Each case pairs a grid command with the row count afterwards and the issue then at grid row 1.
  // Inserting before row 1 puts an empty row there, and appending leaves row 1 as the first draw.
  // Deleting row 1 brings up the second draw (0002), and SetCell writes the new text straight into
  // row 1.
  void gridCommandsLeaveHandedOutSnapshotsAlone_data() {
    QTest::addColumn<std::function<void(HistoryGrid&)>>("command");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("row1Issue");
    QTest::newRow("insert before row 1")
        << std::function<void(HistoryGrid&)>([](HistoryGrid& g) { g.InsertRow(1); }) << 5 << "";
    QTest::newRow("append") << std::function<void(HistoryGrid&)>([](HistoryGrid& g) { g.InsertRow(); })
                            << 5 << "20240101-0003";
    QTest::newRow("delete row 1")
        << std::function<void(HistoryGrid&)>([](HistoryGrid& g) { g.DeleteRow(1); }) << 3
        << "20240101-0002";
    QTest::newRow("set a cell")
        << std::function<void(HistoryGrid&)>([](HistoryGrid& g) { g.SetCell(1, 1, "x"); }) << 4 << "x";
  }
  void gridCommandsLeaveHandedOutSnapshotsAlone() {
    QFETCH(std::function<void(HistoryGrid&)>, command);
    QFETCH(int, rowsAfter);
    QFETCH(QString, row1Issue);
    HistoryGrid grid;
    const auto tester = Checked(grid.Model());
    SetUpColumns(grid);
    grid.Model()->SetSnapshot(std::make_shared<const DrawList>(kRows));
    // Taken before the command, this pointer stands for a copy some other reader still uses.
    const HistorySnapshot held = grid.Model()->Snapshot();  // as a reader on another thread holds it

    command(grid);
    QCOMPARE(grid.RowCount(), rowsAfter);
    QCOMPARE(grid.Cell(1, 1), std::optional<std::string>(row1Issue.toStdString()));
    // The command must hand the model a new list rather than change the one already handed out.
    // The loop then proves the held list still has the original issues and codes.
    QVERIFY(grid.Model()->Snapshot() != held);
    QCOMPARE(held->size(), kRows.size());
    for (std::size_t i = 0; i < kRows.size(); ++i) {
      QCOMPARE((*held)[i].issue, kRows[i].issue);
      QCOMPARE((*held)[i].code, kRows[i].code);
    }
  }

  // TextListModel keeps a plain list of strings behind a combo box. It answers the display and
  // edit roles with the same text and returns an invalid QVariant past the last row (index 3 of 3
  // items).
  void textListModelServesTheComboBoxCommands() {
    TextListModel model;
    const auto tester = Checked(&model);
    model.SetItems({G(u8"最近20期"), G(u8"最近40期"), "20240101-0003"});
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), U(u8"最近40期"));
    QCOMPARE(model.data(model.index(1), Qt::EditRole).toString(), U(u8"最近40期"));
    QVERIFY(!model.data(model.index(3), Qt::DisplayRole).isValid());

    // What a combo box does to add, rename and clear items.
    QVERIFY(model.insertRows(2, 1));
    QVERIFY(model.setData(model.index(2), U(u8"最近60期"), Qt::EditRole));
    QCOMPARE(model.Items(), (std::vector<std::string>{G(u8"最近20期"), G(u8"最近40期"), G(u8"最近60期"),
                                                      "20240101-0003"}));
    model.InsertItem(3, "20240101-0004");
    // An InsertItem position past the end is dropped: after adding 0004 the count is 5, not 6.
    model.InsertItem(9, "out of range");
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.Items()[3], std::string("20240101-0004"));
    // Row operations outside the list are refused. Inserting at 6 is past the end of 5 rows, and
    // removing 2 rows from row 4 would run one past the end.
    QVERIFY(!model.insertRows(6, 1));
    QVERIFY(!model.removeRows(4, 2));
    // Removing every row at once, as a combo box's clear does, is allowed and leaves the model
    // empty.
    QVERIFY(model.removeRows(0, model.rowCount()));
    QCOMPARE(model.rowCount(), 0);
  }
};

QTEST_MAIN(FeedHistoryModelTest)
#include "feed_history_model_test.moc"
