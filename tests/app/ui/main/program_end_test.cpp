// The program's own window services: a message box shows its text literally;
// ending the program from inside the modal
// welcome window leaves its loop and tells the entry to return the exit code.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/window_services.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

class ProgramEndTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs first: a message may carry data from a server or a file.
  void messageBoxShowsItsTextLiterally() {
    QtWindowServices services;
    QWidget main_window;
    main_window.show();
    for (const QString& text : {QStringLiteral("<b>x</b>"), QStringLiteral("<img src=\"/dev/zero\">")}) {
      Qt::TextFormat format = Qt::RichText;
      QString shown;
      QTimer::singleShot(0, &main_window, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          format = box->textFormat();
          shown = box->text();
          box->accept();
        }
      });
      // A guard so a fault cannot hang the test.
      QTimer::singleShot(5000, &main_window, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      });
      services.ShowMessage(&main_window, text);
      QCOMPARE(format, Qt::PlainText);
      QCOMPARE(shown, text);
    }
  }

  // One function: once the program has been told to end, no further event
  // loop may run in this process.
  void endingFromTheModalWelcomeWindow() {
    QtWindowServices services;
    QWidget main_window;
    main_window.show();

    // 退出 ends the program without closing the window itself: the modal run
    // still returns, and the entry is told the exit code. The servers' port is
    // out of range, so a connection, should it start first, fails at once
    // without leaving the machine.
    const WelcomeServers unreachable{"http://127.0.0.1:70000/", "http://127.0.0.1:70000/", 1};
    WelcomeWindow welcome(&services, &main_window, unreachable);
    bool shown_when_pressed = false;
    QTimer::singleShot(0, &welcome, [&] {
      shown_when_pressed = welcome.isVisible();
      QTest::mouseClick(welcome.Controls().exit_button, Qt::LeftButton);
    });
    // A guard so a fault cannot hang the test; it would leave its mark.
    QTimer::singleShot(5000, &welcome, [&] { welcome.done(QDialog::Accepted); });
    services.RunModal(&welcome);
    QVERIFY(shown_when_pressed);
    QVERIFY(services.EndRequested());
    QCOMPARE(services.ExitCode(), 0);
    // Not closed (neither by 退出 nor by the guard): the loop was left.
    QVERIFY(welcome.isVisible());
    QVERIFY(welcome.result() != QDialog::Accepted);

    // Nothing is run modally any more once the end has been requested.
    WelcomeWindow later(&services, &main_window, unreachable);
    services.RunModal(&later);
    QVERIFY(!later.isVisible());
  }
};

QTEST_MAIN(ProgramEndTest)
#include "program_end_test.moc"
