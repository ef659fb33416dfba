// Leaving the welcome window in each of its states: every way out but
// 进入软件 ends the program while 进入软件 is disabled; 退出 always ends it.
// Leaving while a connection waits gives up its request at once, leaves the
// controls as they were and sends no further request.
#include <QComboBox>
#include <QPushButton>

#include "welcome/welcome_test_server.h"

using namespace lt::ui;
using namespace lt::ui::test;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

std::string MandatoryNotice() {
  return Notice({G(u8"版本号：1.2.0"), G(u8"必须更新"), "update text", "announcement", "end"});
}

void Leave(WelcomeWindow& w, const QString& how) {
  if (how == QLatin1String("close")) {
    w.close();
  } else if (how == QLatin1String("escape")) {
    QTest::keyClick(&w, Qt::Key_Escape);
  } else if (how == QLatin1String("exit")) {
    QTest::mouseClick(w.Controls().exit_button, Qt::LeftButton);
  } else {
    QTest::mouseClick(w.Controls().enter_button, Qt::LeftButton);
  }
}

}  // namespace

class WelcomeWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void leaving_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::vector<int>>("exitCodes");
    QTest::addColumn<int>("result");
    const std::vector<int> ends{0};
    const std::vector<int> goes_on;
    const int rejected = QDialog::Rejected;
    const int accepted = QDialog::Accepted;
    const int open = -1;
    struct Row {
      const char* state;
      const char* how;
      std::vector<int> codes;
      int result;
    };
    const Row rows[] = {
        // First connection in progress: 进入软件 disabled.
        {"connecting", "close", ends, rejected},
        {"connecting", "escape", ends, rejected},
        {"connecting", "exit", ends, open},
        {"connecting", "enter", goes_on, open},
        {"failed", "close", goes_on, rejected},
        {"failed", "escape", goes_on, rejected},
        {"failed", "exit", ends, open},
        {"mandatory update", "close", ends, rejected},
        {"mandatory update", "escape", ends, rejected},
        {"mandatory update", "exit", ends, open},
        {"mandatory update", "enter", goes_on, open},
        {"ready", "close", goes_on, rejected},
        {"ready", "escape", goes_on, rejected},
        {"ready", "exit", ends, open},
        {"ready", "enter", goes_on, accepted},
        // Connecting to the other server after ready: the button stays as it
        // was, so closing goes on and 进入软件 lets the user in at once.
        {"server change after ready", "close", goes_on, rejected},
        {"server change after ready", "exit", ends, open},
        {"server change after ready", "enter", goes_on, accepted},
        // After a failure it stays 重新登陆, whose click would be a second
        // request: nothing happens.
        {"server change after failure", "close", goes_on, rejected},
        {"server change after failure", "enter", goes_on, open},
        // A re-login disables the button.
        {"re-login", "close", ends, rejected},
        {"re-login", "exit", ends, open},
    };
    for (const Row& r : rows) {
      QTest::addRow("%s, %s", r.state, r.how)
          << QString::fromLatin1(r.state) << QString::fromLatin1(r.how) << r.codes << r.result;
    }
  }

  void leaving() {
    QFETCH(QString, state);
    QFETCH(QString, how);
    QFETCH(std::vector<int>, exitCodes);
    QFETCH(int, result);

    NoticeServers servers;
    servers.SetMain(state == QLatin1String("mandatory update") ? MandatoryNotice()
                    : state == QLatin1String("failed") || state == QLatin1String("re-login") ||
                            state == QLatin1String("server change after failure")
                        ? std::string("broken")
                        : EqualNotice("main"));
    servers.SetBackup(EqualNotice("backup"));
    FakeServices services;
    QWidget main_window;
    main_window.show();
    // A time-out longer than the test waits for the window.
    WelcomeWindow w(&services, &main_window, servers.Servers(60));
    w.setResult(-1);

    const bool during_connection = state == QLatin1String("connecting") ||
                                   state.startsWith(QLatin1String("server change")) ||
                                   state == QLatin1String("re-login");
    // A click on 进入软件 that does not close the window changes nothing: the
    // connection runs to its end.
    const bool stays = how == QLatin1String("enter") && result == -1;
    if (!during_connection) {
      w.show();
      QVERIFY(WaitForNotices(w, servers, 1));
      Leave(w, how);
    } else {
      std::string notice_when_left;
      bool connecting_when_left = false;
      WhileHeld probe(servers, [&] {
        connecting_when_left = w.Waiting();
        notice_when_left = NoticeShown(w);
        Leave(w, how);
        // Once the window is closed the held request is given up without
        // waiting for the server or for the time-out.
        if (stays) servers.Release();
      });
      const bool first = state == QLatin1String("connecting");
      if (!first) {
        w.show();
        QVERIFY(WaitForNotices(w, servers, 1));
      }
      const std::size_t before = servers.Targets().size();
      servers.Hold();
      if (first) {
        w.show();
      } else if (state == QLatin1String("re-login")) {
        QTest::mouseClick(w.Controls().enter_button, Qt::LeftButton);
      } else {
        QTest::keyClick(w.Controls().server_combo, Qt::Key_Down);
      }
      QVERIFY(QTest::qWaitFor([&] { return probe.Ran() && !w.Waiting(); }, 15000));
      QVERIFY(connecting_when_left);

      const std::vector<std::string> targets = servers.Targets();
      QVERIFY(targets.size() > before);
      if (stays) {
        // Nothing happened: the connection ran to its end.
        QCOMPARE(targets.size(), before + 2);
        QVERIFY(targets.back().ends_with("scbz.txt"));
        QVERIFY(NoticeShown(w) != notice_when_left);
      } else {
        // Left during the first request: the second is not sent and the
        // controls keep what they showed.
        QCOMPARE(targets.size(), before + 1);
        QVERIFY(targets.back().ends_with("ip.asp?a=sc"));
        QCOMPARE(NoticeShown(w), notice_when_left);
      }
    }

    QCOMPARE(services.exit_codes, exitCodes);
    QCOMPARE(w.result(), result);
    QCOMPARE(w.isVisible(), result == -1);
  }
};

QTEST_MAIN(WelcomeWindowTest)
#include "welcome_window_test.moc"
