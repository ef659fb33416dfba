// The welcome window against local announcement servers: what each notice
// makes of the window, switching to the backup server, re-login, a server
// that never answers, and that nothing starts a second connection while one
// is in progress.
#include <QByteArray>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "app/ui/widgets/qt_text.h"
#include "support/request_routine_peer.h"
#include "base/conversions.h"

#include "welcome/welcome_test_server.h"

using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// What the window showed at one moment.
struct Snapshot {
  std::string notice;
  std::string caption;
  bool enter_enabled = false;
  int server_index = -1;
  bool list_enabled = false;
  std::string server_address;
};

Snapshot Take(const WelcomeWindow& w) {
  const WelcomeControls& c = w.Controls();
  return {NoticeShown(w),         EnterCaption(w),          c.enter_button->isEnabled(),
          c.server_combo->currentIndex(), c.server_combo->isEnabled(), Caption(c.server_label)};
}

std::string V120() { return G(u8"版本号：1.2.0"); }

const std::string kMainIp = "/main/ip.asp?a=sc";
const std::string kMainNotice = "/main/scbz.txt";
const std::string kBackupIp = "/backup/ip.asp?a=sc";
const std::string kBackupNotice = "/backup/scbz.txt";

}  // namespace

class WelcomeConnectionTest : public QObject {
  Q_OBJECT

 private slots:
  void noticeDecidesTheWindow_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("notice");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<bool>("enterEnabled");
    QTest::addColumn<bool>("closingEnds");
    const auto B = [](const std::string& s) { return QByteArray::fromStdString(s); };
    const QByteArray enter = B(G(u8"进入软件"));
    const QByteArray relogin = B(G(u8"重新登陆"));
    const QByteArray failure = B(FailureText());

    QTest::newRow("equal version") << B(EqualNotice("announcement")) << 200 << QByteArray("announcement")
                                   << enter << true << false;
    QTest::newRow("equal version, second field not read")
        << B(Notice({G(u8"版本号：1.1.0"), G(u8"必须更新"), "update text", "announcement", "end"})) << 200
        << QByteArray("announcement") << enter << true << false;
    QTest::newRow("optional update")
        << B(Notice({V120(), G(u8"不更新可使用"), "update text", "announcement", "end"})) << 200
        << B(G(u8"当前版本号：1.1.0     -->   最新版本号：1.2.0\r\n\r\nupdate text\r\n\r\nannouncement"))
        << enter << true << false;
    QTest::newRow("mandatory update on the first connection")
        << B(Notice({V120(), G(u8"必须更新"), "update text", "announcement", "end"})) << 200
        << QByteArray("update text") << enter << false << true;
    QTest::newRow("more than five fields") << B(EqualNotice("announcement") + G(u8"｜extra")) << 200
                                           << QByteArray("announcement") << enter << true << false;
    QTest::newRow("four fields")
        << B(Notice({G(u8"版本号：1.1.0"), G(u8"不更新可使用"), "update text", "announcement"})) << 200
        << failure << relogin << true << false;
    QTest::newRow("empty reply") << QByteArray() << 200 << failure << relogin << true << false;
    QTest::newRow("error page") << QByteArray("<html>not found</html>") << 404 << failure << relogin
                                << true << false;
  }

  void noticeDecidesTheWindow() {
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, notice);
    QFETCH(QByteArray, caption);
    QFETCH(bool, enterEnabled);
    QFETCH(bool, closingEnds);

    NoticeServers servers;
    servers.SetMain(reply.toStdString(), status);
    FakeServices services;
    QWidget main_window;
    main_window.show();
    WelcomeWindow w(&services, &main_window, servers.Servers());
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));

    const Snapshot s = Take(w);
    QCOMPARE(s.notice, notice.toStdString());
    QCOMPARE(s.caption, caption.toStdString());
    QCOMPARE(s.enter_enabled, enterEnabled);
    QCOMPARE(s.server_index, 0);
    QVERIFY(s.list_enabled);
    QCOMPARE(s.server_address, servers.MainUrl());
    QCOMPARE(servers.Targets(), (std::vector<std::string>{kMainIp, kMainNotice}));
    QVERIFY(services.exit_codes.empty());

    // The close box ends the program exactly when 进入软件 is disabled.
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(services.exit_codes, closingEnds ? std::vector<int>{0} : std::vector<int>{});
  }

  // While connecting, the box names the server, the list is disabled, the
  // enter button is disabled on the first connection and as before on a
  // server change, and the hidden label holds the server address.
  void failureThenBackupServer() {
    NoticeServers servers;
    servers.SetMain("no notice here");
    servers.SetBackup(EqualNotice("backup announcement"));
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());

    servers.Hold();
    Snapshot first;
    WhileHeld probe_first(servers, [&] {
      first = Take(w);
      servers.Release();
    });
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    QVERIFY(probe_first.Ran());
    QCOMPARE(first.notice, ConnectingText(u8"主服务器"));
    QVERIFY(!first.list_enabled);
    QVERIFY(!first.enter_enabled);
    QCOMPARE(first.server_address, servers.MainUrl());
    QCOMPARE(NoticeShown(w), FailureText());
    QCOMPARE(EnterCaption(w), G(u8"重新登陆"));

    servers.Hold();
    Snapshot during;
    WhileHeld probe(servers, [&] {
      during = Take(w);
      servers.Release();
    });
    QTest::keyClick(w.Controls().server_combo, Qt::Key_Down);  // the user picks 备用服务器
    QVERIFY(WaitForNotices(w, servers, 2));
    QVERIFY(probe.Ran());
    QCOMPARE(during.notice, ConnectingText(u8"备用服务器"));
    QCOMPARE(during.server_index, 1);
    QVERIFY(!during.list_enabled);
    QVERIFY(during.enter_enabled);  // as before the server change
    QCOMPARE(during.caption, G(u8"重新登陆"));
    QCOMPARE(during.server_address, servers.BackupUrl());

    QCOMPARE(servers.Targets(),
             (std::vector<std::string>{kMainIp, kMainNotice, kBackupIp, kBackupNotice}));
    const Snapshot after = Take(w);
    QCOMPARE(after.notice, std::string("backup announcement"));
    QCOMPARE(after.caption, G(u8"进入软件"));
    QVERIFY(after.enter_enabled);
    QCOMPARE(after.server_index, 1);
    QVERIFY(after.list_enabled);
    QCOMPARE(after.server_address, servers.BackupUrl());
  }

  void reloginConnectsAgainToTheServerInUse_data() {
    QTest::addColumn<bool>("onBackup");
    QTest::newRow("main server") << false;
    QTest::newRow("backup server") << true;
  }

  // The box keeps the failure text while the re-login connects; the button
  // is disabled and keeps its caption until the answer.
  void reloginConnectsAgainToTheServerInUse() {
    QFETCH(bool, onBackup);
    NoticeServers servers;
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    std::vector<std::string> expected{kMainIp, kMainNotice};
    if (onBackup) {
      QTest::keyClick(w.Controls().server_combo, Qt::Key_Down);
      QVERIFY(WaitForNotices(w, servers, 2));
      expected.insert(expected.end(), {kBackupIp, kBackupNotice});
    }
    QCOMPARE(NoticeShown(w), FailureText());
    QCOMPARE(EnterCaption(w), G(u8"重新登陆"));

    (onBackup ? servers.SetBackup(EqualNotice("second try")) : servers.SetMain(EqualNotice("second try")));
    servers.Hold();
    Snapshot during;
    WhileHeld probe(servers, [&] {
      during = Take(w);
      servers.Release();
    });
    QTest::mouseClick(w.Controls().enter_button, Qt::LeftButton);
    QVERIFY(WaitForNotices(w, servers, onBackup ? 3 : 2));
    QVERIFY(probe.Ran());
    QCOMPARE(during.notice, FailureText());
    QCOMPARE(during.caption, G(u8"重新登陆"));
    QVERIFY(!during.enter_enabled);
    QVERIFY(!during.list_enabled);

    if (onBackup) {
      expected.insert(expected.end(), {kBackupIp, kBackupNotice});
    } else {
      expected.insert(expected.end(), {kMainIp, kMainNotice});
    }
    QCOMPARE(servers.Targets(), expected);
    QCOMPARE(NoticeShown(w), std::string("second try"));
    QCOMPARE(EnterCaption(w), G(u8"进入软件"));
    QVERIFY(w.Controls().enter_button->isEnabled());
    QCOMPARE(w.Controls().server_combo->currentIndex(), onBackup ? 1 : 0);
    QVERIFY(services.exit_codes.empty());
    QVERIFY(w.isVisible());
  }

  // Both requests wait for their time-out; meanwhile the window's events,
  // timers included, keep being processed. Answers that arrive after the
  // time-out change nothing.
  void serverThatNeverAnswers() {
    NoticeServers servers;
    servers.SetMain(EqualNotice("too late"));
    servers.Hold();
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers(1));

    int ticks_while_connecting = 0;
    std::vector<std::string> notices_seen;
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (!w.Waiting()) return;
      ++ticks_while_connecting;
      notices_seen.push_back(NoticeShown(w));
    });
    ticker.start();
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    ticker.stop();

    QVERIFY2(ticks_while_connecting >= 10, "the window's timer did not run during the wait");
    for (const std::string& seen : notices_seen) QCOMPARE(seen, ConnectingText(u8"主服务器"));
    QCOMPARE(servers.Targets(), (std::vector<std::string>{kMainIp, kMainNotice}));
    QCOMPARE(NoticeShown(w), FailureText());
    QCOMPARE(EnterCaption(w), G(u8"重新登陆"));
    QVERIFY(w.Controls().enter_button->isEnabled());
    QVERIFY(w.Controls().server_combo->isEnabled());

    servers.Release();
    QVERIFY(lt::RequestRoutineTestPeer::WaitForThreads(servers.Routine(), std::chrono::seconds(10)));
    RunQueuedCalls();
    QCOMPARE(NoticeShown(w), FailureText());
    QCOMPARE(EnterCaption(w), G(u8"重新登陆"));
  }

  // Connecting returns at once: the window waits in no loop of its own. The
  // answers come back as queued calls, so a timer that fires while the
  // server stays silent runs from the outer loop only, never from a nested
  // one, and the window can be closed meanwhile.
  void connectingReturnsAtOnceAndNoLoopNests() {
    NoticeServers servers;
    servers.SetMain(EqualNotice("later"));
    servers.Hold();
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers(30));
    QElapsedTimer clock;
    clock.start();
    w.OnWelcomeCreated();
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(w.Waiting());
    QCOMPARE(NoticeShown(w), ConnectingText(u8"主服务器"));

    int ticks = 0;
    int deepest_loop = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      ++ticks;
      deepest_loop = std::max(deepest_loop, QThread::currentThread()->loopLevel());
    });
    ticker.start();
    QVERIFY(QTest::qWaitFor([&] { return servers.Holding() && ticks >= 5; }, 10000));
    QCOMPARE(deepest_loop, 0);  // qWaitFor processes events without a loop
    QVERIFY(w.Waiting());

    // The answer arrives as a call the outer loop runs.
    servers.Release();
    QVERIFY(WaitForNotices(w, servers, 1));
    QCOMPARE(deepest_loop, 0);
    QCOMPARE(NoticeShown(w), std::string("later"));
    QCOMPARE(EnterCaption(w), G(u8"进入软件"));
  }

  void noticeIsShownAsPlainText_data() {
    QTest::addColumn<QByteArray>("announcement");
    QTest::newRow("bold") << QByteArray("<b>x</b>");
    QTest::newRow("local image") << QByteArray("<img src=\"/dev/zero\">");
    QTest::newRow("mixed") << QByteArray("<img src=\"/dev/zero\"><b>x</b>&amp;\r\n<i>y</i>");
  }

  // Markup from the announcement server is shown as its characters: no
  // formatting, no file opened, nothing put into a tooltip.
  void noticeIsShownAsPlainText() {
    QFETCH(QByteArray, announcement);
    const std::string text = announcement.toStdString();
    NoticeServers servers;
    servers.SetMain(EqualNotice(text));
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    QCOMPARE(NoticeShown(w), text);
    const QPlainTextEdit* box = w.Controls().notice_box;
    QCOMPARE(box->document()->toPlainText(), FromGbk(lt::ReplaceAll(text, "\r\n", "\n")));
    QVERIFY(box->toolTip().isEmpty());
    QVERIFY(w.toolTip().isEmpty());
    for (const QLabel* label : w.findChildren<QLabel*>()) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
      QVERIFY(label->toolTip().isEmpty());
    }
    QCOMPARE(Text(w.Controls().contact_box), lt::WelcomeContactText());
    QVERIFY(services.exit_codes.empty());
  }

  // A valid notice whose announcement is one line of 900 KB: the box shows
  // its beginning, the window goes on answering and 退出 ends the program.
  // One of 10 MB is cut with the reply at 1 MiB, before its fifth field: a
  // reply without five fields is a failed connection.
  void hugeNoticeKeepsTheWindowUsable_data() {
    QTest::addColumn<int>("announcement_bytes");
    QTest::addColumn<bool>("shown");
    QTest::newRow("900 KB, within the part read") << 900 * 1024 << true;
    QTest::newRow("10 MB, cut before its last field") << 10 * 1024 * 1024 << false;
  }
  void hugeNoticeKeepsTheWindowUsable() {
    QFETCH(int, announcement_bytes);
    QFETCH(bool, shown);
    std::string huge(static_cast<std::size_t>(announcement_bytes), 'n');
    NoticeServers servers;
    servers.SetMain(EqualNotice(huge));
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    QCOMPARE(NoticeShown(w), shown ? huge.substr(0, lt::kMaxNoticeShownBytes) : FailureText());
    QCOMPARE(EnterCaption(w), shown ? G(u8"进入软件") : G(u8"重新登陆"));
    QVERIFY(w.Controls().enter_button->isEnabled());
    w.Controls().notice_box->repaint();  // paints the box with the notice now
    QTest::mouseClick(w.Controls().exit_button, Qt::LeftButton);
    QCOMPARE(services.exit_codes, std::vector<int>{0});
  }

  // 64 MiB of "｜", 32 million empty fields: the window reads the first MiB
  // and splits off the five fields a notice has, so it answers all along. A
  // timer on the user-interface thread (every 5 ms) measures the longest
  // time the thread was kept from it while the reply was fetched and shown.
  void hugeReplyOfSeparatorsLeavesExitAnswering() {
    const std::string bar = G(u8"｜");
    std::string bars;
    bars.reserve(64u << 20);
    while (bars.size() < (64u << 20)) bars += bar;
    NoticeServers servers;
    servers.SetMain(std::move(bars));
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    clock.start();
    probe.start();
    w.show();
    // Waits on the window alone: asking the servers would wait for their lock,
    // which they hold while they copy the 64 MiB reply.
    QVERIFY(QTest::qWaitFor([&] { return !w.Waiting() && NoticeShown(w).empty(); }, 15000));
    QTest::qWait(20);
    probe.stop();
    QCOMPARE(servers.NoticeRequests(), 1);
    QVERIFY2(longest < 100, QByteArray::number(longest).constData());
    // Five empty fields: a newer version ("") whose update is required.
    QCOMPARE(NoticeShown(w), std::string());
    QVERIFY(!w.Controls().enter_button->isEnabled());
    QTest::mouseClick(w.Controls().exit_button, Qt::LeftButton);
    QCOMPARE(services.exit_codes, std::vector<int>{0});
  }

  // The version compared with the notice's first field is the one the
  // window is given (the main window's 版本号标签), not a copy of its own.
  void comparesWithTheVersionItIsGiven() {
    NoticeServers servers;
    servers.SetMain(Notice({G(u8"版本号：3.0.0"), G(u8"必须更新"), "update text", "announcement", "end"}));
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers(), [] { return G(u8"版本号：3.0.0"); });
    w.show();
    QVERIFY(WaitForNotices(w, servers, 1));
    QCOMPARE(NoticeShown(w), std::string("announcement"));
    QCOMPARE(EnterCaption(w), G(u8"进入软件"));
    QVERIFY(w.Controls().enter_button->isEnabled());
  }

  void noSecondConnectionWhileConnecting_data() {
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("poke");
    for (const char* during : {"first connection", "re-login", "server change"}) {
      for (const char* poke : {"list key", "list selected anyway", "enter click", "enter clicked anyway"}) {
        const QByteArray name = QByteArray(during) + ", " + QByteArray(poke);
        QTest::newRow(name.constData()) << QString::fromLatin1(during) << QString::fromLatin1(poke);
      }
    }
  }

  // A disabled control ignores the user; a selection or click that reaches
  // the window anyway is refused and the list goes back to the server in use.
  void noSecondConnectionWhileConnecting() {
    QFETCH(QString, during);
    QFETCH(QString, poke);
    NoticeServers servers;
    FakeServices services;
    WelcomeWindow w(&services, nullptr, servers.Servers());
    const WelcomeControls& c = w.Controls();

    std::vector<std::string> expected;
    int in_use = 0;
    if (during != QLatin1String("first connection")) {
      // A server change after a failure: the button stays 重新登陆 and
      // enabled, and a click on it must not connect a second time.
      servers.SetMain("broken");
      w.show();
      QVERIFY(WaitForNotices(w, servers, 1));
      expected = {kMainIp, kMainNotice};
    }
    servers.SetMain(EqualNotice("main"));
    servers.SetBackup(EqualNotice("backup"));

    servers.Hold();
    int index_after_poke = -1;
    WhileHeld probe(servers, [&] {
      if (poke == QLatin1String("list key")) {
        QTest::keyClick(c.server_combo, in_use == 0 ? Qt::Key_Down : Qt::Key_Up);
      } else if (poke == QLatin1String("list selected anyway")) {
        const int other = 1 - in_use;
        c.server_combo->setCurrentIndex(other);
        emit c.server_combo->activated(other);
      } else if (poke == QLatin1String("enter click")) {
        QTest::mouseClick(c.enter_button, Qt::LeftButton);
      } else {
        w.OnEnterClicked();
      }
      index_after_poke = c.server_combo->currentIndex();
      servers.Release();
    });

    if (during == QLatin1String("first connection")) {
      w.show();
      expected.insert(expected.end(), {kMainIp, kMainNotice});
    } else if (during == QLatin1String("re-login")) {
      QTest::mouseClick(c.enter_button, Qt::LeftButton);
      expected.insert(expected.end(), {kMainIp, kMainNotice});
    } else {
      in_use = 1;
      QTest::keyClick(c.server_combo, Qt::Key_Down);
      expected.insert(expected.end(), {kBackupIp, kBackupNotice});
    }
    QVERIFY(WaitForNotices(w, servers, static_cast<int>(expected.size() / 2)));
    QVERIFY(probe.Ran());
    QCOMPARE(index_after_poke, in_use);

    // Let anything a poke might have queued run, then compare.
    RunQueuedCalls();
    QVERIFY(!w.Waiting());
    QCOMPARE(servers.Targets(), expected);
    QCOMPARE(NoticeShown(w), std::string(in_use == 0 ? "main" : "backup"));
    QCOMPARE(c.server_combo->currentIndex(), in_use);
    QCOMPARE(Caption(c.server_label), in_use == 0 ? servers.MainUrl() : servers.BackupUrl());
    QVERIFY(c.enter_button->isEnabled());
    QVERIFY(w.isVisible());
  }
};

QTEST_MAIN(WelcomeConnectionTest)
#include "welcome_connection_test.moc"
