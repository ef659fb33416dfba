// Leaving the welcome window: every way out but 进入软件 ends the program
// while 进入软件 is disabled; 退出 always ends it.
#include <QPushButton>

#include "app/ui/welcome_window.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

// Registers the vector type so the data table below can carry each row's expected exit codes
// through QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

class WelcomeWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the way out, whether 进入软件 is enabled at that moment, the exit codes
  // FakeServices should record (empty means the program goes on), and the dialog result, where -1
  // means the window was never ended through a result.
  void leaving_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("enterEnabled");
    QTest::addColumn<std::vector<int>>("exitCodes");
    QTest::addColumn<int>("result");
    const std::vector<int> ends{0};
    const std::vector<int> goes_on;
    QTest::newRow("close box, enter disabled") << "close" << false << ends << int(QDialog::Rejected);
    QTest::newRow("close box, enter enabled") << "close" << true << goes_on << int(QDialog::Rejected);
    QTest::newRow("escape, enter disabled") << "escape" << false << ends << int(QDialog::Rejected);
    QTest::newRow("escape, enter enabled") << "escape" << true << goes_on << int(QDialog::Rejected);
    // The exit button records exit code 0 whether or not 进入软件 is enabled, yet leaves the result at
    // its preset -1.
    QTest::newRow("exit button, enter disabled") << "exit" << false << ends << -1;
    QTest::newRow("exit button, enter enabled") << "exit" << true << ends << -1;
    QTest::newRow("enter button") << "enter" << true << goes_on << int(QDialog::Accepted);
  }

  void leaving() {
    QFETCH(QString, how);
    QFETCH(bool, enterEnabled);
    QFETCH(std::vector<int>, exitCodes);
    QFETCH(int, result);

    FakeServices services;
    QWidget main_window;
    main_window.show();
    WelcomeWindow welcome(&services, &main_window);
    // Preset to -1 so a way out that sets no result can be told apart from Rejected (0) and
    // Accepted (1).
    welcome.setResult(-1);
    welcome.show();
    QVERIFY(QTest::qWaitForWindowExposed(&welcome));
    // Set after the window is exposed, so the row's state is the one the ways out meet.
    welcome.Controls().enter_button->setEnabled(enterEnabled);

    if (how == "close") {
      welcome.close();
    } else if (how == "escape") {
      QTest::keyClick(&welcome, Qt::Key_Escape);
    } else if (how == "exit") {
      QTest::mouseClick(welcome.Controls().exit_button, Qt::LeftButton);
    } else {
      QTest::mouseClick(welcome.Controls().enter_button, Qt::LeftButton);
    }

    QCOMPARE(services.exit_codes, exitCodes);
    QCOMPARE(welcome.result(), result);
    // Visibility is only checked for rows that set a result; rows left at -1 make no claim about
    // it.
    if (result != -1) QVERIFY(!welcome.isVisible());
  }

  // With no setEnabled call, the button is disabled as the window first shows it: a click neither
  // closes the window nor records an exit code, and a null main window is enough for this.
  void disabledEnterButtonIgnoresClicks() {
    FakeServices services;
    WelcomeWindow welcome(&services, nullptr);
    welcome.show();
    QVERIFY(QTest::qWaitForWindowExposed(&welcome));
    QTest::mouseClick(welcome.Controls().enter_button, Qt::LeftButton);
    QVERIFY(welcome.isVisible());
    QVERIFY(services.exit_codes.empty());
  }
};

QTEST_MAIN(WelcomeWindowTest)
#include "welcome_window_test.moc"
