// The count of tried candidates beside 搜索列表框 with the rate the search
// tries them at, measured with a clock the test sets.
#include <QLabel>

#include <chrono>
#include <cstdint>

#include "app/ui/main/main_window.h"
#include "app/ui/search/search_panel.h"
#include "app/ui/widgets/controls.h"
#include "search/search_engine.h"
#include "search/search_window_fixture.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;
using namespace std::chrono_literals;

class SearchRateTest : public QObject, private SearchWindowFixture {
  Q_OBJECT

 private:
  QString Label() const { return FromGbk(Caption(C().tried_label)); }
  bool LabelReads(const char8_t* text) {
    return WaitUntil([&] { return Label() == U(text); });
  }

  std::chrono::steady_clock::time_point now_{};

 private slots:
  void init() { SetUpWindow(SearchHistory(100)); }
  void cleanup() { TearDownWindow(); }

  // One worker and a target no candidate reaches, so the test knows how many
  // were tried; the clock moves only when the test moves it. The label is
  // given the width of an enlarged window, where the rate has its room.
  void theCountShowsWithItsRate() {
    const MainControls& c = C();
    auto* panel = window_->findChild<SearchPanel*>();
    QVERIFY(panel != nullptr);
    c.tried_label->resize(248, c.tried_label->height());
    panel->SetClock([this] { return now_; });
    window_->SetSearchCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "101");
    now_ = std::chrono::steady_clock::time_point{} + 1000s;
    const auto start = now_;
    Press();
    QCOMPARE(Label(), U(u8"已试 0"));

    // Within the first half second the rate is not shown yet.
    now_ = start + 400ms;
    gate_->Release(1234);
    QVERIFY(LabelReads(u8"已试 1,234"));
    QCOMPARE(c.tried_label->accessibleName(), U(u8"已试公式 1,234 个"));

    now_ = start + 2s;
    QVERIFY(LabelReads(u8"已试 1,234（每秒 617）"));
    QCOMPARE(c.tried_label->accessibleName(), U(u8"已试公式 1,234 个，每秒 617 个"));

    // Stopped: the rate is that of the run until it stopped; the candidate in
    // hand still counts.
    now_ = start + 2500ms;
    Press();
    QVERIFY(LabelReads(u8"已试 1,234（每秒 494）"));
    now_ = start + 100s;
    gate_->Release(1);
    QVERIFY(WaitRunDone());
    QVERIFY(LabelReads(u8"已试 1,235（每秒 494）"));
    QVERIFY(Stopped());

    // A new run counts and times from its own start.
    now_ = start + 200s;
    Press();
    QCOMPARE(Label(), U(u8"已试 0"));
    now_ = start + 204s;
    gate_->Release(10);
    QVERIFY(LabelReads(u8"已试 10（每秒 3）"));  // 2.5 a second
    Press();
  }

  // At the initial size the label keeps its place beside the holdout option:
  // the count shows whole, the rate goes to the tooltip and the name, so
  // nothing is cut.
  void atTheInitialSizeTheRateIsInTheTooltip() {
    const MainControls& c = C();
    auto* panel = window_->findChild<SearchPanel*>();
    panel->SetClock([this] { return now_; });
    window_->SetSearchCandidates(gate_->Source(), 1);
    SetText(c.accuracy_edit, "101");
    now_ = std::chrono::steady_clock::time_point{} + 1000s;
    const auto start = now_;
    Press();
    now_ = start + 2s;
    gate_->Release(12345);
    QVERIFY(LabelReads(u8"已试 12,345"));
    QVERIFY(c.tried_label->toolTip().startsWith(U(u8"已试 12,345（每秒 6,173）\n")));
    QCOMPARE(c.tried_label->accessibleName(), U(u8"已试公式 12,345 个，每秒 6,173 个"));
    QVERIFY(c.tried_label->fontMetrics().horizontalAdvance(Label()) <= c.tried_label->contentsRect().width());
    Press();
    gate_->Release(1);
    QVERIFY(WaitRunDone());
  }
};

QTEST_MAIN(SearchRateTest)
#include "search_rate_test.moc"
