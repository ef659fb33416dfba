// Ending the program from the modal welcome window while a connection waits
// for a server that does not answer, with the program's own window services:
// the waiting request is given up at once, no further event is processed, the
// second request is not sent, and the modal run returns with the end
// requested and exit code 0, long before the request's time-out.
#include <QPushButton>

#include "app/ui/widgets/window_services.h"
#include "support/request_routine_peer.h"
#include "welcome/welcome_test_server.h"

using namespace lt::ui;
using namespace lt::ui::test;

class WelcomeEndTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    // A row told the application to end, after which no event loop would run
    // in this process; the application's own loop clears that when it ends.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  void endingWhileConnecting_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("exit button") << "exit";
    QTest::newRow("close box") << "close";
    QTest::newRow("escape") << "escape";
  }

  void endingWhileConnecting() {
    QFETCH(QString, how);
    NoticeServers servers;
    servers.SetMain(EqualNotice("never seen"));
    servers.Hold();
    QtWindowServices services;
    QWidget main_window;
    main_window.show();
    WelcomeWindow w(&services, &main_window, servers.Servers(60));

    int events_after_end = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { events_after_end += services.EndRequested(); });
    ticker.start();
    bool connecting_when_left = false;
    WhileHeld probe(servers, [&] {
      connecting_when_left = w.Waiting();
      if (how == QLatin1String("exit")) {
        QTest::mouseClick(w.Controls().exit_button, Qt::LeftButton);
      } else if (how == QLatin1String("close")) {
        w.close();
      } else {
        QTest::keyClick(&w, Qt::Key_Escape);
      }
      // The hold stays: the server never answers.
    });
    // A guard, well before the time-out, so a fault cannot hang the test; it
    // would leave its mark.
    bool guard_fired = false;
    QTimer::singleShot(10000, &w, [&] {
      guard_fired = true;
      servers.Release();
      w.done(QDialog::Accepted);
    });

    services.RunModal(&w);

    QVERIFY(probe.Ran());
    QVERIFY(connecting_when_left);
    QVERIFY(!guard_fired);
    QVERIFY(services.EndRequested());
    QCOMPARE(services.ExitCode(), 0);
    // The dispatch pass in which the end was requested may still deliver a
    // timer that was already due; after it no event is processed.
    QVERIFY2(events_after_end <= 1, qPrintable(QString::number(events_after_end)));
    QCOMPARE(servers.Targets(), std::vector<std::string>{"/main/ip.asp?a=sc"});
    QCOMPARE(NoticeShown(w), ConnectingText(u8"主服务器"));
    QVERIFY(!lt::RequestRoutineTestPeer::InProgress(servers.Routine()));
  }
};

QTEST_MAIN(WelcomeEndTest)
#include "welcome_end_test.moc"
