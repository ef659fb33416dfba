// The window's texts take no font file beyond the ones they are drawn in:
// a line edit made with Chinese text does not lay it out first in the
// default font (whose fallback for Chinese is another font file), and the
// headers of the grid and the search list measure their captions in the face
// they paint them with, at the same sizes as before, without opening the
// bold face. Each check watches which font files the process has mapped, so
// the order of the checks matters: nothing before them may load a face they
// look for.
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>

#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/section_header.h"
#include "app/ui/widgets/ui_build.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// The font files mapped into the process now.
QSet<QString> MappedFontFiles() {
  QSet<QString> files;
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return files;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const int path = line.indexOf('/');
    if (path < 0) continue;
    const QString file = QString::fromLocal8Bit(line.mid(path));
    if (file.contains(QStringLiteral("/fonts/"))) files.insert(file);
  }
  return files;
}

QStringList Added(const QSet<QString>& before, const QSet<QString>& after) {
  QStringList added;
  for (const QString& file : after) {
    if (!before.contains(file)) added.append(file);
  }
  return added;
}

const char8_t* const kCaptions[] = {u8"开奖期号", u8"开奖号", u8"时间", u8"当前公式[双击使用]", u8"准确率",
                                    u8"Ab 12", u8""};

}  // namespace

class WindowFontTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
#ifdef Q_OS_WIN
    const QByteArray test = QTest::currentTestFunction();
    if (test == "lineEditWithChineseTextUsesTheWindowFontOnly" || test == "headersMeasureWithoutTheBoldFace") {
      QSKIP("the mapped font files are read from /proc, which Windows does not have");
    }
#endif
  }

  void lineEditWithChineseTextUsesTheWindowFontOnly() {
    QWidget window;
    window.setFont(WindowFont());
    // The window font's own file, loaded as any caption of the window does,
    // and the default font's (a line edit is made in it, empty).
    QVERIFY(QFontMetrics(window.font()).horizontalAdvance(U(u8"岚栖对错")) > 0);
    QVERIFY(QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("Ab")) > 0);
    const QSet<QString> before = MappedFontFiles();
    QVERIFY(!before.isEmpty());

    QLineEdit* edit = MakeEdit(&window, u8"发布前缀编辑框", u8"岚栖对错", {0, 0, 100, 20});
    QCOMPARE(edit->text(), U(u8"岚栖对错"));
    QCOMPARE(edit->cursorPosition(), 0);
    QVERIFY(!edit->isModified());
    QVERIFY(!edit->isUndoAvailable());
    QCOMPARE(edit->font(), window.font());
    QCOMPARE(Added(before, MappedFontFiles()), QStringList());
  }

  void headersMeasureWithoutTheBoldFace() {
    QWidget window;
    window.setFont(WindowFont());
    QVERIFY(QFontMetrics(window.font()).horizontalAdvance(U(u8"开奖期号")) > 0);
    const QSet<QString> before = MappedFontFiles();
    HistoryGrid grid(&window);
    grid.InsertColumn(G(u8"开奖期号"));
    grid.InsertColumn(G(u8"开奖号"));
    grid.InsertColumn(G(u8"时间"));
    QTreeWidget list(&window);
    SectionHeader::InstallOn(&list);
    list.setHeaderLabels({U(u8"当前公式[双击使用]"), U(u8"准确率"), U(u8"类型")});

    QVERIFY(grid.horizontalHeader()->sizeHint().height() > 0);
    QVERIFY(list.header()->sizeHint().height() > 0);
    for (int i = 0; i < 3; ++i) QVERIFY(list.header()->sectionSizeHint(i) > 0);
    QCOMPARE(Added(before, MappedFontFiles()), QStringList());
  }

  // What the views gave their own headers is kept, and in the window's
  // monospaced font every caption measures as Qt's header measures it.
  void sectionSizesMatchQtsHeader_data() {
    QTest::addColumn<QString>("caption");
    for (const char8_t* caption : kCaptions) QTest::newRow(reinterpret_cast<const char*>(caption)) << U(caption);
  }
  void sectionSizesMatchQtsHeader() {
    QFETCH(QString, caption);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({caption, caption + U(u8"号")});
    QTableView plain;
    QTableView measured;
    QTreeView tree;
    for (QWidget* view : {static_cast<QWidget*>(&plain), static_cast<QWidget*>(&measured),
                          static_cast<QWidget*>(&tree)}) {
      view->setFont(WindowFont());
    }
    SectionHeader::InstallOn(&measured);
    SectionHeader::InstallOn(&tree);
    plain.setModel(&model);
    measured.setModel(&model);
    tree.setModel(&model);
    QVERIFY(qobject_cast<SectionHeader*>(measured.horizontalHeader()) != nullptr);
    QVERIFY(qobject_cast<SectionHeader*>(measured.verticalHeader()) != nullptr);
    QVERIFY(qobject_cast<SectionHeader*>(tree.header()) != nullptr);
    QVERIFY(measured.horizontalHeader()->sectionsClickable());
    QVERIFY(measured.horizontalHeader()->highlightSections());
    QVERIFY(tree.header()->sectionsMovable());
    QVERIFY(tree.header()->stretchLastSection());
    QCOMPARE(tree.header()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(measured.horizontalHeader()->sectionSizeHint(i), plain.horizontalHeader()->sectionSizeHint(i));
    }
    QCOMPARE(measured.verticalHeader()->sectionSizeHint(0), plain.verticalHeader()->sectionSizeHint(0));
    QCOMPARE(measured.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    QCOMPARE(measured.verticalHeader()->sizeHint(), plain.verticalHeader()->sizeHint());
  }

  // A section measured once is measured again when its caption or its font
  // changes, and then still as Qt's header measures it.
  void sectionSizesFollowCaptionAndFont() {
    QStandardItemModel model(1, 2);
    QTableView plain;
    QTableView measured;
    for (QTableView* view : {&plain, &measured}) view->setFont(WindowFont());
    SectionHeader::InstallOn(&measured);
    plain.setModel(&model);
    measured.setModel(&model);
    const auto same = [&] {
      for (int i = 0; i < 2; ++i) {
        if (measured.horizontalHeader()->sectionSizeHint(i) != plain.horizontalHeader()->sectionSizeHint(i)) {
          return false;
        }
      }
      return measured.horizontalHeader()->sizeHint() == plain.horizontalHeader()->sizeHint();
    };
    model.setHorizontalHeaderLabels({U(u8"类型"), U(u8"号")});
    QVERIFY(same());
    const int short_width = measured.horizontalHeader()->sectionSizeHint(0);
    model.setHorizontalHeaderLabels({U(u8"当前公式[双击使用]"), U(u8"号")});
    QVERIFY(measured.horizontalHeader()->sectionSizeHint(0) > short_width);
    QVERIFY(same());
    const int header_height = measured.horizontalHeader()->sizeHint().height();
    QFont larger = WindowFont();
    larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
    for (QTableView* view : {&plain, &measured}) view->setFont(larger);
    QVERIFY(measured.horizontalHeader()->sizeHint().height() > header_height);
    QVERIFY(same());
    QFont smaller = larger;
    smaller.setPixelSize(QFontInfo(larger).pixelSize() / 3);
    model.setHeaderData(1, Qt::Horizontal, smaller, Qt::FontRole);
    QVERIFY(same());
    model.setHorizontalHeaderLabels({U(u8"类型"), U(u8"号")});
    QVERIFY(same());
  }
};

QTEST_MAIN(WindowFontTest)
#include "window_font_test.moc"
