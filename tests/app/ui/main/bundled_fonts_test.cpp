// The font files shipped beside the program are loaded only for a face the
// system lacks, and only when the folder holds the file.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "app/ui/main/bundled_fonts.h"
#include "app/ui/widgets/qt_text.h"

using namespace lt::ui;

namespace {

// A real font file to load: the system's on Linux, the folder the
// offscreen platform reads its fonts from where one is named (Windows).
QString UkaiFontFile() {
  const QString named = qEnvironmentVariable("QT_QPA_FONTDIR");
  for (const QString& folder : {named, QStringLiteral("/usr/share/fonts/truetype/arphic")}) {
    const QString file = QDir(folder).filePath(QStringLiteral("ukai.ttc"));
    if (!folder.isEmpty() && QFile::exists(file)) return file;
  }
  return {};
}

}  // namespace

class BundledFontsTest : public QObject {
  Q_OBJECT

 private slots:
  void familiesAreTheOnesTheWindowsAskFor() {
    QCOMPARE(BundledFonts().size(), std::size_t{2});
    QCOMPARE(BundledFonts()[0].family, WindowFont().family());
    QCOMPARE(BundledFonts()[0].file, QStringLiteral("NotoSansCJK-Regular.ttc"));
    QCOMPARE(BundledFonts()[1].family, DigitFont().family());
    QCOMPARE(BundledFonts()[1].file, QStringLiteral("ukai.ttc"));
  }

  void choosesTheFilesOfMissingFaces_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("expected");
    const QString noto = QStringLiteral("Noto Sans Mono CJK SC");
    const QString ukai = QStringLiteral("AR PL UKai CN");
    const QString noto_file = QStringLiteral("NotoSansCJK-Regular.ttc");
    const QString ukai_file = QStringLiteral("ukai.ttc");
    const QStringList both_files = {noto_file, ukai_file};
    QTest::newRow("both installed") << QStringList{ukai, noto, QStringLiteral("DejaVu Sans")} << both_files
                                    << QStringList{};
    QTest::newRow("neither installed") << QStringList{QStringLiteral("SimSun")} << both_files << both_files;
    QTest::newRow("only the text face installed") << QStringList{noto} << both_files << QStringList{ukai_file};
    QTest::newRow("installed in other letter case") << QStringList{QStringLiteral("ar pl ukai cn")} << both_files
                                                    << QStringList{noto_file};
    QTest::newRow("a missing face without its file") << QStringList{} << QStringList{ukai_file}
                                                     << QStringList{ukai_file};
    QTest::newRow("no files") << QStringList{} << QStringList{} << QStringList{};
  }
  void choosesTheFilesOfMissingFaces() {
    QFETCH(QStringList, installed);
    QFETCH(QStringList, present);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const QString& name : present) {
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder of that name is not a font file.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("other.ttc")));
    QStringList files;
    for (const QString& name : expected) files.append(folder.filePath(name));
    QCOMPARE(FontFilesToLoad(BundledFonts(), installed, folder.path()), files);
  }

  void aMissingFolderAsksNothing() {
    QCOMPARE(LoadMissingFonts(QStringLiteral("/no/such/folder/fonts")), QStringList());
  }

  // The same file is loaded for a face the system lacks and left alone for
  // one it has.
  void loadsTheFileOnlyWhenTheFaceIsMissing() {
    const QString source = UkaiFontFile();
    QVERIFY2(!source.isEmpty(), "ukai.ttc (fonts-arphic-ukai) is needed for this test");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("ukai.ttc"));
    QVERIFY(QFile::copy(source, copy));

    const QString present_family = QStringLiteral("AR PL UKai CN");
    QVERIFY(QFontDatabase::families().contains(present_family));
    QCOMPARE(LoadMissingFonts(folder.path(), {{present_family, QStringLiteral("ukai.ttc")}}), QStringList());

    const std::vector<BundledFont> missing = {{QStringLiteral("A Face Nobody Has"), QStringLiteral("ukai.ttc")}};
    QCOMPARE(LoadMissingFonts(folder.path(), missing), QStringList{copy});
  }
};

QTEST_MAIN(BundledFontsTest)
#include "bundled_fonts_test.moc"
