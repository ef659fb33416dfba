// The link labels (重新载入记录, 切换彩种, 搜索新公式) are used like buttons:
// from the mouse, from the keyboard once the tab key reaches them, and from
// screen readers and UI automation tools, which see a named push button with
// a press action.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/link_label.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

class LinkLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void keysThatPress_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("presses");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
  }

  void keysThatPress() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, presses);
    LinkLabel link(U(u8"重新载入记录"));
    QSignalSpy spy(&link, &LinkLabel::pressed);
    QTest::keyClick(&link, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.count(), presses ? 1 : 0);
  }

  void mouseLeftButtonPresses() {
    LinkLabel link(U(u8"切换彩种"));
    link.resize(80, 20);
    QSignalSpy spy(&link, &LinkLabel::pressed);
    QTest::mousePress(&link, Qt::RightButton);
    QCOMPARE(spy.count(), 0);
    QTest::mousePress(&link, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
  }

  // The tab key reaches the link between two edit boxes, and Space then
  // presses it; a click leaves the focus where it was.
  void tabKeyReachesTheLink() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    auto* link = new LinkLabel(U(u8"搜索新公式"), &window);
    auto* after = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(link);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    QSignalSpy spy(link, &LinkLabel::pressed);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), link);
    QTest::keyClick(link, Qt::Key_Space);
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(link, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(QApplication::focusWidget(), after);
  }

  // Announced as a push button named after the caption; its press action
  // presses it, and a disabled link offers none.
  void announcedAsANamedButton() {
    LinkLabel link(U(u8"重新载入记录"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&link);
    QVERIFY(face != nullptr);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->text(QAccessible::Name), U(u8"重新载入记录"));
    QVERIFY(face->state().focusable);
    QAccessibleActionInterface* actions = face->actionInterface();
    QVERIFY(actions != nullptr);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy spy(&link, &LinkLabel::pressed);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 1);

    link.setEnabled(false);
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 1);
  }

  // In the main window each link is a tab stop, announced by its caption.
  void mainWindowLinksAreButtons() {
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    for (const auto& [name, caption] : {std::pair{u8"重新载入记录超级链接框", u8"重新载入记录"},
                                        std::pair{u8"切换彩种超级链接框", u8"切换彩种"},
                                        std::pair{u8"搜索新公式超级链接框", u8"搜索新公式"}}) {
      auto* link = qobject_cast<LinkLabel*>(Find(&window, name));
      QVERIFY2(link != nullptr, qPrintable(U(name)));
      QVERIFY((link->focusPolicy() & Qt::TabFocus) != 0);
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(link);
      QCOMPARE(face->role(), QAccessible::Button);
      QCOMPARE(face->text(QAccessible::Name), U(caption));
    }
  }
};

QTEST_MAIN(LinkLabelTest)
#include "link_label_test.moc"
