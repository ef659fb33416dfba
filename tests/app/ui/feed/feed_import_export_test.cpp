// Draws in and results out through the context menus: importing a file into
// the grid (and refusing a bad one), exporting the history as CSV and reading
// it back, copying grid rows, the report and search results, and saving the
// report as GBK or UTF-8.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/feed/draw_import_export.h"
#include "app/ui/main/main_window.h"
#include "app/ui/main/report_export.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "main_window_fixture.h"
#include "support/feed_fakes.h"
#ifndef Q_OS_WIN
#include "support/non_regular_files.h"
#endif
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;
using lt::test::MakeDraws;
using lt::test::ServiceReply;

namespace {

// The fake service's reply for the window's start is registered under this code in every test
// here.
const std::string kStartCode = "BABTCFFC";

// A file that cannot be opened yields a marker text, so the byte comparison fails showing that
// text instead of an empty array.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll();
}

// A failed QVERIFY or QCOMPARE here marks the test failed but returns only from this helper.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Triggers the menu entry with this text; fails when it is missing or off.
void Choose(QMenu* menu, std::u8string_view text) {
  // Each call gets a newly built menu, and the unique_ptr deletes it on every return, including
  // the QFAIL path. An entry is found only by its exact text, and a disabled entry counts as a
  // failure rather than being skipped.
  std::unique_ptr<QMenu> owned(menu);
  for (QAction* action : menu->actions()) {
    if (action->text() == Utf8Text(text)) {
      QVERIFY2(action->isEnabled(), qPrintable(action->text()));
      action->trigger();
      return;
    }
  }
  QFAIL(qPrintable(QStringLiteral("no menu entry ") + Utf8Text(text)));
}

QStringList EnabledEntries(QMenu* menu) {
  // Same ownership as Choose. Separators and disabled actions are left out, so the list reads as
  // what the user could pick.
  std::unique_ptr<QMenu> owned(menu);
  QStringList texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator() && action->isEnabled()) texts << action->text();
  }
  return texts;
}

}  // namespace

class ImportExportWindowTest : public QObject, private FeedWindowFixture {
  Q_OBJECT

 private slots:
  // Each test function gets new fake services and has its feed torn down afterwards, so replies
  // and dialog answers do not carry over.
  void init() { MakeFeedServices(); }
  void cleanup() { DestroyFeed(); }

  // The file lists draws oldest first, in GBK with a header. One code is quoted because it
  // contains commas, and one time is a full date and time. The grid must show 3 draws newest first
  // (4 rows). The quoted code becomes 01234 and the long time shows as 08:02. The labels take the
  // newest draw, 98765. The start combo holds the draws plus three other items (6), with the
  // newest issue at item 3.
  void importedFileReplacesTheGridAndItsCsvExportReadsBack() {
    const WindowControls& c = StartWindowWithDraws(10);
    QCOMPARE(c.grid->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(c.grid_footer->contextMenuPolicy(), Qt::CustomContextMenu);
    // Oldest first, GBK with a header, a quoted comma code in CSV.
    WriteAll(dir_->File(QStringLiteral("draws.csv")),
             QByteArray::fromStdString(Gbk(u8"开奖期号,开奖号,时间") +
                                       "\r\n20240301-001,\"0,1,2,3,4\",08:00\r\n20240301-002,55555,08:01\r\n"
                                       "20240301-003,98765,2024-03-01 08:02:30\r\n"));
    services_->open_answer = dir_->File(QStringLiteral("draws.csv"));
    Choose(Menu(), u8"导入开奖记录…");
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 4, 10000);

    QCOMPARE(services_->file_dialog_titles, QStringList{U(u8"导入开奖记录")});
    QCOMPARE(GridIssues(c.grid), (std::vector<std::string>{"20240301-003", "20240301-002", "20240301-001"}));
    QCOMPARE(c.grid->Cell(3, 2), std::optional<std::string>("01234"));
    QCOMPARE(c.grid->Cell(1, 3), std::optional<std::string>("08:02"));
    QCOMPARE(Caption(c.issue_label), std::string("20240301-003"));
    QCOMPARE(Caption(c.digit_labels[0]), std::string("9"));
    QCOMPARE(Caption(c.digit_labels[4]), std::string("5"));
    QCOMPARE(Caption(c.record_count_label), std::string("3"));
    QCOMPARE(ItemCount(c.verify_start_combo), 6);
    QCOMPARE(ItemText(c.verify_start_combo, 3), std::string("20240301-003"));
    QCOMPARE(Selection(c.verify_start_combo), 1);
    QVERIFY(c.grid->isVisible());
    QVERIFY(c.loading_label->isHidden());
    // The live monitor leaves the imported draws alone.
    QCOMPARE(Period(c.draw_timer), 0);
    QVERIFY(services_->messages.isEmpty());

    // The answer has no extension, so the export is written to out.csv. It must start with a UTF-8
    // byte order mark and hold a UTF-8 header with CRLF line ends. Rows come newest first, the
    // normalised 01234 code is kept and the full date and time are written back out.
    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("out")), 0};
    Choose(Menu(), u8"导出为CSV文件…");
    QCOMPARE(ReadAll(dir_->File(QStringLiteral("out.csv"))),
             QByteArray("\xEF\xBB\xBF") + U(u8"开奖期号,开奖号,时间").toUtf8() +
                 "\r\n20240301-003,98765,2024-03-01 08:02:30\r\n20240301-002,55555,08:01\r\n20240301-001,01234,"
                 "08:00\r\n");

    // The exported file imports to the same grid after a reload.
    window_->Panels().feed->OnReloadLinkPressed();
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 11, 10000);
    QCOMPARE(Period(c.draw_timer), 1000);
    services_->open_answer = dir_->File(QStringLiteral("out.csv"));
    Choose(Menu(), u8"导入开奖记录…");
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 4, 10000);
    QCOMPARE(GridIssues(c.grid), (std::vector<std::string>{"20240301-003", "20240301-002", "20240301-001"}));
    QCOMPARE(c.grid->Cell(3, 2), std::optional<std::string>("01234"));
    QCOMPARE(c.grid->Model()->Rows()[0].full_time, std::string("2024-03-01 08:02:30"));
  }

  // One source of the history: after a load and after an import the grid
  // shows the very snapshot the window's source holds (the feed's), and the
  // export writes exactly its draws.
  void everyReaderTakesTheOneAnnouncedSnapshot() {
    const WindowControls& c = StartWindowWithDraws(10);
    HistorySource& source = window_->History();
    QCOMPARE(source.Current()->size(), std::size_t{10});
    // Comparing raw pointers shows the grid, the window's source and the feed all hold one list
    // object, not equal copies.
    QCOMPARE(c.grid->Model()->Snapshot().get(), source.Current().get());
    QCOMPARE(window_->Panels().feed->Feed().History().get(), source.Current().get());

    std::vector<HistorySnapshot> heard;
    // The listener records each announcement. One import must announce exactly once, and with the
    // snapshot the source then holds. A plain ASCII header is accepted as well as the Chinese one.
    const int listener = source.Listen([&](const HistorySnapshot& history, HistoryChange) { heard.push_back(history); });
    WriteAll(dir_->File(QStringLiteral("draws.csv")),
             QByteArray("issue,code,time\r\n20240301-001,55555,08:01\r\n20240301-002,98765,08:02\r\n"));
    services_->open_answer = dir_->File(QStringLiteral("draws.csv"));
    Choose(Menu(), u8"导入开奖记录…");
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 3, 10000);
    source.StopListening(listener);
    QCOMPARE(heard.size(), std::size_t{1});
    QCOMPARE(heard[0].get(), source.Current().get());
    QCOMPARE(c.grid->Model()->Snapshot().get(), source.Current().get());

    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("out.csv")), 0};
    Choose(Menu(), u8"导出为CSV文件…");
    // The export must write exactly what DrawsToCsv makes of the source's current draws, with
    // nothing added or changed.
    QCOMPARE(ReadAll(dir_->File(QStringLiteral("out.csv"))), QByteArray::fromStdString(DrawsToCsv(*source.Current())));
  }

  // Issues a spreadsheet would take for formulas: the copied rows and the CSV
  // export carry the apostrophe guard, and the export imports back unchanged.
  void formulaCellsAreGuardedInCopiesAndExportsAndReadBack() {
    // Issues starting with @, = and - are ones a spreadsheet would take for formulas. Codes come
    // with commas and times with full dates.
    service_->SetReply(kStartCode, ServiceReply({{"@SUM(1+1)", "1,2,3,4,5", "2024-01-05 10:03:00"},
                                                 {"=1+1", "0,0,9,0,7", "2024-01-05 10:02:00"},
                                                 {"-1", "5,5,5,5,5", "2024-01-05 10:01:00"}}));
    const WindowControls& c = StartWindow();
    QTRY_COMPARE_WITH_TIMEOUT(c.grid->RowCount(), 4, 15000);
    const DrawList before = c.grid->Model()->Rows();

    QItemSelectionModel* selection = c.grid->selectionModel();
    for (int row : {0, 1, 2}) {
      // The Rows flag selects each whole row, not just its first cell.
      selection->select(c.grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    Choose(Menu(), u8"复制选中行");
    // Copied rows are tab-separated with newline ends. Guarded issues gain a leading apostrophe,
    // codes lose their commas and times show only the clock.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("'@SUM(1+1)\t12345\t10:03\n'=1+1\t00907\t10:02\n'-1\t55555\t10:01\n"));

    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("guarded.csv")), 0};
    Choose(Menu(), u8"导出为CSV文件…");
    const QByteArray csv = ReadAll(dir_->File(QStringLiteral("guarded.csv")));
    QVERIFY2(csv.contains("\r\n'@SUM(1+1),12345,") && csv.contains("\r\n'=1+1,00907,") &&
                 csv.contains("\r\n'-1,55555,"),
             csv.constData());

    services_->open_answer = dir_->File(QStringLiteral("guarded.csv"));
    Choose(Menu(), u8"导入开奖记录…");
    // The row count stays at 4 on re-import, so the timer stopping (period 0) is what shows the
    // import has finished. Then every field, full_time included, must match the rows from before
    // the export, so the apostrophes are taken off again.
    QTRY_COMPARE_WITH_TIMEOUT(Period(c.draw_timer), 0, 10000);
    QVERIFY(services_->messages.isEmpty());
    const DrawList& after = c.grid->Model()->Rows();
    QCOMPARE(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
      QCOMPARE(after[i].issue, before[i].issue);
      QCOMPARE(after[i].code, before[i].code);
      QCOMPARE(after[i].time, before[i].time);
      QCOMPARE(after[i].full_time, before[i].full_time);
    }
  }

  // A named pipe picked in the dialog is refused at once with the reason;
  // nothing waits for a writer and the grid stays.
  void aNamedPipeIsRefusedAtOnce() {
#ifdef Q_OS_WIN
    QSKIP("a POSIX named pipe in the file system");
#else
    // The path is a FIFO, which opening for reading could block on while no writer exists. The
    // watchdog gets ten seconds, less than the fifteen-second wait for the message, and Stop()
    // must report false.
    const WindowControls& c = StartWindowWithDraws(10);
    const std::vector<std::string> before = GridIssues(c.grid);
    const QString fifo = dir_->File(QStringLiteral("pipe"));
    QVERIFY(lt::test::MakeFifo(fifo.toStdString()));
    lt::test::FifoWatchdog watchdog(fifo.toStdString(), std::chrono::seconds(10));
    services_->open_answer = fifo;
    Choose(Menu(), u8"导入开奖记录…");
    QTRY_COMPARE_WITH_TIMEOUT(services_->messages.size(), 1, 15000);
    QVERIFY(!watchdog.Stop());
    // The message names the file and says it is a named pipe, not a regular file. The grid keeps
    // its draws.
    QCOMPARE(services_->messages[0], U(u8"无法导入开奖记录“pipe”：\n无法读取文件：这是命名管道，不是普通文件"));
    QCOMPARE(GridIssues(c.grid), before);
#endif
  }

  void aRefusedFileShowsTheLineAndChangesNothing() {
    const WindowControls& c = StartWindowWithDraws(10);
    const std::vector<std::string> before = GridIssues(c.grid);
    WriteAll(dir_->File(QStringLiteral("bad.txt")), "7 12345 10:00\n6 1234 <b>x</b>\n");
    services_->open_answer = dir_->File(QStringLiteral("bad.txt"));
    Choose(Menu(), u8"导入开奖记录…");
    QTRY_COMPARE_WITH_TIMEOUT(services_->messages.size(), 1, 10000);

    QCOMPARE(services_->messages[0], U(u8"无法导入开奖记录“bad.txt”：\n第2行：开奖号“1234”不是五位数字"));
    // The message box is parented to the main window. The count, the combo (10 draws plus 3 = 13)
    // and the live timer all stay as they were.
    QCOMPARE(services_->message_parents[0], static_cast<QWidget*>(window_.get()));
    QCOMPARE(GridIssues(c.grid), before);
    QCOMPARE(Caption(c.record_count_label), std::string("10"));
    QCOMPARE(ItemCount(c.verify_start_combo), 13);
    QCOMPARE(Period(c.draw_timer), 1000);
  }

  void cancellingTheDialogsDoesNothing() {
    const WindowControls& c = StartWindowWithDraws(10);
    // With no dialog answers set, both dialogs come back cancelled.
    Choose(Menu(), u8"导入开奖记录…");
    Choose(Menu(), u8"导出为CSV文件…");
    // Whatever a cancelled dialog might still have started has ended and
    // delivered its result.
    QVERIFY(window_->Panels().feed->Feed().workers()->WaitIdle(std::chrono::seconds(15)));
    RunQueuedCalls();
    QCOMPARE(c.grid->RowCount(), 11);
    QVERIFY(services_->messages.isEmpty());
    QCOMPARE(QDir(dir_->Path()).entryList(QDir::Files), QStringList{QStringLiteral("bz.ini")});
  }

  void gridCopiesTheSelectedRows() {
    const WindowControls& c = StartWindowWithDraws(10);
    // Nothing selected: copying is off.
    QVERIFY(!EnabledEntries(Menu()).contains(U(u8"复制选中行")));
    const DrawList& rows = c.grid->Model()->Rows();
    QItemSelectionModel* selection = c.grid->selectionModel();
    // Rows are selected in the order 2 then 0, but the copy lists them in grid order: row 0, then
    // row 2.
    selection->select(c.grid->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(c.grid->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Choose(Menu(), u8"复制选中行");
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromStdString(rows[0].issue + "\t" + rows[0].code + "\t" + rows[0].time + "\n" + rows[2].issue +
                                    "\t" + rows[2].code + "\t" + rows[2].time + "\n"));
  }

  void emptyHistoryOffersOnlyTheImport() {
    // An empty reply leaves no draws. Copy and export are then off, and only import and turning on
    // the archive stay enabled.
    service_->SetReply(kStartCode, "");
    const WindowControls& c = StartWindow();
    QTRY_VERIFY_WITH_TIMEOUT(c.loading_label->isHidden(), 15000);
    // (and turning the local draw archive on, which needs no draws)
    QCOMPARE(EnabledEntries(Menu()), (QStringList{U(u8"导入开奖记录…"), U(u8"开启本地存档")}));
  }

  void reportIsCopiedAndSavedInTheChosenEncoding() {
    const WindowControls& c = StartWindowWithDraws(10);
    // The report goes into the box as GBK bytes with a CRLF line break.
    const std::string report = Gbk(u8"币安比特币分分彩 [1] 开奖号码 【12345】\r\n第二行 对");
    SetText(c.report_box, report);
    auto* exporter = window_->findChild<ReportExport*>();
    QVERIFY(exporter != nullptr);

    // Nothing selected in the box: only its own selection copy is off.
    QCOMPARE(EnabledEntries(exporter->MakeReportMenu(c.report_box)),
             (QStringList{U(u8"全选"), U(u8"复制报告"), U(u8"另存为文本文件…")}));
    Choose(exporter->MakeReportMenu(c.report_box), u8"复制报告");
    // The clipboard gets the report with the CRLF turned into a single newline.
    QCOMPARE(QGuiApplication::clipboard()->text(), U(u8"币安比特币分分彩 [1] 开奖号码 【12345】\n第二行 对"));

    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("gbk.txt")), ReportExport::kGbk};
    Choose(exporter->MakeReportMenu(c.report_box), u8"另存为文本文件…");
    // Saving as GBK writes the box's bytes unchanged. The dialog offers two filters, indexed by
    // kGbk and kUtf8.
    QCOMPARE(ReadAll(dir_->File(QStringLiteral("gbk.txt"))), QByteArray::fromStdString(report));
    QCOMPARE(services_->save_filters.size(), 2);
    QVERIFY(services_->save_filters[ReportExport::kGbk].contains(QStringLiteral("GBK")));
    QVERIFY(services_->save_filters[ReportExport::kUtf8].contains(QStringLiteral("UTF-8")));

    // With no extension given, .txt is added. The UTF-8 file keeps the CRLF and must have no byte
    // order mark, since the comparison is exact.
    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("utf8")), ReportExport::kUtf8};
    Choose(exporter->MakeReportMenu(c.report_box), u8"另存为文本文件…");
    QCOMPARE(ReadAll(dir_->File(QStringLiteral("utf8.txt"))), U(u8"币安比特币分分彩 [1] 开奖号码 【12345】\r\n第二行 对").toUtf8());

    // A folder that does not exist: the user is told, nothing is written.
    services_->save_answer = WindowServices::SaveChoice{dir_->File(QStringLiteral("none/r.txt")), ReportExport::kGbk};
    Choose(exporter->MakeReportMenu(c.report_box), u8"另存为文本文件…");
    // The message names the full path that could not be written.
    QCOMPARE(services_->messages, QStringList{U(u8"无法写入文件：") + dir_->File(QStringLiteral("none/r.txt"))});
  }

  void searchResultsAreCopied() {
    const WindowControls& c = StartWindowWithDraws(10);
    auto* exporter = window_->findChild<ReportExport*>();
    QVERIFY(exporter != nullptr);
    // The plan type's saved formulas fill the list at start; an empty list
    // has nothing to copy.
    DeleteAllItems(c.result_list);
    QCOMPARE(EnabledEntries(exporter->MakeResultMenu(c.result_list)), QStringList());
    for (const char* formula : {"A+B", "C*7", "E-1", "-A*3"}) {
      // Position -1 appends the item. Each row fills only its first three columns.
      const int item = InsertItem(c.result_list, formula, -1);
      SetItemText(c.result_list, item, 1, "90%");
      SetItemText(c.result_list, item, 2, Gbk(u8"个位"));
    }
    c.result_list->topLevelItem(1)->setSelected(true);
    Choose(exporter->MakeResultMenu(c.result_list), u8"复制选中行");
    // Every column is copied; the figure columns of rows the search did not
    // find stay empty.
    QCOMPARE(QGuiApplication::clipboard()->text(), U(u8"C*7\t90%\t个位\t\t\t\t\n"));
    Choose(exporter->MakeResultMenu(c.result_list), u8"复制全部行");
    // A cell a spreadsheet would take for a formula gets the apostrophe.
    QCOMPARE(QGuiApplication::clipboard()->text(), U(u8"A+B\t90%\t个位\t\t\t\t\nC*7\t90%\t个位\t\t\t\t\nE-1\t90%\t个位\t\t\t\t\n"
                                                   u8"'-A*3\t90%\t个位\t\t\t\t\n"));
  }

 private:
  // The menu is built fresh each call and the caller owns it; Choose and EnabledEntries delete it.
  // qFatal is used because a missing panel leaves nothing to build a menu for.
  QMenu* Menu() {
    auto* panel = window_->findChild<DrawImportExport*>();
    if (panel == nullptr) qFatal("no DrawImportExport");
    return panel->MakeMenu(ControlsOf(window_.get()).grid);
  }

  // Waits for count draws plus the extra grid row. qFatal stands in for QVERIFY, which cannot
  // return from a function that returns a value. The controls are returned as a copy.
  WindowControls StartWindowWithDraws(int count) {
    service_->SetReply(kStartCode, ServiceReply(MakeDraws(count, 800)));
    const WindowControls& c = StartWindow();
    if (!QTest::qWaitFor([&] { return c.grid->RowCount() == count + 1; }, 15000)) qFatal("no load");
    return c;
  }

  WindowControls StartWindow() {
    // The window is rebuilt for each start, on the fake services and the fake service's base URL.
    window_ = std::make_unique<MainWindow>(services_.get(), FeedStart(service_->BaseUrl(), [] { return 0; }));
    return StartFeedWindow(*window_);
  }
};

QTEST_MAIN(ImportExportWindowTest)
#include "feed_import_export_test.moc"
