// What screen readers and UI automation tools find in the two windows: every
// edit box, combo box and button carries the caption a sighted user reads
// next to it as its accessible name, and the tab key walks the controls in
// reading order. The walks cover every control, so controls added later are
// held to the same rules.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <chrono>
#include <filesystem>
#include <map>

#include "app/ui/main/main_window.h"
#include "app/ui/track/archive_binding.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/link_label.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// The controls a user types into, picks from or presses (a link label is
// pressed like a button), and the lists and tables.
bool IsNamedControl(const QWidget* w) {
  return qobject_cast<const QAbstractItemView*>(w) != nullptr || qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const LinkLabel*>(w) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w) != nullptr;
}

// Part of a compound control (a table's corner button, a tab row's scroll
// buttons): named by the control it belongs to.
bool IsInnerPart(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(p) != nullptr || qobject_cast<const QTabBar*>(p) != nullptr) {
      return true;
    }
  }
  return false;
}

// The labels the control's accessible relations name as its label.
QList<QObject*> LabelledBy(QWidget* w) {
  QList<QObject*> labels;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  if (face == nullptr) return labels;
  for (const auto& [other, relation] : face->relations(QAccessible::Label)) {
    if (other != nullptr) labels.append(other->object());
  }
  return labels;
}

// The name a screen reader announces. For a combo box on Linux the
// accessibility layer reports the current item as the name (the caption goes
// out as its labelled-by relation, checked separately), so its name is the
// one the window gave it.
QString AccessibleName(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->accessibleName();
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face == nullptr ? QString() : face->text(QAccessible::Name);
}

QString WithoutMnemonic(QString text) { return text.remove(QLatin1Char('&')); }

// Controls without a caption next to them, and the names they carry.
const std::map<QString, QString>& Uncaptioned() {
  static const std::map<QString, QString> names = {
      {U(u8"编辑框"), U(u8"计划报告")},     {U(u8"备注编辑框"), U(u8"备注")},
      {U(u8"找公式编辑框"), U(u8"找公式")}, {U(u8"编辑框1"), U(u8"软件公告")},
      {U(u8"编辑框2"), U(u8"联系方式")},   {U(u8"表格"), U(u8"历史开奖记录")},
      {U(u8"搜索列表框"), U(u8"搜索结果")}, {U(u8"彩种列表框"), U(u8"彩种列表")},
      {U(u8"跟踪列表框"), U(u8"跟踪的公式及其前向记录")},
  };
  return names;
}

// Every visible edit box, combo box and button under `window`: named after
// the label that is its caption (its buddy), or after its own text, or as
// the table of uncaptioned controls says; never nameless.
void CheckEveryControlIsNamed(QWidget* window) {
  const QList<QLabel*> labels = window->findChildren<QLabel*>();
  int checked = 0;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!IsNamedControl(w) || !w->isVisibleTo(window) || IsInnerPart(w, window)) continue;
    // An editable combo box's own edit box speaks for the combo box.
    auto* combo = qobject_cast<QComboBox*>(w->parentWidget());
    QWidget* control = combo != nullptr && combo->lineEdit() == w ? combo : w;
    const QString where = control->objectName();
    const QString name = AccessibleName(w);
    QVERIFY2(!name.isEmpty(), qPrintable(where + QStringLiteral(" has no accessible name ") +
                                         QString::fromLatin1(w->metaObject()->className()) +
                                         QStringLiteral(" in ") + w->parentWidget()->objectName()));
    QString expected;
    for (QLabel* label : labels) {
      if (label->buddy() != control) continue;
      expected = label->text();
      QVERIFY2(LabelledBy(control).contains(label),
               qPrintable(where + QStringLiteral(" is not labelled by its caption")));
    }
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (expected.isEmpty() && button != nullptr) expected = WithoutMnemonic(button->text());
    if (auto* link = qobject_cast<LinkLabel*>(w); expected.isEmpty() && link != nullptr) {
      expected = link->text();
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
      QVERIFY2(face->role() == QAccessible::Button,
               qPrintable(where + QStringLiteral(" is not announced as a button")));
    }
    if (expected.isEmpty()) {
      const auto found = Uncaptioned().find(where);
      QVERIFY2(found != Uncaptioned().end(),
               qPrintable(where + QStringLiteral(" has neither a caption label nor a text")));
      expected = found->second;
    }
    QVERIFY2(name == expected, qPrintable(where + QStringLiteral(": ") + name + QStringLiteral(" != ") + expected));
    ++checked;
  }
  QVERIFY(checked > 0);
}

// Every visible caption (a label ending with "：") names the control it
// stands by, except those captioning a value shown in a label.
void CheckEveryCaptionHasItsControl(QWidget* window, const QStringList& value_captions) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(window) || !label->text().endsWith(QChar(0xFF1A))) continue;
    if (value_captions.contains(label->objectName())) continue;
    QVERIFY2(label->buddy() != nullptr,
             qPrintable(label->text() + QStringLiteral(" captions no control")));
  }
}

// The object names of the controls the tab key reaches from `first`, once
// round.
QStringList TabWalk(QWidget* window, QWidget* first) {
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return {QStringLiteral("<window not active>")};
  first->setFocus(Qt::TabFocusReason);
  QStringList walk;
  for (int i = 0; i < 100; ++i) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) break;
    if (auto* combo = qobject_cast<QComboBox*>(focus->parentWidget())) focus = combo;
    if (auto* tabs = qobject_cast<QTabBar*>(focus)) focus = tabs->parentWidget();
    if (!walk.isEmpty() && focus->objectName() == walk.first()) break;
    walk.append(focus->objectName());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  return walk;
}

// `expected` appears in `walk` in this order (other controls may lie
// between).
void CheckOrder(const QStringList& walk, const std::vector<std::u8string_view>& expected) {
  qsizetype at = 0;
  for (const std::u8string_view name : expected) {
    const qsizetype found = walk.indexOf(U(name), at);
    QVERIFY2(found >= 0, qPrintable(U(name) + QStringLiteral(" not reached in order; walk: ") +
                                    walk.join(QStringLiteral(", "))));
    at = found + 1;
  }
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowControlsAreNamedAfterTheirCaptions() {
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    CheckEveryControlIsNamed(&window);
    CheckEveryCaptionHasItsControl(&window, {U(u8"标签17")});

    // The captions as the window shows them, control by control.
    const std::pair<std::u8string_view, std::u8string_view> expected[] = {
        {u8"计划公式编辑框", u8"当前公式："},   {u8"发布前缀编辑框", u8"发布签名："},
        {u8"颜色选择器1", u8"文字颜色："},      {u8"显示计划条数编辑框", u8"显示最近计划条数："},
        {u8"对编辑框", u8"正确提示："},         {u8"错编辑框", u8"错误提示："},
        {u8"未编辑框", u8"未开提示："},         {u8"计划位置组合框1", u8"计划类型："},
        {u8"找验证开始组合框", u8"验证开始："}, {u8"准确率编辑框", u8"准确率："},
        {u8"方案期数编辑框", u8"计划期数："},   {u8"方案胆数编辑框", u8"计划号数："},
        {u8"定位单选框", u8"定位"},             {u8"五码单选框", u8"五码"},
        {u8"开始计划", u8"开始计划"},           {u8"结束按钮", u8"退出程序"},
    };
    for (const auto& [control, caption] : expected) {
      QWidget* w = Find(&window, control);
      QVERIFY(w != nullptr);
      QCOMPARE(AccessibleName(w), U(caption));
    }
    // The lottery list is hidden until 切换彩种 opens it.
    QCOMPARE(AccessibleName(Find(&window, u8"彩种列表框")), U(u8"彩种列表"));
    // The old fault: edit boxes announced by their group box's title.
    QVERIFY(AccessibleName(Find(&window, u8"计划公式编辑框")) != U(u8"发布设置"));
  }

  // With the local draw archive on, the 跟踪 page's list is named too.
  void trackingPageIsNamed() {
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    window.Archive()->TurnOn(std::filesystem::path("draws.db"), true);
    QVERIFY(window.Tracking() != nullptr);
    window.show();
    window.Controls().tabs->setCurrentIndex(3);
    CheckEveryControlIsNamed(&window);
    QCOMPARE(AccessibleName(Find(&window, u8"跟踪列表框")), U(u8"跟踪的公式及其前向记录"));
    QVERIFY(window.Archive()->WaitIdle(std::chrono::seconds(15)));
  }

  void welcomeWindowControlsAreNamedAfterTheirCaptions() {
    FakeServices services;
    QWidget main_window;
    WelcomeWindow welcome(&services, &main_window, {"http://127.0.0.1:9/", "http://127.0.0.1:9/", 1});
    CheckEveryControlIsNamed(&welcome);
    CheckEveryCaptionHasItsControl(&welcome, {});
    QCOMPARE(AccessibleName(welcome.Controls().server_combo), U(u8"选择服务器："));
    QCOMPARE(AccessibleName(welcome.Controls().exit_button), U(u8"退出"));
  }

  void mainWindowTabOrderFollowsTheLayout() {
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    const QStringList walk = TabWalk(&window, Find(&window, u8"表格"));
    CheckOrder(walk, {u8"表格", u8"重新载入记录超级链接框", u8"切换彩种超级链接框", u8"编辑框", u8"计划公式编辑框", u8"颜色选择器1",
                      u8"显示计划条数编辑框", u8"发布前缀编辑框", u8"对编辑框", u8"备注编辑框",
                      u8"错编辑框", u8"未编辑框", u8"高级选择夹1", u8"定位单选框",
                      u8"计划位置组合框1", u8"找验证开始组合框", u8"准确率编辑框",
                      u8"方案期数编辑框", u8"方案胆数编辑框", u8"搜索列表框", u8"找公式编辑框",
                      u8"搜索新公式超级链接框", u8"开始计划", u8"结束按钮"});
  }

  void welcomeWindowTabOrderFollowsTheLayout() {
    FakeServices services;
    QWidget main_window;
    WelcomeWindow welcome(&services, &main_window, {"http://127.0.0.1:9/", "http://127.0.0.1:9/", 1});
    welcome.Controls().enter_button->setEnabled(true);
    const QStringList walk = TabWalk(&welcome, welcome.Controls().notice_box);
    CheckOrder(walk, {u8"编辑框1", u8"编辑框2", u8"组合框1", u8"进入软件", u8"退出"});
  }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
