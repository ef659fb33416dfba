/*
 * Walks a session on its own for the peak-memory benchmark: a QTimer fires Poll every 50 ms, and
 * Poll acts on the main window's controls according to the current Step, moving to the next step
 * when that step's condition holds. StartBenchStepsIfAsked creates the walker only for a positive
 * LT_BENCH_STEPS and parents it to the window, so it is destroyed with the window. Every step
 * change restarts the clock. The 60-second limit therefore counts from the start of each step, not
 * of the whole walk, and the half-second settle counts from showing the page.
 */
#include "app/ui/main/bench_steps.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/ui/main/main_window.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_model.h"
#include "app/ui/widgets/qt_text.h"

namespace lt::ui {

namespace {

constexpr int kPollMilliseconds = 50;
constexpr int kSettleMilliseconds = 500;
constexpr qint64 kStepLimitMilliseconds = 60000;

enum class Step { kEnter, kChooseLottery, kAwaitDraws, kRunAndShow, kSettle, kDone };

class BenchSteps : public QObject {
 public:
  BenchSteps(MainWindow* window, int draws) : QObject(window), window_(window), draws_(draws) {
    connect(&timer_, &QTimer::timeout, this, &BenchSteps::Poll);
    timer_.start(kPollMilliseconds);
    clock_.start();
  }

 private:
  void Poll() {
    if (clock_.elapsed() > kStepLimitMilliseconds) {
      // The step prints as its enum position: 0 enter, 1 choose, 2 await draws, 3 run, 4 settle.
      // So "step 2" means the grid never reached the asked count. _Exit ends the process at once
      // without running destructors.
      std::printf("steps failed at step %d\n", static_cast<int>(step_));
      std::fflush(stdout);
      std::_Exit(3);
    }
    const MainControls& c = window_->Controls();
    switch (step_) {
      case Step::kEnter:
        if (WelcomeWindow* welcome = window_->Welcome()) {
          welcome_seen_ = true;
          QPushButton* enter = welcome->Controls().enter_button;
          if (!welcome->Waiting() && enter->isEnabled()) enter->click();
        } else if (welcome_seen_) {
          Next(Step::kChooseLottery);
        }
        break;
      case Step::kChooseLottery:
        c.lottery_list->setCurrentRow(0);
        window_->OnLotterySelected();
        Next(Step::kAwaitDraws);
        break;
      case Step::kAwaitDraws:
        if (c.grid->Model()->rowCount() >= draws_) Next(Step::kRunAndShow);
        break;
      case Step::kRunAndShow:
        c.run_button->click();
        for (int i = 0; i < c.tabs->count(); ++i) {
          if (c.tabs->tabText(i) == Utf8Text(u8"统计")) c.tabs->setCurrentIndex(i);
        }
        Next(Step::kSettle);
        break;
      case Step::kSettle:
        if (clock_.elapsed() >= kSettleMilliseconds) {
          std::printf("steps done\n");
          std::fflush(stdout);
          Next(Step::kDone);
          timer_.stop();
        }
        break;
      case Step::kDone:
        break;
    }
  }

  void Next(Step step) {
    step_ = step;
    clock_.restart();
  }

  MainWindow* window_;
  int draws_;
  Step step_ = Step::kEnter;
  bool welcome_seen_ = false;
  QTimer timer_;
  QElapsedTimer clock_;
};

}  // namespace

void StartBenchStepsIfAsked(MainWindow* window) {
  bool ok = false;
  const int draws = qEnvironmentVariableIntValue("LT_BENCH_STEPS", &ok);
  if (ok && draws > 0) new BenchSteps(window, draws);
}

}  // namespace lt::ui
