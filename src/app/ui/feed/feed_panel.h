// The draw feed panel: the history grid, the newest-draw labels, the draw
// timer, the lottery list and the items of the verification-start list. The
// feed's controller runs the history loads and the live fetches on its
// worker threads and keeps the state of these controls; this binding forwards
// the controls' events to it and mirrors what it reports changed into the
// controls, all on the user-interface thread.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "app/ui/main/main_controls.h"
#include "feed/draw_service.h"
#include "feed/feed_controller.h"
#include "feed/http_file_read.h"

class QWidget;

namespace lt::ui {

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

class FeedPanel : public QObject {
  Q_OBJECT

 public:
  // `verification_list` (找验证开始组合框) shows the feed's verification-start
  // items; `run_plan` runs the plan when a new draw arrives. A child of
  // `window`, made with the default feed.
  FeedPanel(const FeedControls& controls, QComboBox* verification_list, std::function<void()> run_plan,
            QWidget* window);
  // Shuts the feed down: no worker result reaches the controls afterwards.
  ~FeedPanel() override;

  // Replaces the feed with one made from `setup`; a load or fetch in
  // progress is dropped, the controls keep what they show until the new feed
  // changes them.
  void SetSetup(FeedSetup setup);
  FeedController& Feed() const { return *feed_; }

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

 private:
  void BindVerificationList();
  void MakeFeed(FeedSetup setup);
  void ShowFeedChanges(unsigned changes);
  void ShutDown();

  FeedControls c_;
  QComboBox* verification_list_;
  std::function<void()> run_plan_;
  TextListModel* verification_items_ = nullptr;  // the items of 找验证开始组合框
  std::unique_ptr<FeedController> feed_;
};

}  // namespace lt::ui
