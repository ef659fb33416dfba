// The controls of the main window with their names, places (x, y, width,
// height in pixels relative to the parent's client area), initial texts and
// looks.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "app/core/welcome.h"
#include "app/ui/main/main_layout.h"
#include "app/ui/stats/stats_panel.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "app/ui/widgets/history_status_line.h"
#include "app/ui/widgets/link_label.h"
#include "app/ui/widgets/lottery_list.h"
#include "app/ui/widgets/qt_text.h"
#include "app/ui/widgets/section_header.h"
#include "app/ui/widgets/ui_build.h"
#include "feed/lottery_catalogue.h"
#include "plan/plan_type.h"

namespace lt::ui {

namespace {

// The report box's text colour, also given to the colour picker as its starting colour.
constexpr std::uint32_t kReportColour = 0x8050FF;

// The client area that holds the layout's 1001 x 578 window with its frame.
constexpr int kClientWidth = 993;
constexpr int kClientHeight = 550;

// Declared ahead because BuildReportGroup and BuildTabs call them before their definitions.
void BuildPublishGroup(MainControls& c, WindowServices* services);
void BuildPlanPage(MainControls& c, QWidget* p);
void BuildAboutPage(MainControls& c, QWidget* p);


// Inside the group the grid spans y 20 to 496, and the status line spans y 456 to 496 over the
// grid's last 40 pixels. The footer starts at 498.
void BuildHistoryGroup(MainControls& c, QWidget* window) {
  c.history_group = MakeGroup(window, u8"分组框2", u8"历史开奖记录", {8, 8, 248, 536});
  c.grid = Place(new HistoryGrid(c.history_group), u8"表格", {8, 20, 232, 476});
  // The notice lies over the grid.
  c.loading_label =
      MakeLabel(c.history_group, u8"显示正在读入标签", u8"正在读入开奖记录...", {24, 216, 208, 24});
  c.loading_label->setAlignment(Qt::AlignCenter);
  // The notice is centred on the grid: 24 + 208 / 2 = 128 = 8 + 232 / 2. Raising keeps it drawn
  // above its sibling, the grid.
  c.loading_label->raise();
  // Over the foot of the grid, shown only while there is something to say.
  c.status_line = Place(new HistoryStatusLine(c.history_group), u8"开奖记录状态标签", {8, 456, 232, 40});
  c.status_line->raise();
  c.grid_footer = MakeFrame(c.history_group, u8"外形框9", {8, 498, 232, 30});
  c.record_count_caption =
      MakeLabel(c.grid_footer, u8"标签17", u8"当前记录数：", {8, 2, 80, 24});
  c.record_count_label = MakeLabel(c.grid_footer, u8"记数标签", u8"0", {80, 2, 40, 24});
  c.reload_link = Place(new LinkLabel(Utf8Text(u8"重新载入记录"), c.grid_footer),
                         u8"重新载入记录超级链接框", {136, 4, 84, 20});
}

void BuildLiveGroup(MainControls& c, QWidget* window) {
  c.live_group = MakeGroup(window, u8"分组框1", u8"实时开奖", {264, 8, 448, 88});
  // The clock is parented to the window and given a name but is not started here.
  c.draw_timer = new QTimer(window);
  c.draw_timer->setObjectName(Utf8Text(u8"开奖时钟"));
  c.lottery_caption = MakeLabel(c.live_group, u8"标签19", u8"当前彩种", {6, 18, 122, 20});
  c.lottery_label = MakeLabel(c.live_group, u8"彩种标签", u8"", {6, 37, 122, 26});
  // The placeholder text is replaced by the initial lottery name, converted with FromGbk.
  c.lottery_label->setText(FromGbk(InitialLotteryName()));
  c.switch_link = Place(new LinkLabel(Utf8Text(u8"切换彩种"), c.live_group),
                         u8"切换彩种超级链接框", {6, 62, 122, 20});

  c.draw_panel = MakeFrame(c.live_group, u8"外形框2", {127, 18, 313, 64});
  c.issue_label = MakeLabel(c.draw_panel, u8"期号标签", u8"20180407-1256", {6, 8, 83, 16});
  c.live_caption = MakeLabel(c.draw_panel, u8"标签2", u8"当前实时检测", {4, 26, 85, 16});
  c.live_mark_label = MakeLabel(c.draw_panel, u8"计时标签", u8"---", {12, 42, 77, 16});
  c.lottery_code_label = MakeLabel(c.draw_panel, u8"彩种代码标签", u8"标签", {121, 0, 96, 16});
  c.lottery_code_label->hide();

  static const char8_t* const kFrameNames[5] = {u8"外形框4", u8"外形框5", u8"外形框6", u8"外形框7",
                                                u8"外形框3"};
  static const char8_t* const kDigitNames[5] = {u8"标1", u8"标2", u8"标3", u8"标4", u8"标5"};
  static const char8_t* const kDigits[5] = {u8"1", u8"2", u8"3", u8"4", u8"5"};
  // Digit frames step 44 pixels from x 92: 92, 136, 180, 224, 268. The last ends at 308, inside
  // the 313-wide panel. Frame names follow the order 外形框4 to 外形框7, then 外形框3.
  for (int i = 0; i < 5; ++i) {
    c.digit_frames[i] = MakeFrame(c.draw_panel, kFrameNames[i], {92 + 44 * i, 12, 40, 40});
    QLabel* digit = MakeLabel(c.digit_frames[i], kDigitNames[i], kDigits[i], {11, 4, 20, 32});
    // Digits use DigitFont, while the rest of the window inherits WindowFont from the window.
    digit->setFont(DigitFont());
    digit->setAlignment(Qt::AlignCenter);
    c.digit_labels[i] = digit;
  }
}

void BuildReportGroup(MainControls& c, QWidget* window, WindowServices* services) {
  // The report group has no title. The report box fills y 16 to 312, and the publish group below
  // it starts at 320.
  c.report_group = MakeGroup(window, u8"分组框3", u8"", {264, 96, 448, 448});
  c.report_box = MakeTextBox(
      c.report_group, u8"编辑框",
      u8"软件绿色无毒，请放心使用，如有误报病毒之类的，请加入到信任列表中。\r\n",
      {8, 16, 432, 296});
  c.report_box->setReadOnly(true);
  SetTextColour(c.report_box, kReportColour);
  // The publish group is built inside report_group, so c.report_group must be set first, and it
  // needs services for its colour picker.
  BuildPublishGroup(c, services);
}

void BuildPublishGroup(MainControls& c, WindowServices* services) {
  QGroupBox* g = MakeGroup(c.report_group, u8"分组框7", u8"发布设置", {8, 320, 432, 120});
  c.publish_group = g;
  c.formula_caption = MakeLabel(g, u8"标签4", u8"当前公式：", {8, 16, 56, 24});
  c.formula_edit = MakeEdit(g, u8"计划公式编辑框", u8"ABC69+985*8D-EE2", {72, 16, 104, 20});
  c.signature_caption = MakeLabel(g, u8"标签9", u8"发布签名：", {8, 40, 80, 24});
  c.signature_edit = MakeEdit(g, u8"发布前缀编辑框", u8"岚栖", {72, 40, 208, 20});
  c.remark_edit = MakeTextBox(g, u8"备注编辑框", u8"岚栖计划软件提供，计划供参考。",
                               {8, 64, 272, 54});
  c.colour_caption = MakeLabel(g, u8"标签7", u8"文字颜色：", {184, 16, 56, 24});
  c.colour_picker = Place(new ColourPicker(services, kReportColour, g), u8"颜色选择器1",
                           {240, 16, 40, 20});
  // The right-hand column of captions starts at x 288, past the remark box, which ends at 280.
  c.lines_caption = MakeLabel(g, u8"标签8", u8"显示最近计划条数：", {288, 14, 104, 24});
  c.lines_edit = MakeEdit(g, u8"显示计划条数编辑框", u8"10", {392, 16, 32, 20});
  c.right_caption = MakeLabel(g, u8"标签6", u8"正确提示：", {288, 38, 56, 24});
  c.right_edit = MakeEdit(g, u8"对编辑框", u8"对", {344, 38, 80, 20});
  c.wrong_caption = MakeLabel(g, u8"标签10", u8"错误提示：", {288, 58, 56, 24});
  c.wrong_edit = MakeEdit(g, u8"错编辑框", u8"错", {344, 60, 80, 20});
  c.pending_caption = MakeLabel(g, u8"标签11", u8"未开提示：", {288, 76, 56, 24});
  // Unlike the other prompts, the pending box sits below its caption and spans the column, 136
  // pixels wide.
  c.pending_edit = MakeEdit(g, u8"未编辑框", u8"准备...", {288, 97, 136, 20});
}

void BuildTabs(MainControls& c, QWidget* window) {
  c.tabs = Place(new QTabWidget(window), u8"高级选择夹1", {720, 8, 264, 456});
  // When ClassicStyle gives a style, both the tab widget and its bar use it; otherwise both keep
  // the application's style.
  if (QStyle* classic = ClassicStyle()) {
    c.tabs->setStyle(classic);
    c.tabs->tabBar()->setStyle(classic);
  }
  auto* plan_page = new TabPage(c.tabs);
  plan_page->setObjectName(Utf8Text(u8"选择方案"));
  // Tabs are added in the order 选择方案, 关于软件, 统计, so their indexes are 0, 1 and 2. Each page's
  // controls go onto its Canvas, not onto the page itself.
  c.tabs->addTab(plan_page, Utf8Text(u8"选择方案"));
  auto* about_page = new TabPage(c.tabs);
  about_page->setObjectName(Utf8Text(u8"关于软件"));
  c.tabs->addTab(about_page, Utf8Text(u8"关于软件"));
  auto* stats_page = new TabPage(c.tabs);
  stats_page->setObjectName(Utf8Text(u8"统计"));
  c.tabs->addTab(stats_page, Utf8Text(u8"统计"));
  BuildPlanPage(c, plan_page->Canvas());
  BuildAboutPage(c, about_page->Canvas());
  c.stats_panel = Place(new StatsPanel(stats_page->Canvas()), u8"统计面板", {8, 24, 248, 424});
}

void BuildPlanPage(MainControls& c, QWidget* p) {
  static const char8_t* const kNames[5] = {u8"定位单选框", u8"二码单选框", u8"三码单选框",
                                           u8"四码单选框", u8"五码单选框"};
  for (int i = 0; i < 5; ++i) {
    // Button i takes its caption from PlanType i, so the five object names must follow PlanType's
    // order. The buttons sit 50 pixels apart from x 8, and the last ends at 256.
    const QString caption = FromGbk(PlanTypeCaption(static_cast<PlanType>(i)));
    c.plan_type_buttons[i] = Place(new QRadioButton(caption, p), kNames[i], {8 + 50 * i, 24, 48, 24});
  }
  // The first type starts checked, which is why the position list below is filled with kDingwei's
  // positions.
  c.plan_type_buttons[0]->setChecked(true);

  c.position_caption = MakeLabel(p, u8"标签93", u8"计划类型：", {8, 51, 56, 24});
  c.position_combo = Place(new QComboBox(p), u8"计划位置组合框1", {64, 48, 192, 20});
  for (const std::string& item : PlanTypePositions(PlanType::kDingwei)) c.position_combo->addItem(FromGbk(item));
  c.verify_caption = MakeLabel(p, u8"标签15", u8"验证开始：", {8, 72, 56, 24});
  c.verify_start_combo = Place(new QComboBox(p), u8"找验证开始组合框", {64, 72, 104, 20});
  c.verify_start_combo->setEditable(true);
  // Typed text is not added to the items; the box's items come from the feed.
  c.verify_start_combo->setInsertPolicy(QComboBox::NoInsert);
  c.verify_start_combo->setEditText(QStringLiteral("201804071234"));
  c.accuracy_caption = MakeLabel(p, u8"标签1", u8"准确率：", {172, 72, 40, 24});
  c.accuracy_edit = MakeEdit(p, u8"准确率编辑框", u8"90", {224, 72, 32, 20});
  c.periods_caption = MakeLabel(p, u8"标签13", u8"计划期数：", {8, 96, 56, 24});
  c.periods_edit = MakeEdit(p, u8"方案期数编辑框", u8"3", {68, 96, 56, 20});
  c.digits_caption = MakeLabel(p, u8"标签14", u8"计划号数：", {140, 96, 56, 24});
  c.digits_edit = MakeEdit(p, u8"方案胆数编辑框", u8"5", {200, 96, 56, 20});

  c.result_list = Place(new QTreeWidget(p), u8"搜索列表框", {8, 120, 248, 280});
  SectionHeader::InstallOn(c.result_list);
  c.result_list->setColumnCount(3);
  c.result_list->setHeaderLabels(
      {Utf8Text(u8"当前公式[双击使用]"), Utf8Text(u8"准确率"), Utf8Text(u8"类型")});
  // Widths 126 + 48 + 48 = 222 leave room in the 248-wide list; with stretching off, the last
  // column keeps 48.
  c.result_list->setColumnWidth(0, 126);
  c.result_list->setColumnWidth(1, 48);
  c.result_list->setColumnWidth(2, 48);
  c.result_list->header()->setStretchLastSection(false);
  // No root decoration, no expanding and uniform row heights make the tree behave as a flat
  // single-selection list whose cells cannot be edited.
  c.result_list->setRootIsDecorated(false);
  c.result_list->setUniformRowHeights(true);
  c.result_list->setItemsExpandable(false);
  c.result_list->setSelectionMode(QAbstractItemView::SingleSelection);
  c.result_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

  // Between the list and the candidate box: the holdout option (off, so the
  // search accepts as it always has) and the count of tried candidates.
  c.holdout_check = Place(new QCheckBox(Utf8Text(u8"检验窗口也须达到准确率"), p), u8"检验窗口复选框",
                           {8, 401, 160, 16});
  c.holdout_check->setToolTip(
      Utf8Text(u8"勾选后，公式在验证窗口之前同样多期开奖上的准确率也须达到目标才列出；记录不足时不列出。"));
  c.tried_label = MakeLabel(p, u8"已试公式标签", u8"", {168, 401, 88, 16});
  c.tried_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  c.tried_label->setToolTip(
      Utf8Text(u8"本次搜索已验证的候选公式数和每秒验证的个数；校正概率按找到公式时的这个数计算。"));

  c.search_formula_edit = MakeEdit(p, u8"找公式编辑框", u8"", {8, 416, 160, 28});
  // The found formula is shown centred but cannot be typed into.
  c.search_formula_edit->setReadOnly(true);
  c.search_formula_edit->setAlignment(Qt::AlignCenter);
  c.search_link = Place(new LinkLabel(Utf8Text(u8"搜索新公式"), p),
                         u8"搜索新公式超级链接框", {176, 416, 80, 32});
}

void BuildAboutPage(MainControls& c, QWidget* p) {
  c.program_name_label = MakeLabel(p, u8"标签3", u8"岚栖数字彩计划软件", {8, 40, 248, 24});
  // The running version has one source; the welcome window reads it back
  // from this label's caption.
  c.version_label = MakeLabel(p, u8"版本号标签", u8"", {144, 72, 88, 24});
  SetCaption(c.version_label, CurrentVersionText());
}

void BuildWindowControls(MainControls& c, QWidget* window) {
  c.run_frame = MakeFrame(window, u8"外形框1", {728, 480, 128, 56});
  // The run and exit buttons each sit in their own frame, side by side below the tabs, which end
  // at y 464.
  c.run_button = Place(new QPushButton(Utf8Text(u8"开始计划"), c.run_frame), u8"开始计划",
                        {8, 8, 112, 40});
  c.exit_frame = MakeFrame(window, u8"外形框8", {864, 480, 128, 56});
  c.exit_button = Place(new QPushButton(Utf8Text(u8"退出程序"), c.exit_frame), u8"结束按钮",
                         {8, 8, 112, 40});

  // The lottery chooser lies over the live panel while it is shown.
  c.lottery_list = Place(new LotteryList(window), u8"彩种列表框", {271, 72, 120, 144});
  // The items are LotteryListItems' names converted with FromGbk, in that order; row 0 is the
  // first of them.
  for (const std::string& name : LotteryListItems()) c.lottery_list->addItem(FromGbk(name));
  c.lottery_list->setCursor(Qt::PointingHandCursor);
  // The hand cursor is set on the viewport as well, since the items are drawn on and hovered over
  // the viewport, not the list frame.
  c.lottery_list->viewport()->setCursor(Qt::PointingHandCursor);
  // The list starts hidden and is raised so that, once shown, it draws above the groups it covers.
  c.lottery_list->hide();
  c.lottery_list->raise();
}

}  // namespace

// Builds every control in a fixed order and returns the struct of pointers to them.
MainControls BuildMainLayout(QWidget* window, WindowServices* services) {
  window->setObjectName(QStringLiteral("MainWindow"));
  window->setWindowTitle(Utf8Text(u8"岚栖数字彩计划软件"));
  window->setFont(WindowFont());
  window->move(50, 50);
  // The window cannot be resized, so the controls keep the fixed rectangles given above.
  window->setFixedSize(kClientWidth, kClientHeight);

  MainControls c;
  BuildHistoryGroup(c, window);
  BuildLiveGroup(c, window);
  BuildReportGroup(c, window, services);
  BuildTabs(c, window);
  BuildWindowControls(c, window);
  // Naming comes last because it reads captions and sets the tab order from the places of controls
  // that must all exist by then.
  NameMainControls(c, window);
  return c;
}

}  // namespace lt::ui
