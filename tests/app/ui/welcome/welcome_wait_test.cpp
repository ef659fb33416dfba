// The welcome window's wait for a request: events keep being processed until
// the limit or a wake-up from another thread, without returning early over
// and over; once the application has been told to end, no event is processed
// any more and the wait still lasts until its limit or a wake-up.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

#include "app/ui/welcome/welcome_wait.h"

using namespace std::chrono_literals;
using lt::WaitHook;
using lt::ui::EventLoopWaitHook;

namespace {

// How long one wait lasted, in milliseconds.
qint64 TimedWait(const WaitHook& hook, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  hook.wait(limit);
  return clock.elapsed();
}

// Wakes the hook from another thread after `delay`.
std::thread WakeLater(const WaitHook& hook, std::chrono::milliseconds delay) {
  return std::thread([wake = hook.wake, delay] {
    std::this_thread::sleep_for(delay);
    wake();
  });
}

}  // namespace

class WelcomeWaitTest : public QObject {
  Q_OBJECT

 private slots:
  void processesEventsUntilItsLimit() {
    const WaitHook hook = EventLoopWaitHook();
    int fired = 0;
    QTimer::singleShot(10, [&] { ++fired; });
    QTimer::singleShot(60, [&] { ++fired; });
    const qint64 lasted = TimedWait(hook, 400ms);
    QCOMPARE(fired, 2);
    // Not left early: a wait that returned at once would make its caller spin.
    QVERIFY2(lasted >= 300, qPrintable(QString::number(lasted)));
  }

  void wakeFromAnotherThreadEndsTheWait() {
    const WaitHook hook = EventLoopWaitHook();
    std::thread waker = WakeLater(hook, 50ms);
    const qint64 lasted = TimedWait(hook, 20s);
    waker.join();
    QVERIFY2(lasted < 10000, qPrintable(QString::number(lasted)));
  }

  // A wake-up that comes before the wait is not lost, and it ends only that
  // wait: the next one lasts its limit again (even with the queued call the
  // wake-up posted still pending).
  void earlyWakeEndsOneWaitOnly() {
    const WaitHook hook = EventLoopWaitHook();
    std::thread waker([wake = hook.wake] { wake(); });
    waker.join();
    QVERIFY(TimedWait(hook, 20s) < 10000);
    const qint64 next = TimedWait(hook, 300ms);
    QVERIFY2(next >= 200, qPrintable(QString::number(next)));
  }

  void cancelFollowsGiveUp() {
    QVERIFY(!EventLoopWaitHook().cancel());
    bool closed = false;
    const WaitHook hook = EventLoopWaitHook([&] { return closed; });
    QVERIFY(!hook.cancel());
    closed = true;
    QVERIFY(hook.cancel());
  }

  void zeroLimitProcessesPendingEvents() {
    const WaitHook hook = EventLoopWaitHook();
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    hook.wait(0ms);
    QVERIFY(ran);
  }

  // Kept last: once QCoreApplication::exit has been called, no event loop
  // starts again in this process.
  void afterTheApplicationIsToldToEnd() {
    const WaitHook hook = EventLoopWaitHook();
    bool late_timer = false;
    QTimer::singleShot(20, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(100, [&] { late_timer = true; });
    QVERIFY(!hook.cancel());
    const qint64 lasted = TimedWait(hook, 400ms);
    QVERIFY2(lasted >= 300, qPrintable(QString::number(lasted)));
    QVERIFY(!late_timer);
    // The request waited on is to be given up.
    QVERIFY(hook.cancel());

    // Still woken from another thread; still not spinning; nothing processed.
    std::thread waker = WakeLater(hook, 50ms);
    QVERIFY(TimedWait(hook, 20s) < 10000);
    waker.join();
    QVERIFY(TimedWait(hook, 300ms) >= 200);
    bool posted = false;
    QMetaObject::invokeMethod(qApp, [&] { posted = true; }, Qt::QueuedConnection);
    hook.wait(0ms);
    QVERIFY(!posted);
    QVERIFY(!late_timer);

    // A fresh hook sees the ending as well when its loop cannot start.
    const WaitHook fresh = EventLoopWaitHook();
    QVERIFY(TimedWait(fresh, 300ms) >= 200);
    QVERIFY(!posted);
    QVERIFY(fresh.cancel());
  }
};

QTEST_MAIN(WelcomeWaitTest)
#include "welcome_wait_test.moc"
