/*
 * Builds the main window in a fixed order and wires its controls' signals to the window's
 * handlers. The constructor lays out the controls first; the input guards, signal connections and
 * feed and search bindings that follow all reach those controls through c_. Destruction releases
 * the list figures, then stops the search, then the feed. Closing the window always saves the
 * settings.
 */
#include "app/ui/main_window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/ui/colour_picker.h"
#include "app/ui/draw_import_export.h"
#include "app/ui/link_label.h"
#include "app/ui/lottery_list.h"
#include "app/ui/report_export.h"
#include "app/ui/search_list_figures.h"
#include "app/ui/welcome_window.h"
#include "app/ui/window_services.h"
#include "search/search_engine.h"

namespace lt::ui {

MainWindow::MainWindow(WindowServices* services, QWidget* parent)
    : QWidget(parent), services_(services) {
  // BuildLayout must come first. Until it runs, the pointers in c_ are null, and every later step
  // uses them.
  BuildLayout();
  GuardSettingsInputs();
  ConnectEvents();
  BindFeed();
  BindSearch();
  // The context menus that bring draws in and take the history and the
  // results out.
  new DrawImportExport(this);
  // ReportExport takes the window as its QObject parent, so the window deletes it and the pointer
  // need not be kept.
  new ReportExport(this);
}

// The search goes first (its workers post into this window), then the feed.
MainWindow::~MainWindow() {
  list_figures_.reset();
  ShutDownSearch();
  ShutDownFeed();
}

void MainWindow::ConnectEvents() {
  connect(c_.reload_link, &LinkLabel::pressed, this, &MainWindow::OnReloadLinkPressed);
  connect(c_.switch_link, &LinkLabel::pressed, this, &MainWindow::OnSwitchLinkPressed);
  connect(c_.search_link, &LinkLabel::pressed, this, &MainWindow::OnSearchLinkPressed);
  connect(c_.draw_timer, &QTimer::timeout, this, &MainWindow::OnDrawTimerTick);
  connect(c_.colour_picker, &ColourPicker::colourChanged, this, &MainWindow::OnColourChanged);
  connect(c_.run_button, &QPushButton::clicked, this, &MainWindow::RunPlan);
  connect(c_.exit_button, &QPushButton::clicked, this, &MainWindow::OnExitClicked);
  connect(c_.result_list, &QTreeWidget::itemDoubleClicked, this,
          &MainWindow::OnResultDoubleClicked);
  // A choice of any item, the selected one included, is a choice.
  connect(static_cast<LotteryList*>(c_.lottery_list), &LotteryList::chosen, this,
          &MainWindow::OnLotterySelected);
  // The filter lets eventFilter see the lottery list lose focus.
  c_.lottery_list->installEventFilter(this);
  for (std::size_t i = 0; i < c_.plan_type_buttons.size(); ++i) {
    // Button index i is read as the PlanType value, so plan_type_buttons must stay in PlanType
    // order.
    const auto type = static_cast<PlanType>(i);
    connect(c_.plan_type_buttons[i], &QRadioButton::clicked, this,
            [this, type] { OnPlanTypeClicked(type); });
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == c_.lottery_list && event->type() == QEvent::FocusOut) {
    OnLotteryListLostFocus();
  }
  // Focus loss is only observed, never consumed: the event still goes on to the list.
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Settings are saved on every close, and the close is then always accepted.
  OnMainWindowDestroying();
  event->accept();
}

}  // namespace lt::ui
