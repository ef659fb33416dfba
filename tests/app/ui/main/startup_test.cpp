// Start-up and shutdown of the main window in a temporary working directory:
// creating or opening bz.ini, restoring the saved settings into the controls,
// the welcome window, and saving on close and on the exit button.
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTreeWidget>

#include <functional>

#include "app/core/contacts.h"
#include "app/core/settings_records.h"
#include "app/core/settings_store.h"
#include "app/ui/main/main_window.h"
#include "app/ui/publish/record_input_guard.h"
#include "app/ui/welcome/welcome_window.h"
#include "app/ui/widgets/colour_picker.h"
#include "app/ui/widgets/controls.h"
#include "app/ui/widgets/history_grid.h"
#include "base/conversions.h"
#include "ui_test_support.h"
#include "welcome/welcome_window_peer.h"
#include "window_controls.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Returns "<missing>" rather than an empty array when the file cannot be opened, so a missing
// bz.ini never compares equal to the "empty file" row's expected bytes.
QByteArray FileBytes(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
  return file.readAll();
}

// Truncates before writing, so the file holds exactly `bytes`; the size check catches a short
// write.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

// Writes the initial settings file with some fields replaced.
void WriteSettings(const std::vector<std::pair<int, std::string>>& fields) {
  // Starts from the initial image, then overwrites only the listed fields; each pair is a field
  // number and the exact text stored in it, and every other field keeps its initial value.
  QVERIFY(SettingsStore::Create("bz.ini"));
  SettingsStore store;
  QVERIFY(store.Open("bz.ini"));
  for (const auto& [field, text] : fields) QVERIFY(store.WriteField(field, text));
}

// Opens a separate store on the file, so the result is what is on disk now, not what the window
// holds; "<unopenable>" cannot equal any expected record, including an empty one.
std::string ReadSetting(int field) {
  SettingsStore store;
  if (!store.Open("bz.ini")) return "<unopenable>";
  return store.ReadField(field);
}

// One string per row of the result list, read from the given column, in row order.
std::vector<std::string> ResultColumn(const WindowControls& c, int column) {
  std::vector<std::string> texts;
  for (int i = 0; i < ItemCount(c.result_list); ++i) texts.push_back(ItemText(c.result_list, i, column));
  return texts;
}

// The fifteen formulas a first start shows under 定位, in list order; the first of them also fills
// the formula box.
const std::vector<std::string> kInitialFormulas = {
    "DJ6*G02HFDBJ/4EF816420*6G022086*6G02",
    "C2+3D97+E7",
    "6HGE-5F8IGE-2C5IGE-3D6",
    "F9864*4E796420*4E748642*81B4",
    "GF/79A3DBJHFD/A3D6GDBJHF/9A3D6BJHFD*81B4",
    "8J+5F81BCAI-A3DIGE-79AIGE-4E7",
    "5GFJH/B4E79HFDBJ/5F812086*A3D64208*A3D60864*A3DA",
    "BH4*E79FDBJH/F8D6G4208*4E790864*4E796420*81B4",
    "E8+6G",
    "I27H*7997+2C",
    "06*D1B6420*F81F8642*2C5F4208*2C5F0860*6G02",
    "ED/G02C5DBJHF/2C5F8FDBFD/023D6",
    "C65+8119+6G",
    "F986*1B4E",
    "FB8*81BJHFDB/0A3D62086*B4E7",
};

// Everything the settings restore, as the window shows it.
struct Shown {
  // Compared part by part; the index of a mismatching part appears in the failure message of
  // settingsComeBackAsShown.
  std::vector<QString> boxes;
  std::vector<std::string> formulas;  // the result list's first column
};

// The colour is shown as its decimal number and the lottery list by its selected index, so every
// part compares as text.
Shown Showing(const WindowControls& c) {
  Shown shown;
  shown.boxes = {QString::number(Selection(c.lottery_list)),
                 c.lottery_label->text(),
                 c.formula_edit->text(),
                 QString::number(c.colour_picker->Colour()),
                 c.lines_edit->text(),
                 c.signature_edit->text(),
                 c.right_edit->text(),
                 c.remark_edit->toPlainText(),
                 c.wrong_edit->text(),
                 c.pending_edit->text(),
                 c.position_combo->currentText(),
                 c.accuracy_edit->text(),
                 c.periods_edit->text(),
                 c.digits_edit->text()};
  shown.formulas = ResultColumn(c, 0);
  return shown;
}

// Typed character by character, as a user types: ASCII by its key, other
// characters committed by the input method.
void Type(QWidget* box, const QString& text) {
  // The box takes focus first, as it would when a user clicks into it before typing.
  box->setFocus();
  for (const QChar character : text) {
    if (character.unicode() < 0x80) {
      QTest::keyClick(box, static_cast<char>(character.unicode()));
    } else {
      // A commit string is how an input method hands over a finished non-ASCII character; there is
      // no key for it.
      QInputMethodEvent commit;
      commit.setCommitString(QString(character));
      QCoreApplication::sendEvent(box, &commit);
    }
  }
}

// Repeats the whole piece, so Repeat(u8"备注", 200) gives 400 characters.
QString Repeat(std::u8string_view piece, int times) { return U(piece).repeated(times); }

// A formula of `length` characters made of formula characters, different for each n.
std::string LongFormula(int n, int length) {
  // Each character is picked by the current length, so LongFormula(3, 8) gives "3*CDEFGH"; if the
  // prefix is already `length` long or longer, nothing is added.
  std::string formula = std::to_string(n) + "*";
  while (static_cast<int>(formula.size()) < length) formula += "ABCDEFGHIJ"[formula.size() % 10];
  return formula;
}

// `name` becomes the data row's name; `edit` drives the live window and may fail its own checks.
struct EditSequence {
  const char* name;
  std::function<void(const WindowControls&)> edit;
};

const std::vector<EditSequence>& EditSequences() {
  // Kept static so the _data function and the test function index the same list.
  static const std::vector<EditSequence> sequences = {
      {"400 Chinese characters typed into the remark",
       [](const WindowControls& c) {
         // Typing one character at a time makes the guard judge each character; the test only
         // bounds where it stopped, since the remark shares the record with the other parts.
         c.remark_edit->clear();
         Type(c.remark_edit, Repeat(u8"计", 400));
         // Typing stopped where the record was full, and the box said why.
         const QString remark = c.remark_edit->toPlainText();
         QVERIFY(remark.size() > 200 && remark.size() < 400);
         QCOMPARE(c.remark_edit->toolTip(), RecordInputGuard::RecordFullReason());
       }},
      {"400 Chinese characters pasted over the remark",
       [](const WindowControls& c) {
         // Replacing the whole text with a 400-character paste: the first 200 characters must
         // survive, the rest may be cut.
         c.remark_edit->selectAll();
         c.remark_edit->insertPlainText(Repeat(u8"备注", 200));
         QVERIFY(c.remark_edit->toPlainText().startsWith(Repeat(u8"备注", 100)));
         QCOMPARE(c.remark_edit->toolTip(), RecordInputGuard::RecordFullReason());
       }},
      {"a long signature, then a long remark, then the markers",
       [](const WindowControls& c) {
         // The long signature uses up room first, so after the remark fills the rest even short
         // typing into the markers is refused with the full-record reason.
         c.signature_edit->setText(Repeat(u8"签", 120));
         c.remark_edit->selectAll();
         c.remark_edit->insertPlainText(Repeat(u8"注", 400));
         Type(c.pending_edit, QStringLiteral("...more"));
         Type(c.wrong_edit, U(u8"错了"));
         QCOMPARE(c.pending_edit->toolTip(), RecordInputGuard::RecordFullReason());
       }},
      {"\"|\" typed into every box that is saved",
       [](const WindowControls& c) {
         // "|" separates the parts of a record, so each saved line box must refuse it while still
         // accepting the characters around it.
         for (QLineEdit* box : {c.formula_edit, c.lines_edit, c.signature_edit, c.right_edit,
                                c.wrong_edit, c.pending_edit, c.accuracy_edit, c.periods_edit,
                                c.digits_edit}) {
           const QString before = box->text();
           // Moves the cursor to the end without selecting, so the typed text is appended rather
           // than replacing the text.
           box->end(false);
           Type(box, QStringLiteral("1|"));
           QCOMPARE(box->toolTip(), RecordInputGuard::RefusedCharacterReason());
           Type(box, QStringLiteral("2"));
           // Only "1" and "2" went in: the refused "|" left no trace.
           QCOMPARE(box->text(), before + QStringLiteral("12"));
         }
         c.remark_edit->moveCursor(QTextCursor::End);
         Type(c.remark_edit, QStringLiteral("x|"));
         QCOMPARE(c.remark_edit->toolTip(), RecordInputGuard::RefusedCharacterReason());
         Type(c.remark_edit, QStringLiteral("y"));
         QVERIFY(c.remark_edit->toPlainText().endsWith(QLatin1String("xy")));
       }},
      {"\"|\" and characters holding its byte pasted",
       [](const WindowControls& c) {
         // A paste is filtered rather than refused whole: the characters the guard drops are
         // removed and the rest keep their order.
         c.signature_edit->selectAll();
         c.signature_edit->insert(U(u8"東京|大阪億"));
         QCOMPARE(c.signature_edit->text(), U(u8"京大阪"));
         c.remark_edit->selectAll();
         // The newline is kept while the dropped characters go, so a multi-line remark survives
         // filtering.
         c.remark_edit->insertPlainText(U(u8"第一行|\n墊第二行"));
         QCOMPARE(c.remark_edit->toPlainText(), U(u8"第一行\n第二行"));
       }},
      {"a multi-line remark typed",
       [](const WindowControls& c) {
         // Two Returns leave an empty second line, and the trailing space after 第三行 must also come
         // back unchanged.
         c.remark_edit->clear();
         Type(c.remark_edit, U(u8"第一行"));
         QTest::keyClick(c.remark_edit, Qt::Key_Return);
         QTest::keyClick(c.remark_edit, Qt::Key_Return);
         Type(c.remark_edit, U(u8"第三行 "));
         Type(c.pending_edit, QStringLiteral("!"));
       }},
      {"many long formulas in the result list",
       [](const WindowControls& c) {
         // Thirty formulas of 20 to 49 characters each; they need not all fit the 定位 record, which
         // the test's end checks.
         DeleteAllItems(c.result_list);
         for (int i = 0; i < 30; ++i) InsertItem(c.result_list, LongFormula(i, 20 + i));
       }},
      {"a full remark, then a long formula double-clicked",
       [](const WindowControls& c) {
         // The remark is filled before the double-click, so the formula taken from the list no
         // longer fits.
         DeleteAllItems(c.result_list);
         InsertItem(c.result_list, LongFormula(7, 60));
         c.remark_edit->selectAll();
         c.remark_edit->insertPlainText(Repeat(u8"满", 400));
         const QString formula = c.formula_edit->text();
         // The formula does not fit beside the remark: it stays as it was.
         c.result_list->topLevelItem(0)->setSelected(true);
         // The signal is emitted directly, as a double-click on the first item and column would.
         emit c.result_list->itemDoubleClicked(c.result_list->topLevelItem(0), 0);
         QCOMPARE(c.formula_edit->text(), formula);
         QCOMPARE(c.formula_edit->toolTip(), RecordInputGuard::RecordFullReason());
       }},
      {"600 digits pasted into the plan boxes",
       [](const WindowControls& c) {
         // The boxes are filled in this order, so the accuracy box takes almost all the room and
         // the two later boxes keep only one digit each.
         for (QLineEdit* box : {c.accuracy_edit, c.periods_edit, c.digits_edit}) {
           box->selectAll();
           box->insert(QString(600, QLatin1Char('9')));
         }
         // The head "十位|…|…|…|" takes the whole field: 12 bytes are kept for
         // the position and the separators, one for each of the other boxes.
         QCOMPARE(c.accuracy_edit->text(), QString(498, QLatin1Char('9')));
         QCOMPARE(c.periods_edit->text(), QStringLiteral("9"));
         QCOMPARE(c.digits_edit->text(), QStringLiteral("9"));
         QCOMPARE(c.digits_edit->toolTip(), RecordInputGuard::RecordFullReason());
       }},
  };
  return sequences;
}

// What the main window showed when the welcome window was opened over it.
struct WelcomeSeen {
  // The defaults differ from what a real welcome run records (enter enabled, selection -2, which
  // is neither an index nor -1), so the checks prove the hook ran.
  bool opened = false;
  QWidget* parent = nullptr;
  bool modal = false;
  bool enter_enabled = true;
  int lottery_selection = -2;
  QString caption;
};

// A main window started as the program starts it, with the welcome window's modal run recorded
// instead of shown.
class Started {
 public:
  // `services` is declared before `window`, so it is constructed first and its address is valid
  // when the window is built; reordering the members would break this.
  Started() : window(&services) {
    // The hook is set before OnMainWindowCreated, which opens the welcome window, and records the
    // main window's state at that moment.
    services.on_modal = [this](QDialog* dialog) {
      auto* welcome = qobject_cast<WelcomeWindow*>(dialog);
      seen.opened = welcome != nullptr;
      seen.parent = dialog->parentWidget();
      seen.modal = dialog->isModal();
      seen.enter_enabled = welcome != nullptr && welcome->Controls().enter_button->isEnabled();
      seen.lottery_selection = Selection(ControlsOf(&window).lottery_list);
      seen.caption = window.windowTitle();
    };
    // Shown before creation finishes, so the welcome window opens over a visible parent.
    window.show();
    window.OnMainWindowCreated();
  }
  // Builds a fresh set of controls on each call.
  WindowControls c() const { return ControlsOf(&window); }

  FakeServices services;
  WelcomeSeen seen;
  MainWindow window;
};

}  // namespace

// Each test makes its own TempWorkDir, so bz.ini and any bz.ini.damaged start absent and are
// removed afterwards.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // With no bz.ini, start-up must create it silently and restore the initial settings from it.
  void firstStartInAnEmptyDirectory() {
    TempWorkDir dir;
    Started s;
    const WindowControls& c = s.c();

    // bz.ini is the initial image.
    QCOMPARE(FileBytes(QStringLiteral("bz.ini")).size(), 3624);
    QCOMPARE(FileBytes(QStringLiteral("bz.ini")),
             QByteArray::fromStdString(InitialSettingsImage()));
    QVERIFY(s.services.messages.isEmpty());

    QCOMPARE(s.window.windowTitle(), U(u8"岚栖数字彩计划软件 版本号：1.1.0"));

    // The grid's columns.
    QCOMPARE(c.grid->RowCount(), 1);
    // Row 0 is the header row; column 0 has no caption checked, only its width.
    QCOMPARE(c.grid->Cell(0, 1), std::optional<std::string>(G(u8"开奖期号")));
    QCOMPARE(c.grid->Cell(0, 2), std::optional<std::string>(G(u8"开奖号")));
    QCOMPARE(c.grid->Cell(0, 3), std::optional<std::string>(G(u8"时间")));
    QCOMPARE(c.grid->columnWidth(0), 100);

    // The 定位 settings and its 15 formulas.
    QVERIFY(c.plan_type_buttons[0]->isChecked());
    QCOMPARE(EditText(c.position_combo), G(u8"十位"));
    QCOMPARE(ItemCount(c.position_combo), 5);
    QCOMPARE(Text(c.accuracy_edit), std::string("90"));
    QCOMPARE(Text(c.periods_edit), std::string("3"));
    QCOMPARE(Text(c.digits_edit), std::string("4"));
    QCOMPARE(ResultColumn(c, 0), kInitialFormulas);
    // The second column is empty for all fifteen rows, and the third repeats the position.
    QCOMPARE(ResultColumn(c, 1), std::vector<std::string>(15));
    QCOMPARE(ResultColumn(c, 2), std::vector<std::string>(15, G(u8"十位")));

    // The configuration record.
    QCOMPARE(Selection(c.lottery_list), 0);
    QCOMPARE(ItemText(c.lottery_list, 0), G(u8"币安比特币分分彩"));
    QVERIFY(c.lottery_list->isHidden());
    QCOMPARE(Text(c.formula_edit), kInitialFormulas[0]);
    // 8409343 is 0x8050FF, the same value the window shows when nothing is restored; the report
    // box takes the picker's colour.
    QCOMPARE(c.colour_picker->Colour(), 8409343u);
    QCOMPARE(TextColour(c.report_box), 8409343u);
    QCOMPARE(Text(c.lines_edit), std::string("10"));
    QCOMPARE(Text(c.signature_edit), G(u8"岚栖"));
    QCOMPARE(Text(c.right_edit), G(u8"对"));
    QCOMPARE(Text(c.remark_edit), G(u8"计划仅供参考，软件客服QQ：") + kServiceContactNumber);
    QCOMPARE(Text(c.wrong_edit), G(u8"错"));
    QCOMPARE(Text(c.pending_edit), G(u8"准备..."));

    // The welcome window came last, modal over the main window, with the
    // lottery already selected and 进入软件 disabled.
    QCOMPARE(s.services.modal_titles, QStringList{U(u8"欢迎使用")});
    QVERIFY(s.seen.opened);
    QCOMPARE(s.seen.parent, &s.window);
    QVERIFY(s.seen.modal);
    QVERIFY(!s.seen.enter_enabled);
    QCOMPARE(s.seen.lottery_selection, 0);
    QCOMPARE(s.seen.caption, U(u8"岚栖数字彩计划软件 版本号：1.1.0"));
    // Null once the modal run has returned.
    QVERIFY(s.window.Welcome() == nullptr);
    // The program was not told to end.
    QVERIFY(s.services.exit_codes.empty());
  }

  // The caption is the fixed program name plus the version label's caption as it reads when
  // OnMainWindowCreated runs.
  void captionFollowsTheVersionLabel() {
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    SetCaption(ControlsOf(&window).version_label, G(u8"版本号：2.0.7"));
    window.OnMainWindowCreated();
    QCOMPARE(window.windowTitle(), U(u8"岚栖数字彩计划软件 版本号：2.0.7"));
  }

  // The welcome window's version check reads 版本号标签 itself, at the
  // moment it judges a notice.
  void welcomeComparesWithTheVersionLabel() {
    // The hook runs while the welcome window is open; changing the label between two reads shows
    // the version is read at each judgement, not copied once.
    TempWorkDir dir;
    FakeServices services;
    MainWindow window(&services);
    QCOMPARE(Caption(ControlsOf(&window).version_label), G(u8"版本号：1.1.0"));
    std::vector<std::string> seen;
    services.on_modal = [&](QDialog* dialog) {
      auto* welcome = qobject_cast<WelcomeWindow*>(dialog);
      QVERIFY(welcome != nullptr);
      seen.push_back(WelcomeWindowTestPeer::CurrentVersion(*welcome));
      SetCaption(ControlsOf(&window).version_label, G(u8"版本号：2.0.8"));
      seen.push_back(WelcomeWindowTestPeer::CurrentVersion(*welcome));
    };
    SetCaption(ControlsOf(&window).version_label, G(u8"版本号：2.0.7"));
    window.OnMainWindowCreated();
    QCOMPARE(seen, (std::vector<std::string>{G(u8"版本号：2.0.7"), G(u8"版本号：2.0.8")}));
  }

  // Every row must make opening fail without touching the file.
  void unopenableSettingsFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not a settings file") << QByteArray("[settings]\r\nformula=A+B\r\n");
    QByteArray newer = QByteArray::fromStdString(InitialSettingsImage());
    newer[6] = 2;  // format version 0x00020000
    QTest::newRow("newer format") << newer;
    // A file holding only the first 111 bytes of the initial image.
    QByteArray cut = QByteArray::fromStdString(InitialSettingsImage()).left(111);
    QTest::newRow("header cut short") << cut;
  }
  // The bytes are written before the window starts, so start-up meets them.
  void unopenableSettingsFile() {
    QFETCH(QByteArray, bytes);
    TempWorkDir dir;
    WriteFile(QStringLiteral("bz.ini"), bytes);
    Started s;
    const WindowControls& c = s.c();

    // Exactly one message, parented to the main window.
    QCOMPARE(s.services.messages, QStringList{U(u8"配置文件打开失败！")});
    QCOMPARE(s.services.message_parents, std::vector<QWidget*>{&s.window});
    // The file is not replaced; nothing is restored; no welcome window.
    QCOMPARE(FileBytes(QStringLiteral("bz.ini")), bytes);
    QCOMPARE(s.window.windowTitle(), U(u8"岚栖数字彩计划软件 版本号：1.1.0"));
    // These are the controls' own values, shown when nothing is restored.
    QCOMPARE(Text(c.formula_edit), std::string("ABC69+985*8D-EE2"));
    QCOMPARE(EditText(c.position_combo), G(u8"个位"));
    QCOMPARE(Text(c.digits_edit), std::string("5"));
    QCOMPARE(ItemCount(c.result_list), 0);
    // -1 means no lottery is selected.
    QCOMPARE(Selection(c.lottery_list), -1);
    QCOMPARE(c.colour_picker->Colour(), 0x8050FFu);
    QVERIFY(s.services.modal_titles.isEmpty());

    // Closing saves nothing and reports nothing.
    SetText(c.formula_edit, "A+B");
    s.window.close();
    QCOMPARE(FileBytes(QStringLiteral("bz.ini")), bytes);
    QCOMPARE(s.services.messages.size(), 1);
  }

  // A bz.ini cut to 3000 bytes: kept beside itself, repaired with what it
  // still held, and what is set afterwards comes back at the next start.
  void damagedSettingsFileIsKeptAndSavedAgain() {
    // Both records are written so the repair's effect on each can be seen: 定位's field is kept
    // whole, the configuration field is not.
    TempWorkDir dir;
    WriteSettings({{kFieldDingWei, G(u8"百位|77|4|6|#A+B#C*D")}, {kFieldConfig, G(u8"哈希三分彩|A*B+7|255|3|旧签名|中|注|挂|等")}});
    const QByteArray cut = FileBytes(QStringLiteral("bz.ini")).left(3000);
    // Keeps 3000 of the file's 3624 bytes.
    WriteFile(QStringLiteral("bz.ini"), cut);
    {
      Started s;
      const WindowControls& c = s.c();
      // The damaged file is kept, byte for byte, under the .damaged name.
      QCOMPARE(FileBytes(QStringLiteral("bz.ini.damaged")), cut);
      QCOMPARE(s.services.messages.size(), 1);
      QVERIFY(s.services.messages[0].contains(QStringLiteral("bz.ini.damaged")));
      // The message names bz.ini on a line of its own.
      QVERIFY(s.services.messages[0].contains(QStringLiteral("\nbz.ini\n")));
      // What the file held whole comes back; the lost configuration is the
      // initial one; the welcome window follows as usual.
      QCOMPARE(EditText(c.position_combo), G(u8"百位"));
      QCOMPARE(ResultColumn(c, 0), (std::vector<std::string>{"A+B", "C*D"}));
      QCOMPARE(Text(c.signature_edit), G(u8"岚栖"));
      QCOMPARE(s.services.modal_titles, QStringList{U(u8"欢迎使用")});
      SetText(c.signature_edit, G(u8"新签名"));
      // Closing writes a full file again with the new signature.
      s.window.close();
    }
    // Back to the full size of the initial image.
    QCOMPARE(FileBytes(QStringLiteral("bz.ini")).size(), 3624);
    Started s;
    // The second start opens the repaired file without a message.
    QVERIFY(s.services.messages.isEmpty());
    QCOMPARE(Text(s.c().signature_edit), G(u8"新签名"));
    QCOMPARE(EditText(s.c().position_combo), G(u8"百位"));
    // No second copy is made, so the repair ran only once.
    QVERIFY(!QFile::exists(QStringLiteral("bz.ini.damaged.1")));
  }

  // An empty configuration field is not damage: no message, the welcome window still opens.
  void emptyConfigurationField() {
    TempWorkDir dir;
    WriteSettings({{kFieldConfig, ""}});
    Started s;
    const WindowControls& c = s.c();
    // 定位 is restored from its own field...
    QCOMPARE(EditText(c.position_combo), G(u8"十位"));
    QCOMPARE(ItemCount(c.result_list), 15);
    // ...but no configuration control, and no lottery is selected.
    QCOMPARE(Selection(c.lottery_list), -1);
    QCOMPARE(Text(c.formula_edit), std::string("ABC69+985*8D-EE2"));
    QCOMPARE(c.colour_picker->Colour(), 0x8050FFu);
    QCOMPARE(TextColour(c.report_box), 0x8050FFu);
    QCOMPARE(Text(c.signature_edit), G(u8"岚栖"));
    QCOMPARE(Text(c.remark_edit), G(u8"岚栖计划软件提供，计划供参考。"));
    QCOMPARE(Text(c.pending_edit), G(u8"准备..."));
    QVERIFY(s.services.messages.isEmpty());
    QCOMPARE(s.services.modal_titles.size(), 1);
  }

  // Each row gives a configuration record and what the lottery list, formula box, colour picker,
  // lines box and pending box then show.
  void shortConfigurationRecords_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("lottery");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("pending");
    // One part restores nothing.
    QTest::newRow("lottery only") << U(u8"哈希五分彩") << -1 << "ABC69+985*8D-EE2" << 0x8050FFu << "10"
                                  << U(u8"准备...");
    // Two parts: the missing ones empty their controls, the colour reads 0.
    QTest::newRow("lottery and formula") << U(u8"哈希五分彩|A+B") << 6 << "A+B" << 0u << "" << "";
    QTest::newRow("unknown lottery keeps the list") << U(u8"某某彩|C*D|255|5") << -1 << "C*D" << 255u
                                                    << "5" << "";
    // "-2.9" drops its fraction to -2, which as an unsigned 32-bit value is 0xFFFFFFFE.
    QTest::newRow("lottery prefix, signed colour with a fraction")
        << U(u8"欧易|E|-2.9|7|s|r|m|w|p") << 7 << "E" << 0xFFFFFFFEu << "7" << "p";
    // The ninth part exists but is empty, so the pending box is emptied.
    QTest::newRow("trailing empty pending marker")
        << U(u8"币安以太币五分彩|A|65280|3|s|r|m|w|") << 3 << "A" << 65280u << "3" << "";
  }
  // The record is stored in GBK, so the expected texts go through ToGbk and FromGbk.
  void shortConfigurationRecords() {
    QFETCH(QString, config);
    QFETCH(int, lottery);
    QFETCH(QString, formula);
    QFETCH(uint, colour);
    QFETCH(QString, lines);
    QFETCH(QString, pending);
    TempWorkDir dir;
    WriteSettings({{kFieldConfig, ToGbk(config)}});
    Started s;
    const WindowControls& c = s.c();
    QCOMPARE(Selection(c.lottery_list), lottery);
    QCOMPARE(FromGbk(Text(c.formula_edit)), formula);
    QCOMPARE(c.colour_picker->Colour(), colour);
    // The report box takes only the low 24 bits: 0xFFFFFFFE shows as 0xFFFFFE.
    QCOMPARE(TextColour(c.report_box), colour & 0xFFFFFFu);
    QCOMPARE(FromGbk(Text(c.lines_edit)), lines);
    QCOMPARE(FromGbk(Text(c.pending_edit)), pending);
  }

  void saveAndRestore_data() {
    QTest::addColumn<bool>("exitButton");
    QTest::newRow("closing the window") << false;
    QTest::newRow("the exit button") << true;
  }
  // Every saved control is changed, saved by one of the two ways out, then checked after a new
  // start.
  void saveAndRestore() {
    QFETCH(bool, exitButton);
    TempWorkDir dir;
    {
      Started s;
      const WindowControls& c = s.c();
      // Index 2 of the position list is 百位.
      SetSelection(c.position_combo, 2);  // 百位
      SetText(c.accuracy_edit, "77");
      SetText(c.periods_edit, "4");
      SetText(c.digits_edit, "6");
      DeleteAllItems(c.result_list);
      SetCaption(c.lottery_label, G(u8"哈希三分彩"));
      SetText(c.formula_edit, "A*B+7");
      // The fake colour dialog answers 0x00C000 on the click; in the saved record it appears as
      // 49152.
      s.services.colour_answer = 0x00C000;
      QTest::mouseClick(c.colour_picker, Qt::LeftButton);
      QCOMPARE(TextColour(c.report_box), 0x00C000u);  // the report box follows at once
      SetText(c.lines_edit, "3");
      SetText(c.signature_edit, G(u8"签名"));
      SetText(c.right_edit, G(u8"中"));
      SetText(c.remark_edit, G(u8"第一行\r\n第二行"));
      SetText(c.wrong_edit, G(u8"挂"));
      // An empty pending marker gives a record ending in "|", which must still restore as empty.
      SetText(c.pending_edit, "");

      if (exitButton) {
        QTest::mouseClick(c.exit_button, Qt::LeftButton);
        // The exit button ends the program with code 0; closing the window does not.
        QCOMPARE(s.services.exit_codes, std::vector<int>{0});
      } else {
        s.window.close();
        QVERIFY(s.services.exit_codes.empty());
      }
      // Written at once: another reader sees both records.
      QCOMPARE(ReadSetting(kFieldDingWei), G(u8"百位|77|4|6|"));
      QCOMPARE(ReadSetting(kFieldConfig),
               G(u8"哈希三分彩|A*B+7|49152|3|签名|中|第一行\r\n第二行|挂|"));
      // The 二星 record was not the checked type, so it stays as the initial image holds it.
      QCOMPARE(ReadSetting(kFieldErXing), G(u8"后二|90|4|5|#2D917-9A3GEC+2C#76420*02C52086*D6G0"));
    }
    Started s;
    const WindowControls& c = s.c();
    QVERIFY(s.services.messages.isEmpty());
    QCOMPARE(EditText(c.position_combo), G(u8"百位"));
    QCOMPARE(Text(c.accuracy_edit), std::string("77"));
    QCOMPARE(Text(c.periods_edit), std::string("4"));
    QCOMPARE(Text(c.digits_edit), std::string("6"));
    QCOMPARE(ItemCount(c.result_list), 0);
    // The lottery list selection is found from the label's caption, at index 5.
    QCOMPARE(Selection(c.lottery_list), 5);
    QCOMPARE(ItemText(c.lottery_list, 5), G(u8"哈希三分彩"));
    QCOMPARE(Text(c.formula_edit), std::string("A*B+7"));
    QCOMPARE(c.colour_picker->Colour(), 0x00C000u);
    QCOMPARE(TextColour(c.report_box), 0x00C000u);
    QCOMPARE(Text(c.lines_edit), std::string("3"));
    QCOMPARE(Text(c.signature_edit), G(u8"签名"));
    QCOMPARE(Text(c.right_edit), G(u8"中"));
    QCOMPARE(Text(c.remark_edit), G(u8"第一行\r\n第二行"));
    QCOMPARE(Text(c.wrong_edit), G(u8"挂"));
    QCOMPARE(Text(c.pending_edit), std::string());
  }

  // Whatever the edits, what the window shows at exit is what the next start
  // shows; only formulas that do not fit their record are left out, whole,
  // from the end of the list.
  void settingsComeBackAsShown_data() {
    QTest::addColumn<int>("sequence");
    for (std::size_t i = 0; i < EditSequences().size(); ++i) {
      QTest::newRow(EditSequences()[i].name) << static_cast<int>(i);
    }
  }
  // Checks that each edit sequence's result survives a close and a new start.
  void settingsComeBackAsShown() {
    QFETCH(int, sequence);
    TempWorkDir dir;
    Shown at_exit;
    {
      Started s;
      s.window.activateWindow();
      // The edits type keys, so the window must be active first.
      QVERIFY(QTest::qWaitForWindowActive(&s.window));
      EditSequences()[static_cast<std::size_t>(sequence)].edit(s.c());
      // A check failing inside the edit returns only from the lambda; this stops the test there.
      if (QTest::currentTestFailed()) return;
      // Captured before closing, so this is what the user saw at exit.
      at_exit = Showing(s.c());
      s.window.close();
    }
    Started s;
    const Shown restored = Showing(s.c());
    for (std::size_t i = 0; i < at_exit.boxes.size(); ++i) {
      QVERIFY2(restored.boxes[i] == at_exit.boxes[i],
               qPrintable(QStringLiteral("part %1: %2 came back as %3")
                              .arg(i).arg(at_exit.boxes[i], restored.boxes[i])));
    }
    // The list: a leading run of the formulas shown, each whole, as many as
    // the record holds.
    QVERIFY(restored.formulas.size() <= at_exit.formulas.size());
    // The restored list must equal the same number of formulas from the start of the list shown at
    // exit.
    const std::vector<std::string> leading(at_exit.formulas.begin(),
                                           at_exit.formulas.begin() + static_cast<std::ptrdiff_t>(restored.formulas.size()));
    QCOMPARE(restored.formulas, leading);
    std::string record = ReadSetting(kFieldDingWei);
    if (restored.formulas.size() < at_exit.formulas.size()) {
      const std::string next = at_exit.formulas[restored.formulas.size()];
      // The first formula left out, plus its "#" separator, would have made the record longer than
      // a field.
      QVERIFY(record.size() + 1 + next.size() > static_cast<std::size_t>(kSettingsFieldWidth));
    }
  }

  // Only the checked type's field is written on close.
  void saveGoesToTheCheckedPlanTypeOnly() {
    TempWorkDir dir;
    Started s;
    const WindowControls& c = s.c();
    const std::string dingwei = ReadSetting(kFieldDingWei);
    // 三码 has an empty field: its positions come in, the rest stays as 定位 showed it.
    QTest::mouseClick(c.plan_type_buttons[2], Qt::LeftButton);
    SetText(c.accuracy_edit, "60");
    InsertItem(c.result_list, "A+B+C");
    s.window.close();

    std::string expected = G(u8"后三|60|3|4|");
    for (const std::string& formula : kInitialFormulas) expected += "#" + formula;
    expected += "#A+B+C";
    // Saved as 后三 with the accuracy, the other values, all fifteen initial formulas and the added
    // one.
    QCOMPARE(ReadSetting(kFieldSanXing), expected);
    QCOMPARE(ReadSetting(kFieldDingWei), dingwei);
    // The 四星 field was never checked, so it stays empty.
    QCOMPARE(ReadSetting(kFieldSiXing), std::string());
  }

  // A negative colour in the record must be written back as the same text.
  void negativeColourGoesBackUnchanged() {
    TempWorkDir dir;
    WriteSettings({{kFieldConfig, G(u8"哈希分分彩|A|-5|10|s|r|m|w|p")}});
    {
      Started s;
      // -5 read as an unsigned 32-bit value is 0xFFFFFFFB.
      QCOMPARE(s.c().colour_picker->Colour(), static_cast<std::uint32_t>(-5));
      s.window.close();
    }
    // The lottery part is the lottery label's caption; the colour goes back as read.
    const std::vector<std::string> parts = SplitText(ReadSetting(kFieldConfig), "|");
    // The record is written in full, all nine parts.
    QCOMPARE(parts.size(), std::size_t(9));
    // The third part is the colour, written back as "-5", not as the unsigned number.
    QCOMPARE(parts[2], std::string("-5"));
  }

};

// Creates the application and runs each private slot in turn, with each _data function supplying
// its rows.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
