// The toolkit's own texts in Chinese, and every window in the main window's
// text font, once the program's language is set up as the program does.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/main/program_language.h"
#include "app/ui/widgets/qt_text.h"
#include "ui_test_support.h"

using namespace lt::ui;
using namespace lt::ui::test;

namespace {

QStringList ButtonTexts(QWidget* dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog->findChildren<QPushButton*>()) texts.append(button->text());
  return texts;
}

QStringList LabelTexts(QWidget* dialog) {
  QStringList texts;
  for (const QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
  return texts;
}

}  // namespace

class ProgramLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The toolkit speaks English until the program sets its language.
    QMessageBox before(QMessageBox::NoIcon, QString(), QStringLiteral("x"), QMessageBox::Ok);
    QCOMPARE(before.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    QVERIFY2(SetUpProgramLanguage(*qApp), "Qt's Chinese translations (qt6-translations-l10n) are not installed");
  }

  void messageBoxButtonsAreChinese() {
    QMessageBox box(QMessageBox::NoIcon, QString(), U(u8"配置文件打开失败！"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), U(u8"确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), U(u8"取消"));
  }

  void fileDialogIsChinese() {
    QFileDialog dialog(nullptr, U(u8"导入开奖记录"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList buttons = ButtonTexts(&dialog);
    QVERIFY2(buttons.contains(U(u8"打开(&O)")), qPrintable(buttons.join(QLatin1Char('|'))));
    QVERIFY2(buttons.contains(U(u8"取消")), qPrintable(buttons.join(QLatin1Char('|'))));
    const QStringList labels = LabelTexts(&dialog);
    for (const QString& english : {QStringLiteral("Look in:"), QStringLiteral("File &name:")}) {
      QVERIFY2(!labels.contains(english), qPrintable(labels.join(QLatin1Char('|'))));
    }
  }

  // Menus and message boxes are windows of their own: they take the window's
  // text font from the application, not the digits' brush font.
  void windowsUseTheWindowTextFont() {
    QWidget parent;
    parent.setFont(DigitFont());
    QMenu menu(&parent);
    menu.addAction(U(u8"导入开奖记录…"));
    QMessageBox box(QMessageBox::NoIcon, QString(), U(u8"配置文件打开失败！"), QMessageBox::Ok, &parent);
    for (QWidget* window : {static_cast<QWidget*>(&menu), static_cast<QWidget*>(&box)}) {
      QCOMPARE(window->font().family(), WindowFont().family());
      QCOMPARE(window->font().pixelSize(), WindowFont().pixelSize());
      QVERIFY(window->font().family() != DigitFont().family());
    }
  }
};

QTEST_MAIN(ProgramLanguageTest)
#include "program_language_test.moc"
