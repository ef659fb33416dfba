// The plan-type radio buttons: each refills the position list and restores the
// settings saved in its own field of bz.ini.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/core/settings_store.h"
#include "app/ui/main/main_window.h"
#include "app/ui/widgets/controls.h"
#include "ui_test_support.h"
#include "window_controls.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Snapshot of what a plan type leaves on screen, compared whole through the defaulted ==. The list
// fields are declared formulas, types, accuracies, so a brace-built Shown in the data rows takes
// the column 2 texts before the column 1 texts.
struct Shown {
  QStringList positions;
  QString position;
  QString accuracy, periods, digits;
  QStringList formulas;       // column 0
  QStringList formula_types;  // column 2
  QStringList formula_accuracies;  // column 1

  bool operator==(const Shown&) const = default;
};

// Reads the position list item by item, the position's edit text, the three edits and the first
// three columns of every search-list row, each converted from GBK.
Shown Read(const WindowControls& c) {
  Shown shown;
  for (int i = 0; i < ItemCount(c.position_combo); ++i) shown.positions << FromGbk(ItemText(c.position_combo, i));
  shown.position = FromGbk(EditText(c.position_combo));
  shown.accuracy = FromGbk(Text(c.accuracy_edit));
  shown.periods = FromGbk(Text(c.periods_edit));
  shown.digits = FromGbk(Text(c.digits_edit));
  for (int i = 0; i < ItemCount(c.result_list); ++i) {
    shown.formulas << FromGbk(ItemText(c.result_list, i, 0));
    shown.formula_accuracies << FromGbk(ItemText(c.result_list, i, 1));
    shown.formula_types << FromGbk(ItemText(c.result_list, i, 2));
  }
  return shown;
}

QStringList Us(std::initializer_list<const char8_t*> texts) {
  QStringList list;
  for (const char8_t* text : texts) list << U(text);
  return list;
}

// n copies of `text`, e.g. Repeat(u8"后二", 2) gives the type column of two restored rows.
QStringList Repeat(const char8_t* text, int n) {
  QStringList list;
  for (int i = 0; i < n; ++i) list << U(text);
  return list;
}

}  // namespace

// Needed so that QTest::addColumn<Shown> and QFETCH can carry the struct.
Q_DECLARE_METATYPE(Shown)

class PlanTypesTest : public QObject {
  Q_OBJECT

 private slots:
  // bz.ini is written in a fresh temporary directory before the window exists, so
  // OnMainWindowCreated and every later click read these fields. A field reads
  // position|accuracy|periods|digits|#formula#formula, as the 二码 row shows: 后二, 90, 4, 5 and two
  // formulas.
  void init() {
    dir_ = std::make_unique<TempWorkDir>();
    // The initial file with the three empty fields filled for these cases.
    QVERIFY(SettingsStore::Create("bz.ini"));
    SettingsStore store;
    QVERIFY(store.Open("bz.ini"));
    // Saved with an empty search list: four parts.
    QVERIFY(store.WriteField(kFieldSanXing, G(u8"中三|80|2|7|")));
    // A position 四码 does not have, and empty formula pieces.
    QVERIFY(store.WriteField(kFieldSiXing, G(u8"前五|70|5|8|##A+B###C*D#")));
    // Three parts only: nothing is restored.
    QVERIFY(store.WriteField(kFieldWuXing, G(u8"五星|60|9")));
    store.Close();
    services_ = std::make_unique<FakeServices>();
    window_ = std::make_unique<MainWindow>(services_.get());
    window_->show();
    window_->OnMainWindowCreated();
  }
  void cleanup() {
    // The window is destroyed before its temporary working directory.
    window_.reset();
    dir_.reset();
  }

  void switching_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<Shown>("expected");
    // Buttons 1 to 3 are 二码, 三码 and 四码, matching PlanType values. 二码's field is not written in
    // init, so its values come from the initial file. 前五 is not in 四码's list, so the selection
    // falls back to the first item, 后四. The pieces "##A+B###C*D#" leave only A+B and C*D.
    QTest::newRow("二码 restores its field")
        << 1
        << Shown{Us({u8"后二", u8"百十位", u8"千百位", u8"前二"}), U(u8"后二"),
                 QStringLiteral("90"), QStringLiteral("4"), QStringLiteral("5"),
                 QStringList{QStringLiteral("2D917-9A3GEC+2C"),
                             QStringLiteral("76420*02C52086*D6G0")},
                 Repeat(u8"后二", 2), QStringList{QString(), QString()}};
    QTest::newRow("三码 with an empty formula list")
        << 2
        << Shown{Us({u8"后三", u8"中三", u8"前三"}), U(u8"中三"), QStringLiteral("80"),
                 QStringLiteral("2"), QStringLiteral("7"), {}, {}, {}};
    QTest::newRow("四码 with an unknown position and empty pieces")
        << 3
        << Shown{Us({u8"后四", u8"前四"}), U(u8"后四"), QStringLiteral("70"),
                 QStringLiteral("5"), QStringLiteral("8"),
                 QStringList{QStringLiteral("A+B"), QStringLiteral("C*D")}, Repeat(u8"后四", 2),
                 QStringList{QString(), QString()}};
  }
  void switching() {
    QFETCH(int, button);
    QFETCH(Shown, expected);
    // A real click goes through the radio's signal; the checks then cover the button, the panel's
    // CheckedType and the screen.
    QTest::mouseClick(ControlsOf(window_.get()).plan_type_buttons[button], Qt::LeftButton);
    QVERIFY(ControlsOf(window_.get()).plan_type_buttons[button]->isChecked());
    QCOMPARE(window_->Panels().plan->CheckedType(), static_cast<PlanType>(button));
    QCOMPARE(Read(ControlsOf(window_.get())), expected);
  }

  void aTypeWithTooFewPartsKeepsWhatWasShown() {
    const WindowControls& c = ControlsOf(window_.get());
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);  // 二码
    Shown expected = Read(c);
    // Only the position list and position change for 五码; the edits and search list keep 二码's
    // values because its field has three parts.
    QTest::mouseClick(c.plan_type_buttons[4], Qt::LeftButton);  // 五码: three parts
    expected.positions = Us({u8"五星"});
    expected.position = U(u8"五星");
    QCOMPARE(Read(c), expected);
  }

  void switchingBackRestoresTheSavedNotTheShown() {
    const WindowControls& c = ControlsOf(window_.get());
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);  // 二码
    const Shown saved = Read(c);
    // These edits are made on screen only, so returning to 二码 must read them back from the file,
    // not from the controls.
    SetText(c.accuracy_edit, "11");
    SetSelection(c.position_combo, 3);
    DeleteAllItems(c.result_list);
    QTest::mouseClick(c.plan_type_buttons[0], Qt::LeftButton);  // 定位
    // The initial file gives 定位 the position 十位 and 15 formulas.
    QCOMPARE(EditText(c.position_combo), G(u8"十位"));
    QCOMPARE(ItemCount(c.result_list), 15);
    QTest::mouseClick(c.plan_type_buttons[1], Qt::LeftButton);  // 二码 again
    QCOMPARE(Read(c), saved);
    // Nothing was written by switching.
    SettingsStore store;
    QVERIFY(store.Open("bz.ini"));
    // The stored field still holds the original text, so neither the edits nor the switches wrote
    // to bz.ini.
    QCOMPARE(store.ReadField(kFieldErXing), G(u8"后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0"));
  }

  void runFromCodeChecksTheButton() {
    const WindowControls& c = ControlsOf(window_.get());
    // Called from code instead of a click: the button states must still follow, with 定位 unchecked
    // and 四码's field applied.
    window_->Panels().plan->OnPlanTypeClicked(PlanType::kSima);
    QVERIFY(c.plan_type_buttons[3]->isChecked());
    QVERIFY(!c.plan_type_buttons[0]->isChecked());
    QCOMPARE(EditText(c.position_combo), G(u8"后四"));
    QCOMPARE(Text(c.accuracy_edit), std::string("70"));
  }
 private:
  std::unique_ptr<TempWorkDir> dir_;
  std::unique_ptr<FakeServices> services_;
  std::unique_ptr<MainWindow> window_;
};

QTEST_MAIN(PlanTypesTest)
#include "plan_types_test.moc"
