// The control operations the system performs, with GBK texts and Windows
// colour values.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// "Alpha" and "alphabet" share a case-insensitive prefix, and both Chinese items start with 币安比特币,
// so prefix searches meet ties.
const QStringList kItems{QStringLiteral("Alpha"), QStringLiteral("alphabet"), QStringLiteral("Beta"),
                         Utf8Text(u8"币安比特币分分彩"), Utf8Text(u8"币安比特币五分彩")};

}  // namespace

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void textsCrossAsGbk() {
    const std::string gbk = G(u8"岚栖数字彩计划软件 版本号：1.1.0");
    // GBK: two bytes per Chinese character.
    QCOMPARE(gbk.size(), std::size_t(9 * 2 + 1 + 3 * 2 + 2 + 5));
    QCOMPARE(FromGbk(gbk), U(u8"岚栖数字彩计划软件 版本号：1.1.0"));
    QLabel label;
    // SetCaption takes GBK bytes while the label holds Unicode; Caption encodes the text back to
    // the same bytes.
    SetCaption(&label, gbk);
    QCOMPARE(label.text(), U(u8"岚栖数字彩计划软件 版本号：1.1.0"));
    QCOMPARE(Caption(&label), gbk);
  }

  void coloursAreBgrValues_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<QColor>("colour");
    // The values are laid out as 0x00BBGGRR: in 0x8050FF the low byte 0xFF is red 255, 0x50 is
    // green 80 and 0x80 is blue 128.
    QTest::newRow("report pink") << 0x8050FFu << QColor(255, 80, 128);
    QTest::newRow("notice green") << 0x112910u << QColor(16, 41, 17);
    QTest::newRow("red") << 0x0000FFu << QColor(255, 0, 0);
    QTest::newRow("blue") << 0xFF0000u << QColor(0, 0, 255);
  }
  void coloursAreBgrValues() {
    QFETCH(uint, value);
    QFETCH(QColor, colour);
    QCOMPARE(ColourFromValue(value), colour);
    QCOMPARE(ValueFromColour(colour), value);
    QLineEdit box;
    SetTextColour(&box, value);
    // The box's palette holds the Qt colour, and TextColour reads it back as the same packed
    // value.
    QCOMPARE(TextColour(&box), value);
    QCOMPARE(box.palette().color(QPalette::Text), colour);
  }

  void multiLineBoxesKeepCrLf() {
    QPlainTextEdit box;
    SetText(&box, G(u8"第一行\r\n第二行\r\n"));
    // The box stores each line break as "\n", while Text gives every break back as "\r\n".
    QCOMPARE(box.toPlainText(), U(u8"第一行\n第二行\n"));
    QCOMPARE(Text(&box), G(u8"第一行\r\n第二行\r\n"));
    // Appending continues the last line; it does not start a new one.
    SetText(&box, "ab");
    AppendText(&box, "cd\r\nef");
    QCOMPARE(Text(&box), std::string("abcd\r\nef"));
    // A line typed into the box reads back with "\r\n" as well.
    box.clear();
    QTest::keyClicks(&box, QStringLiteral("x"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("y"));
    QCOMPARE(Text(&box), std::string("x\r\ny"));
  }

  void lineEditShowsTheStartOfALongText() {
    QLineEdit box;
    box.resize(40, 20);
    // A 32-character text in a 40-pixel box: the cursor is left at position 0, so the start of the
    // text is what shows.
    SetText(&box, "ABC69+985*8D-EE2ABC69+985*8D-EE2");
    QCOMPARE(box.cursorPosition(), 0);
    QCOMPARE(Text(&box), std::string("ABC69+985*8D-EE2ABC69+985*8D-EE2"));
  }

  void selectByText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("matches");
    // Every row starts with row 2 ("Beta") selected. A failed search leaves that selection in
    // place.
    QTest::newRow("prefix ignoring case") << "ALP" << 0 << true;
    QTest::newRow("longer prefix picks the later item") << "alphaB" << 1 << true;
    QTest::newRow("whole text, other case") << "bETA" << 2 << true;
    QTest::newRow("Chinese prefix picks the first match") << Utf8Text(u8"币安比特币") << 3 << true;
    QTest::newRow("Chinese whole text") << Utf8Text(u8"币安比特币五分彩") << 4 << true;
    QTest::newRow("no match keeps the selection") << "gamma" << 2 << false;
    // Matching needs the searched text to be a prefix of the item, so a text longer than "Beta"
    // does not match it.
    QTest::newRow("a text longer than the item") << "Betamax" << 2 << false;
  }
  void selectByText() {
    QFETCH(QString, text);
    QFETCH(int, selected);
    QFETCH(bool, matches);

    QListWidget list;
    list.addItems(kItems);
    list.setCurrentRow(2);
    QSignalSpy list_selected(&list, &QListWidget::itemSelectionChanged);
    QSignalSpy list_row(&list, &QListWidget::currentRowChanged);
    QCOMPARE(SelectByText(&list, ToGbk(text)), matches);
    QCOMPARE(Selection(&list), selected);
    // Selecting by text moves the selection without emitting any selection or row-change signal,
    // on the list and on the combo box alike.
    QCOMPARE(list_selected.count(), 0);
    QCOMPARE(list_row.count(), 0);

    QComboBox combo;
    combo.addItems(kItems);
    combo.setCurrentIndex(2);
    QSignalSpy combo_changed(&combo, &QComboBox::currentIndexChanged);
    QCOMPARE(SelectByText(&combo, ToGbk(text)), matches);
    QCOMPARE(Selection(&combo), selected);
    QCOMPARE(combo_changed.count(), 0);
  }

  void selectByTextOnAListWithoutSelection() {
    QListWidget list;
    list.addItems(kItems);
    // A list with no current row reads as -1, and a failed search keeps it at -1.
    QCOMPARE(Selection(&list), -1);
    QVERIFY(!SelectByText(&list, "zzz"));
    QCOMPARE(Selection(&list), -1);
    QVERIFY(SelectByText(&list, G(u8"币安比特币分分彩")));
    QCOMPARE(Selection(&list), 3);
    QCOMPARE(ItemText(&list, 3), G(u8"币安比特币分分彩"));
    // Index 10 lies past the five items, so it reads as an empty string.
    QCOMPARE(ItemText(&list, 10), std::string());
  }

  void comboBoxOperations() {
    QComboBox list;  // no edit field: the edit text is the selected item's
    AddItem(&list, "b");
    // Inserting at 0 puts "a" before "b", so the order becomes a, b, 后二.
    InsertItem(&list, 0, "a");
    AddItem(&list, G(u8"后二"));
    QCOMPARE(ItemCount(&list), 3);
    QCOMPARE(ItemText(&list, 0), std::string("a"));
    QCOMPARE(ItemText(&list, 2), G(u8"后二"));
    QCOMPARE(ItemText(&list, 3), std::string());
    QCOMPARE(ItemText(&list, -1), std::string());
    SetSelection(&list, 2);
    QCOMPARE(EditText(&list), G(u8"后二"));
    SetSelection(&list, 7);  // out of range: nothing changes
    QCOMPARE(Selection(&list), 2);
    ClearItems(&list);
    QCOMPARE(ItemCount(&list), 0);
    QCOMPARE(Selection(&list), -1);

    QComboBox editable;
    editable.setEditable(true);
    // On an editable combo box the edit text holds a value that matches no item, so the selection
    // stays at -1.
    SetEditText(&editable, "201804071234");
    QCOMPARE(EditText(&editable), std::string("201804071234"));
    QCOMPARE(Selection(&editable), -1);
  }

  void reportListOperations() {
    QTreeWidget view;
    view.setColumnCount(3);
    QCOMPARE(InsertItem(&view, "second"), 0);
    QCOMPARE(InsertItem(&view, "third"), 1);
    QCOMPARE(InsertItem(&view, "first", 0), 0);  // position 0 is the top
    // 99 is past the three rows, so "last" goes to the end and its index 3 is returned.
    QCOMPARE(InsertItem(&view, "last", 99), 3);  // out of range appends
    QCOMPARE(ItemCount(&view), 4);
    const char* expected[] = {"first", "second", "third", "last"};
    for (int i = 0; i < 4; ++i) QCOMPARE(ItemText(&view, i, 0), std::string(expected[i]));
    SetItemText(&view, 1, 2, G(u8"十位"));
    QCOMPARE(ItemText(&view, 1, 2), G(u8"十位"));
    // A column that was never written reads as empty.
    QCOMPARE(ItemText(&view, 1, 1), std::string());
    // Out of range reads as empty and writes nothing.
    SetItemText(&view, 9, 0, "x");
    SetItemText(&view, 0, 3, "x");
    QCOMPARE(ItemText(&view, 9, 0), std::string());
    QCOMPARE(ItemText(&view, 0, 3), std::string());
    QCOMPARE(SelectedItem(&view), -1);
    view.topLevelItem(2)->setSelected(true);
    QCOMPARE(SelectedItem(&view), 2);
    DeleteAllItems(&view);
    QCOMPARE(ItemCount(&view), 0);
  }

  void timerPeriodZeroStops() {
    QTimer timer;
    // A fresh timer reads period 0. A nonzero period starts it, and a period of 0 stops it and
    // reads 0 again.
    QCOMPARE(Period(&timer), 0);
    SetPeriod(&timer, 1000);
    QVERIFY(timer.isActive());
    QCOMPARE(Period(&timer), 1000);
    SetPeriod(&timer, 0);
    QVERIFY(!timer.isActive());
    QCOMPARE(Period(&timer), 0);
  }

  void colourPickerAsksTheDialog() {
    FakeServices services;
    // The picker starts with 0x8050FF, and each click opens the colour dialog through the
    // services.
    ColourPicker picker(&services, 0x8050FF);
    QSignalSpy changed(&picker, &ColourPicker::colourChanged);

    services.colour_answer = std::nullopt;  // cancelled
    QTest::mouseClick(&picker, Qt::LeftButton);
    // The dialog is opened with the picker's current colour. A cancelled answer keeps that colour
    // and emits no change.
    QCOMPARE(services.colour_dialog_currents, std::vector<std::uint32_t>{0x8050FF});
    QCOMPARE(picker.Colour(), 0x8050FFu);
    QCOMPARE(changed.count(), 0);

    services.colour_answer = 0x00FF00;
    QTest::mouseClick(&picker, Qt::LeftButton);
    QCOMPARE(picker.Colour(), 0x00FF00u);
    // An answered dialog replaces the colour and emits colourChanged exactly once.
    QCOMPARE(changed.count(), 1);

    // Set from code: no event.
    picker.SetColour(0x123456);
    QCOMPARE(picker.Colour(), 0x123456u);
    QCOMPARE(changed.count(), 1);
  }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
