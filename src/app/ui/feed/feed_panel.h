// The draw feed panel: the history grid with its group 历史开奖记录, the live
// group 实时开奖 with the newest-draw labels, the draw timer, the lottery list
// and the items of the verification-start list. The panel builds, places and
// names these controls; its room is the window's left column and the strip
// above the report (the corner between them stays the report's). The feed's
// controller runs the history loads and the live fetches on its worker
// threads and keeps the state of these controls; the panel forwards the
// controls' events to it and mirrors what it reports changed into the
// controls, all on the user-interface thread.
#pragma once

#include <QWidget>

#include <array>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/draw_service.h"
#include "feed/feed_controller.h"
#include "feed/http_file_read.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QTimer;

namespace lt::ui {

class HistoryGrid;
class HistoryStatusLine;
class LinkLabel;
class TextListModel;

// Where the draw feed reads its draws from. The program keeps the defaults
// (the build's draw service address); tests point the feed at a service of
// their own.
struct FeedSetup {
  std::string base_url = std::string(DrawServiceBaseUrl());
  HttpReadOptions http;
  // The second (0-59) of the local time; the clock when empty.
  std::function<int()> clock_second;
};

class FeedPanel : public QWidget {
  Q_OBJECT

 public:
  // `verification_list` (找验证开始组合框) shows the feed's verification-start
  // items; the feed, made from `setup`, announces each new history to
  // `history`, which the grid shows; `run_plan` runs the plan when a new draw
  // arrives.
  FeedPanel(FeedSetup setup, QComboBox* verification_list, std::shared_ptr<HistorySource> history,
            std::function<void()> run_plan, QWidget* parent);
  // Shuts the feed down: no worker result reaches the controls afterwards.
  ~FeedPanel() override;

  FeedController& Feed() const { return *feed_; }

  HistoryGrid* Grid() const { return c_.grid; }
  HistoryStatusLine* StatusLine() const { return c_.status_line; }
  // Where the grid's context menu opens: the grid, the loading label over it
  // and the footer below it.
  std::vector<QWidget*> GridMenuSources() const;
  // The captions of 彩种标签 and 期号标签.
  std::string LotteryCaption() const;
  std::string IssueCaption() const;

  // The grid's columns, set when the window has been created.
  void SetUpGridColumns();
  // Selects the lottery called `name` in the list, as the settings name it,
  // without choosing it (OnLotterySelected chooses).
  void SelectLottery(const std::string& name);

  void OnLotterySelected();
  void OnSwitchLinkPressed();
  void OnLotteryListLostFocus();
  void OnReloadLinkPressed();
  void OnDrawTimerTick();
  // Stops the live fetch worker so it makes no further change to the
  // controls.
  void StopLiveFetch();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The controls, each with its name (its object name).
  struct Controls {
    QGroupBox* history_group = nullptr;       // 分组框2
    QLabel* loading_label = nullptr;          // 显示正在读入标签
    HistoryStatusLine* status_line = nullptr; // 开奖记录状态标签 (hidden while it has nothing to say)
    HistoryGrid* grid = nullptr;              // 表格
    QFrame* grid_footer = nullptr;            // 外形框9
    LinkLabel* reload_link = nullptr;         // 重新载入记录超级链接框
    QLabel* record_count_label = nullptr;     // 记数标签
    QLabel* record_count_caption = nullptr;   // 标签17

    QGroupBox* live_group = nullptr;          // 分组框1
    QTimer* draw_timer = nullptr;             // 开奖时钟 (period 0 = stopped)
    LinkLabel* switch_link = nullptr;         // 切换彩种超级链接框
    QLabel* lottery_label = nullptr;          // 彩种标签
    QLabel* lottery_caption = nullptr;        // 标签19
    QFrame* draw_panel = nullptr;             // 外形框2
    QLabel* lottery_code_label = nullptr;     // 彩种代码标签 (hidden)
    QLabel* live_mark_label = nullptr;        // 计时标签
    QLabel* live_caption = nullptr;           // 标签2
    QLabel* issue_label = nullptr;            // 期号标签
    std::array<QFrame*, 5> digit_frames{};    // 外形框4, 外形框5, 外形框6, 外形框7, 外形框3
    std::array<QLabel*, 5> digit_labels{};    // 标1 .. 标5

    QListWidget* lottery_list = nullptr;      // 彩种列表框 (hidden; a LotteryList)
  };

  void BuildHistoryGroup();
  void BuildLiveGroup();
  void BuildLotteryList();
  void Name();
  // Places the controls in the panel's size; the grid takes the height.
  void Relayout();
  // Only the controls take mouse clicks and paint: the report's corner of the
  // panel's rectangle stays the report's.
  void UpdateMask();
  void BindVerificationList();
  void MakeFeed(FeedSetup setup);
  void ShowFeedChanges(unsigned changes);
  void ShutDown();

  Controls c_;
  QComboBox* verification_list_;
  std::shared_ptr<HistorySource> history_;
  int history_listener_ = 0;
  std::function<void()> run_plan_;
  TextListModel* verification_items_ = nullptr;  // the items of 找验证开始组合框
  std::unique_ptr<FeedController> feed_;
};

}  // namespace lt::ui
