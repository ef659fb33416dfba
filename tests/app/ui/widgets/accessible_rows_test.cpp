// What a screen reader that caches a view's child count meets when the
// window's lists lose rows: a new search clears the search list, a plan-type
// click refills the position list, a reload swaps the history grid and the
// verification-start list. The reader counts a view's children again only
// when the view announces that they changed (as readers do on the
// children-changed event); asking for a child past the end makes Qt log
// "Invalid index", which fails the test.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

#include <functional>
#include <map>
#include <string>

#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "main_window_fixture.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// The reader: a child count per view, dropped when the view announces that
// its children changed.
class CachingReader {
 public:
  CachingReader() {
    current_ = this;
    QAccessible::installUpdateHandler(&CachingReader::OnEvent);
  }
  ~CachingReader() {
    QAccessible::installUpdateHandler(nullptr);
    current_ = nullptr;
  }
  CachingReader(const CachingReader&) = delete;
  CachingReader& operator=(const CachingReader&) = delete;

  // Reads every child of the view as far as the cached count goes.
  void Walk(QObject* view) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    QVERIFY(face != nullptr);
    auto [it, counted] = counts_.try_emplace(view, 0);
    if (counted) it->second = face->childCount();
    for (int i = 0; i < it->second; ++i) {
      if (QAccessibleInterface* child = face->child(i)) (void)child->text(QAccessible::Name);
    }
  }
  // How often the view announced that its children changed.
  int Announcements(QObject* view) const {
    const auto it = announcements_.find(view);
    return it == announcements_.end() ? 0 : it->second;
  }

 private:
  // What the desktop bridge sends as children-changed: a created child's
  // parent changed its children.
  static void OnEvent(QAccessibleEvent* event) {
    if (current_ == nullptr || event->type() != QAccessible::ObjectCreated) return;
    QAccessibleInterface* created = event->accessibleInterface();
    QAccessibleInterface* parent = created == nullptr ? nullptr : created->parent();
    if (parent == nullptr) return;
    current_->counts_.erase(parent->object());
    ++current_->announcements_[parent->object()];
  }

  static inline CachingReader* current_ = nullptr;
  std::map<QObject*, int> counts_;
  std::map<QObject*, int> announcements_;
};

DrawList Draws(int count) {
  DrawList rows;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(1000 + i);
    rows.push_back(DrawRecord{"20240105-" + n, "1" + n, "12:00"});
  }
  return rows;
}

void FillSearchList(QTreeWidget* list, int rows) {
  for (int i = 0; i < rows; ++i) SetItemText(list, InsertItem(list, "F" + std::to_string(i)), 1, "90");
}

// Lets the window and its views finish what they queued (the views lay
// their rows out on a zero-time timer), as before a reader walks.
void Settle() {
  RunQueuedCalls();
  QCoreApplication::processEvents();
  RunQueuedCalls();
}

}  // namespace

class AccessibleRowsTest : public QObject, protected MainWindowFixture {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // What a screen reader's arrival does on a desktop platform.
    QPlatformAccessibility* layer = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(layer != nullptr);
    layer->setActive(true);
    QVERIFY(QAccessible::isActive());
  }
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral("invalid index"),
                                            QRegularExpression::CaseInsensitiveOption));
    MakeServices();
  }
  void cleanup() { DestroyAll(); }

  // Each case: the view the reader walks, how the window fills it, and how it
  // loses rows; the reader walks before and after.
  void readerAsksOnlyForChildrenThatExist_data() {
    using Step = std::function<QObject*(const MainControls&)>;
    QTest::addColumn<Step>("fill");
    QTest::addColumn<Step>("shrink");
    QTest::newRow("new search clears the search list")
        << Step([](const MainControls& c) -> QObject* {
             FillSearchList(c.result_list, 30);
             return c.result_list;
           })
        << Step([](const MainControls& c) -> QObject* {
             DeleteAllItems(c.result_list);
             return c.result_list;
           });
    QTest::newRow("search list cleared and refilled shorter in one go")
        << Step([](const MainControls& c) -> QObject* {
             FillSearchList(c.result_list, 30);
             return c.result_list;
           })
        << Step([](const MainControls& c) -> QObject* {
             DeleteAllItems(c.result_list);
             FillSearchList(c.result_list, 2);
             return c.result_list;
           });
    QTest::newRow("plan-type click refills the position list")
        << Step([](const MainControls& c) -> QObject* {
             c.plan_type_buttons[0]->click();  // 定位: five positions
             return c.position_combo->view();
           })
        << Step([](const MainControls& c) -> QObject* {
             c.plan_type_buttons[4]->click();  // 五码: one
             return c.position_combo->view();
           });
    QTest::newRow("reload swaps the history grid for a shorter one")
        << Step([](const MainControls& c) -> QObject* {
             LoadHistory(c, Draws(40), 1);
             return c.grid;
           })
        << Step([](const MainControls& c) -> QObject* {
             LoadHistory(c, Draws(3), 1);
             return c.grid;
           });
    QTest::newRow("reload refills the verification-start list shorter")
        << Step([](const MainControls& c) -> QObject* {
             LoadHistory(c, Draws(40), 1);
             return c.verify_start_combo->view();
           })
        << Step([](const MainControls& c) -> QObject* {
             LoadHistory(c, Draws(3), 1);
             return c.verify_start_combo->view();
           });
  }
  void readerAsksOnlyForChildrenThatExist() {
    using Step = std::function<QObject*(const MainControls&)>;
    QFETCH(Step, fill);
    QFETCH(Step, shrink);
    const MainControls& c = MakeWindow(true);
    Settle();
    CachingReader reader;
    QObject* view = fill(c);
    Settle();
    reader.Walk(view);
    const int before = reader.Announcements(view);
    QCOMPARE(shrink(c), view);
    Settle();
    reader.Walk(view);
    // A clear and a refill in one go are announced once.
    QCOMPARE(reader.Announcements(view), before + 1);
  }
};

QTEST_MAIN(AccessibleRowsTest)
#include "accessible_rows_test.moc"
