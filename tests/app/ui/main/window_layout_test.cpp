// The two windows as laid out: every control found by its name, in its place
// relative to its parent, with its initial text, state and look.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/ui/main/main_window.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/link_label.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// One expected control: where it sits relative to an ancestor, its size, its text and whether it
// was explicitly hidden.
struct Placed {
  const char8_t* ancestor;  // the control the place is relative to; u8"" = the window
  const char8_t* name;
  // x and y are the control's top-left corner in the ancestor's coordinates, not its direct
  // parent's; width and height are its own size.
  int x, y, width, height;
  const char8_t* text;  // nullptr: the control has no text of its own
  // Compared with isHidden, which reports an explicit hide on this control, not whether an
  // ancestor or a page of the tab control is showing.
  bool hidden;
};

// The control's text as the system reads it.
QString ShownText(QWidget* w) {
  // A LinkLabel is a QLabel (the main window's link fields are found among its QLabel children),
  // so link labels are read here by their label text.
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  // The plain-text box is read through Text and decoded with FromGbk, so the expected text must
  // survive that round trip, including the trailing CRLF in the report box row.
  if (auto* box = qobject_cast<QPlainTextEdit*>(w)) return FromGbk(Text(box));
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  // Any other widget type gives an empty string, which matches a row whose text is u8"" but not
  // one with real text.
  return QString();
}

// Checks each row in order against the live widget tree; rows name their ancestor by object name,
// so an ancestor must be findable under the window.
void CheckPlaces(QWidget* window, const std::vector<Placed>& rows) {
  for (const Placed& row : rows) {
    const QString name = U(row.name);
    QWidget* w = Find(window, row.name);
    QVERIFY2(w != nullptr, qPrintable(name));
    // An empty ancestor name means positions are relative to the window itself.
    QWidget* ancestor = std::u8string_view(row.ancestor).empty() ? window : Find(window, row.ancestor);
    QVERIFY2(ancestor != nullptr && ancestor->isAncestorOf(w), qPrintable(name));
    // mapTo adds offsets along the parent chain, so nesting composes: 外形框4 at (92,12) in 外形框2, at
    // (127,18) in 分组框1, at (264,8) in the window, lies at (483,38) in window coordinates.
    QCOMPARE(w->mapTo(ancestor, QPoint(0, 0)), QPoint(row.x, row.y));
    QCOMPARE(w->size(), QSize(row.width, row.height));
    QVERIFY2(w->isHidden() == row.hidden, qPrintable(name));
    // A null text skips the text check entirely, while an empty text requires the control to show
    // nothing.
    if (row.text != nullptr) QCOMPARE(ShownText(w), U(row.text));
    // Nothing sticks out of the window's client area.
    const QRect in_window(w->mapTo(window, QPoint(0, 0)), w->size());
    // window->rect() starts at (0,0), so the control's window-relative rectangle must fit inside
    // the client size, whatever frame the platform adds outside it.
    QVERIFY2(window->rect().contains(in_window), qPrintable(name));
  }
}

}  // namespace

// Each test slot gets a freshly built and shown main window, so changes one slot makes (tab index,
// label texts) never reach the next.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // The services are replaced before the window is built because the window receives only their
    // raw pointer.
    services_ = std::make_unique<FakeServices>();
    window_ = std::make_unique<MainWindow>(services_.get());
    window_->show();
    // Positions and sizes are read only after the window is exposed, once show has laid it out.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  // Only the window is destroyed here; the services it points to live until the next init replaces
  // them or the test object is destroyed, so the window never outlives them.
  void cleanup() { window_.reset(); }

  void mainWindowPlaces() {
    QCOMPARE(window_->pos(), QPoint(50, 50));
    QCOMPARE(window_->windowTitle(), U(u8"岚栖数字彩计划软件"));
    // Parents come before their children in most rows, but order only matters for readability:
    // every row is resolved by name.
    CheckPlaces(window_.get(), {
        {u8"", u8"分组框2", 8, 8, 248, 536, u8"历史开奖记录", false},
        {u8"分组框2", u8"显示正在读入标签", 24, 216, 208, 24, u8"正在读入开奖记录...", false},
        {u8"分组框2", u8"开奖记录状态标签", 8, 456, 232, 40, u8"", true},
        {u8"分组框2", u8"表格", 8, 20, 232, 476, nullptr, false},
        {u8"分组框2", u8"外形框9", 8, 498, 232, 30, nullptr, false},
        {u8"外形框9", u8"重新载入记录超级链接框", 136, 4, 84, 20, u8"重新载入记录", false},
        {u8"外形框9", u8"记数标签", 80, 2, 40, 24, u8"0", false},
        {u8"外形框9", u8"标签17", 8, 2, 80, 24, u8"当前记录数：", false},
        {u8"", u8"分组框1", 264, 8, 448, 88, u8"实时开奖", false},
        {u8"分组框1", u8"切换彩种超级链接框", 6, 62, 122, 20, u8"切换彩种", false},
        {u8"分组框1", u8"彩种标签", 6, 37, 122, 26, u8"币安比特币分分彩", false},
        {u8"分组框1", u8"标签19", 6, 18, 122, 20, u8"当前彩种", false},
        {u8"分组框1", u8"外形框2", 127, 18, 313, 64, nullptr, false},
        {u8"外形框2", u8"彩种代码标签", 121, 0, 96, 16, u8"标签", true},
        {u8"外形框2", u8"计时标签", 12, 42, 77, 16, u8"---", false},
        {u8"外形框2", u8"标签2", 4, 26, 85, 16, u8"当前实时检测", false},
        {u8"外形框2", u8"期号标签", 6, 8, 83, 16, u8"20180407-1256", false},
        {u8"外形框2", u8"外形框4", 92, 12, 40, 40, nullptr, false},
        {u8"外形框2", u8"外形框5", 136, 12, 40, 40, nullptr, false},
        {u8"外形框2", u8"外形框6", 180, 12, 40, 40, nullptr, false},
        {u8"外形框2", u8"外形框7", 224, 12, 40, 40, nullptr, false},
        {u8"外形框2", u8"外形框3", 268, 12, 40, 40, nullptr, false},
        {u8"外形框4", u8"标1", 11, 4, 20, 32, u8"1", false},
        {u8"外形框5", u8"标2", 11, 4, 20, 32, u8"2", false},
        {u8"外形框6", u8"标3", 11, 4, 20, 32, u8"3", false},
        {u8"外形框7", u8"标4", 11, 4, 20, 32, u8"4", false},
        {u8"外形框3", u8"标5", 11, 4, 20, 32, u8"5", false},
        {u8"", u8"分组框3", 264, 96, 448, 448, u8"", false},
        {u8"分组框3", u8"编辑框", 8, 16, 432, 296,
         u8"软件绿色无毒，请放心使用，如有误报病毒之类的，请加入到信任列表中。\r\n", false},
        {u8"分组框3", u8"分组框7", 8, 320, 432, 120, u8"发布设置", false},
        {u8"分组框7", u8"标签4", 8, 16, 56, 24, u8"当前公式：", false},
        {u8"分组框7", u8"计划公式编辑框", 72, 16, 104, 20, u8"ABC69+985*8D-EE2", false},
        {u8"分组框7", u8"标签9", 8, 40, 80, 24, u8"发布签名：", false},
        {u8"分组框7", u8"发布前缀编辑框", 72, 40, 208, 20, u8"岚栖", false},
        {u8"分组框7", u8"备注编辑框", 8, 64, 272, 54, u8"岚栖计划软件提供，计划供参考。", false},
        {u8"分组框7", u8"标签7", 184, 16, 56, 24, u8"文字颜色：", false},
        {u8"分组框7", u8"颜色选择器1", 240, 16, 40, 20, nullptr, false},
        {u8"分组框7", u8"标签8", 288, 14, 104, 24, u8"显示最近计划条数：", false},
        {u8"分组框7", u8"显示计划条数编辑框", 392, 16, 32, 20, u8"10", false},
        {u8"分组框7", u8"标签6", 288, 38, 56, 24, u8"正确提示：", false},
        {u8"分组框7", u8"对编辑框", 344, 38, 80, 20, u8"对", false},
        {u8"分组框7", u8"标签10", 288, 58, 56, 24, u8"错误提示：", false},
        {u8"分组框7", u8"错编辑框", 344, 60, 80, 20, u8"错", false},
        {u8"分组框7", u8"标签11", 288, 76, 56, 24, u8"未开提示：", false},
        {u8"分组框7", u8"未编辑框", 288, 97, 136, 20, u8"准备...", false},
        {u8"", u8"高级选择夹1", 720, 8, 264, 456, nullptr, false},
        {u8"高级选择夹1", u8"定位单选框", 8, 24, 48, 24, u8"定位", false},
        {u8"高级选择夹1", u8"二码单选框", 58, 24, 48, 24, u8"二码", false},
        {u8"高级选择夹1", u8"三码单选框", 108, 24, 48, 24, u8"三码", false},
        {u8"高级选择夹1", u8"四码单选框", 158, 24, 48, 24, u8"四码", false},
        {u8"高级选择夹1", u8"五码单选框", 208, 24, 48, 24, u8"五码", false},
        {u8"高级选择夹1", u8"标签93", 8, 51, 56, 24, u8"计划类型：", false},
        {u8"高级选择夹1", u8"计划位置组合框1", 64, 48, 192, 20, u8"个位", false},
        {u8"高级选择夹1", u8"标签15", 8, 72, 56, 24, u8"验证开始：", false},
        {u8"高级选择夹1", u8"找验证开始组合框", 64, 72, 104, 20, u8"201804071234", false},
        {u8"高级选择夹1", u8"标签1", 172, 72, 40, 24, u8"准确率：", false},
        {u8"高级选择夹1", u8"准确率编辑框", 224, 72, 32, 20, u8"90", false},
        {u8"高级选择夹1", u8"标签13", 8, 96, 56, 24, u8"计划期数：", false},
        {u8"高级选择夹1", u8"方案期数编辑框", 68, 96, 56, 20, u8"3", false},
        {u8"高级选择夹1", u8"标签14", 140, 96, 56, 24, u8"计划号数：", false},
        {u8"高级选择夹1", u8"方案胆数编辑框", 200, 96, 56, 20, u8"5", false},
        {u8"高级选择夹1", u8"搜索列表框", 8, 120, 248, 280, nullptr, false},
        {u8"高级选择夹1", u8"找公式编辑框", 8, 416, 160, 28, u8"", false},
        {u8"高级选择夹1", u8"搜索新公式超级链接框", 176, 416, 80, 32, u8"搜索新公式", false},
        {u8"", u8"彩种列表框", 271, 72, 120, 144, nullptr, true},
        {u8"", u8"外形框1", 728, 480, 128, 56, nullptr, false},
        {u8"外形框1", u8"开始计划", 8, 8, 112, 40, u8"开始计划", false},
        {u8"", u8"外形框8", 864, 480, 128, 56, nullptr, false},
        {u8"外形框8", u8"结束按钮", 8, 8, 112, 40, u8"退出程序", false},
    });
    // The about page's controls, placed like the others relative to the tab
    // control, once that page is shown.
    window_->Controls().tabs->setCurrentIndex(1);
    // Lets the tab change's show and layout events run before the about page's controls are
    // measured.
    QCoreApplication::processEvents();
    CheckPlaces(window_.get(), {
        {u8"高级选择夹1", u8"标签3", 8, 40, 248, 24, u8"岚栖数字彩计划软件", false},
        {u8"高级选择夹1", u8"版本号标签", 144, 72, 88, 24, u8"版本号：1.1.0", false},
    });
    // The third page, 统计, shows the statistics of the latest plan run.
    QCOMPARE(window_->Controls().tabs->count(), 3);
    QCOMPARE(window_->Controls().tabs->tabText(0), U(u8"选择方案"));
    QCOMPARE(window_->Controls().tabs->tabText(1), U(u8"关于软件"));
    QCOMPARE(window_->Controls().tabs->tabText(2), U(u8"统计"));
  }

  void mainWindowStatesAndLooks() {
    const MainControls& c = window_->Controls();
    // Only 定位 is checked.
    for (std::size_t i = 0; i < c.plan_type_buttons.size(); ++i) {
      // Only the first button of plan_type_buttons, index 0, is checked; every later index must be
      // unchecked.
      QCOMPARE(c.plan_type_buttons[i]->isChecked(), i == 0);
    }
    QStringList positions;
    for (int i = 0; i < c.position_combo->count(); ++i) positions << c.position_combo->itemText(i);
    QCOMPARE(positions, (QStringList{U(u8"个位"), U(u8"十位"), U(u8"百位"), U(u8"千位"), U(u8"万位")}));
    QCOMPARE(c.verify_start_combo->count(), 0);
    // The combo has no items and no selection, yet shows an edit text, so that text was set
    // directly rather than chosen from a list.
    QCOMPARE(Selection(c.verify_start_combo), -1);
    QCOMPARE(EditText(c.verify_start_combo), std::string("201804071234"));

    QStringList lotteries;
    for (int i = 0; i < c.lottery_list->count(); ++i) lotteries << c.lottery_list->item(i)->text();
    QCOMPARE(lotteries,
             (QStringList{U(u8"币安比特币分分彩"), U(u8"币安比特币五分彩"), U(u8"币安以太币分分彩"),
                          U(u8"币安以太币五分彩"), U(u8"哈希分分彩"), U(u8"哈希三分彩"), U(u8"哈希五分彩"),
                          U(u8"欧易比特币分分彩"), U(u8"欧易比特币五分彩"), U(u8"欧易以太币五分彩")}));
    // No lottery is selected at start even though the list is filled.
    QCOMPARE(Selection(c.lottery_list), -1);
    QCOMPARE(c.lottery_list->viewport()->cursor().shape(), Qt::PointingHandCursor);

    // The report box: read-only, its text in 0x8050FF; the picker shows that colour.
    QVERIFY(c.report_box->isReadOnly());
    // Together with the next line, this shows the stored value's low byte is red: 0x8050FF gives
    // red 0xFF=255, green 0x50=80, blue 0x80=128.
    QCOMPARE(TextColour(c.report_box), 0x8050FFu);
    QCOMPARE(c.report_box->palette().color(QPalette::Text), QColor(255, 80, 128));
    // The picker reports the same stored value, not the palette's QColor.
    QCOMPARE(c.colour_picker->Colour(), 0x8050FFu);
    QCOMPARE(c.report_box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(c.remark_edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(!c.remark_edit->isReadOnly());

    // The search formula box can't be typed into.
    QVERIFY(c.search_formula_edit->isReadOnly());
    QVERIFY(c.search_formula_edit->alignment().testFlag(Qt::AlignHCenter));
    // Typing into a read-only line edit changes nothing, so the text stays empty; this also
    // confirms the box starts empty.
    QTest::keyClicks(c.search_formula_edit, QStringLiteral("A+B"));
    QCOMPARE(c.search_formula_edit->text(), QString());

    // The search result list: its three columns with their headings and
    // widths, then the four columns of figures beside them.
    QCOMPARE(c.result_list->columnCount(), 7);
    const QStringList headings{U(u8"当前公式[双击使用]"), U(u8"准确率"), U(u8"类型")};
    // Only the first three columns have fixed widths to check; the four figure columns after them
    // are checked by heading only.
    const int widths[] = {126, 48, 48};
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(c.result_list->headerItem()->text(i), headings[i]);
      QCOMPARE(c.result_list->columnWidth(i), widths[i]);
    }
    const QStringList figure_headings{U(u8"已完成"), U(u8"随机基准"), U(u8"检验窗口"), U(u8"校正概率")};
    // The figure headings occupy columns 3 to 6, after the three text columns.
    for (int i = 0; i < 4; ++i) QCOMPARE(c.result_list->headerItem()->text(3 + i), figure_headings[i]);
    QCOMPARE(ItemCount(c.result_list), 0);
    // The holdout option starts off: the search accepts as it always has.
    QVERIFY(!c.holdout_check->isChecked());
    QCOMPARE(c.holdout_check->text(), U(u8"检验窗口也须达到准确率"));

    // The grid has no rows or columns before the window's creation handler.
    QCOMPARE(c.grid->RowCount(), 0);
    QCOMPARE(c.grid->ColumnCount(), 0);

    // The draw timer is created and named but not started when the window is built.
    QVERIFY(!c.draw_timer->isActive());
    QCOMPARE(c.draw_timer->objectName(), U(u8"开奖时钟"));
  }

  void digitLabelsUseTheBoldKaiFace() {
    for (const QLabel* digit : window_->Controls().digit_labels) {
      // QFontInfo reports the face actually matched, so these checks fail if the requested Kai
      // face isn't installed and another is substituted.
      const QFontInfo face(digit->font());
      QCOMPARE(face.family(), QStringLiteral("AR PL UKai CN"));
      QCOMPARE(face.pixelSize(), 35);
      QVERIFY(digit->font().bold());
    }
    // Every other text uses a face with Chinese characters.
    const QFontInfo other(window_->Controls().report_box->font());
    // Checked on the report box as one sample of the window's other texts; the face chosen there
    // must carry CJK in its family name.
    QVERIFY2(other.family().contains(QStringLiteral("CJK")), qPrintable(other.family()));
  }

  void linkLabelsLookAndReactLikeLinks() {
    const MainControls& c = window_->Controls();
    for (LinkLabel* link : {c.reload_link, c.switch_link, c.search_link}) {
      QVERIFY(link->font().underline());
      QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
      // A new spy for each link, so each count starts at zero and counts only that link's presses.
      QSignalSpy pressed(link, &LinkLabel::pressed);
      QTest::mousePress(link, Qt::RightButton);
      // A right-button press must not emit pressed; the left-button press that follows must emit
      // it exactly once.
      QCOMPARE(pressed.count(), 0);
      QTest::mousePress(link, Qt::LeftButton);
      QCOMPARE(pressed.count(), 1);
    }
  }

  // Every label of the main window may show data from the draw service or
  // the settings file: each shows its caption literally, never as markup
  // (an <img> would make it open the file it names).
  void everyMainWindowLabelIsPlainText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold markup") << QStringLiteral("<b>x</b>");
    QTest::newRow("image of a local file") << QStringLiteral("<img src=\"/dev/zero\">");
  }
  void everyMainWindowLabelIsPlainText() {
    QFETCH(QString, text);
    const QList<QLabel*> labels = window_->findChildren<QLabel*>();
    // A lower bound, so adding labels does not break the test, while an empty or partial search
    // would.
    QVERIFY(labels.size() >= 30);
    QVERIFY(labels.contains(window_->Controls().issue_label));
    // The link labels are QLabels too and are covered by the same plain-text rule.
    QVERIFY(labels.contains(window_->Controls().switch_link));
    for (QLabel* label : labels) {
      const QString name = label->objectName();
      // Checked first: a label that still detected markup would now load the file.
      QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(name));
      // With PlainText set, the markup is stored and returned verbatim, so text() equals what was
      // set.
      label->setText(text);
      QCOMPARE(label->text(), text);
    }
  }

  void welcomeWindowLayout() {
    // Checked as laid out: shown, but before its event loop runs the
    // connection, which would change the notice box and the enter button. The
    // servers' port is out of range, so nothing could leave the machine anyway.
    const WelcomeServers unreachable{"http://127.0.0.1:70000/", "http://127.0.0.1:70000/", 1};
    // The welcome window is parented to the main window, which the parentWidget check below relies
    // on.
    WelcomeWindow welcome(services_.get(), window_.get(), unreachable);
    welcome.show();
    QCOMPARE(welcome.windowTitle(), U(u8"欢迎使用"));
    QVERIFY(welcome.isModal());
    QCOMPARE(welcome.parentWidget(), window_.get());
    // Its position is compared with the same (50,50) as the main window's.
    QCOMPARE(welcome.pos(), QPoint(50, 50));
    CheckPlaces(&welcome, {
        {u8"", u8"分组框1", 16, 8, 504, 256, u8"软件公告", false},
        {u8"分组框1", u8"编辑框1", 8, 24, 480, 224, u8"程序正在连接服务器，请稍候......", false},
        {u8"", u8"服务器地址标签", 24, 256, 480, 16, u8"标签", true},
        {u8"", u8"标签1", 160, 282, 72, 16, u8"选择服务器：", false},
        {u8"", u8"组合框1", 232, 280, 92, 20, u8"主服务器", false},
        {u8"", u8"编辑框2", 16, 280, 120, 32, nullptr, false},
        {u8"", u8"进入软件", 336, 272, 80, 32, u8"进入软件", false},
        {u8"", u8"退出", 432, 272, 80, 32, u8"退出", false},
    });
    const WelcomeControls& c = welcome.Controls();
    // Still disabled because the event loop has not run since show, so the connection has not
    // changed it.
    QVERIFY(!c.enter_button->isEnabled());
    QVERIFY(c.exit_button->isEnabled());
    QCOMPARE(c.server_combo->count(), 2);
    // Index 0 is the main server, shown as the combo's current text in the layout rows; index 1 is
    // the backup.
    QCOMPARE(c.server_combo->itemText(1), U(u8"备用服务器"));
    QVERIFY(c.notice_box->isReadOnly());
    QCOMPARE(TextColour(c.notice_box), 0x00FFFFu);
    // The notice box is checked for both a text colour and a background (Base) colour.
    QCOMPARE(c.notice_box->palette().color(QPalette::Base), QColor(16, 41, 17));
    QVERIFY(c.contact_box->isReadOnly());
    // With no frame and read-only, the contact box reads as plain text inside the window.
    QCOMPARE(c.contact_box->frameShape(), QFrame::NoFrame);
    QCOMPARE(TextColour(c.contact_box), 0x0000FFu);
    // The contact text must have exactly two CRLF-separated lines; only their prefixes are fixed,
    // not what follows them.
    const QStringList contact = FromGbk(Text(c.contact_box)).split(QStringLiteral("\r\n"));
    QCOMPARE(contact.size(), 2);
    QVERIFY(contact[0].startsWith(U(u8"客服 QQ：")));
    QVERIFY(contact[1].startsWith(U(u8"下载Q群：")));
  }

 private:
  // Declared before window_, so when the test object is destroyed the window goes first and the
  // services it points to go after it.
  std::unique_ptr<FakeServices> services_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
