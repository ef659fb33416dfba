// The program's command line: the argument sets it accepts and refuses, what
// reaches the window, and the built program's behaviour before any window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/welcome.h"
#include "app/ui/main/command_line.h"
#include "app/ui/main/main_window.h"
#include "app/ui/welcome/welcome_window.h"
#include "feed/draw_service.h"
#include "ui_test_support.h"

using namespace lt;
using namespace lt::ui;
using namespace lt::ui::test;

namespace {

// Tests the program's command line in three ways. Table-driven cases run ParseCommandLine with a
// program name put in front of the arguments, and check the options, output, error text and exit
// code it returns. MainWindow is built with FakeServices to show the parsed start setup and
// settings-file failures reaching the window. The built executable is started as a child process
// to show that help, version and refusals are answered without opening any window. initTestCase
// creates the named pipe and text file in files_ that the rows of
// programAnswersBeforeAnyWindow_data point at. Qt Test runs initTestCase before any data slot, so
// those files already exist when the rows are built.
CommandLine Parse(const QStringList& arguments) {
  return ParseCommandLine(QStringList{QStringLiteral("lottery-plan")} + arguments);
}

// A port on 127.0.0.1 that refuses connections (it was free a moment ago).
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialising the address leaves sin_port at 0, so bind asks the kernel to pick any free
  // loopback port, and getsockname then reads back which one it chose.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // Used when bind or getsockname fails, so the caller always gets some port number to put into a
  // URL.
  int port = 9;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  // Closing the socket without ever listening leaves the port free, so a connection to it is
  // refused, as long as nothing else has taken it in the meantime.
  close(fd);
  return port;
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows that QFETCH
// and QTEST read in the slot of the same name without that suffix, once per row.
class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void acceptedArgumentSets_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("draw");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QString>("backup");
    QTest::addColumn<QString>("settings");
    // The defaults compiled into the build, expected back unchanged whenever a row does not name
    // that address.
    const QString draw = QString::fromStdString(std::string(DrawServiceBaseUrl()));
    const QString main = QString::fromLatin1(MainServerBaseUrl);
    const QString backup = QString::fromLatin1(BackupServerBaseUrl);
    const QString ini = QStringLiteral("bz.ini");
    QTest::newRow("nothing: the build's addresses and ./bz.ini")
        << QStringList{} << draw << main << backup << ini;
    // The draw service address loses its trailing slash, while the announcement servers in the row
    // below gain one when it is missing and keep the one they have.
    QTest::newRow("draw service, trailing slash dropped")
        << QStringList{QStringLiteral("--draw-service"), QStringLiteral("http://127.0.0.1:9999/")}
        << QStringLiteral("http://127.0.0.1:9999") << main << backup << ini;
    QTest::newRow("draw service over https, = form")
        << QStringList{QStringLiteral("--draw-service=https://draws.example.com")}
        << QStringLiteral("https://draws.example.com") << main << backup << ini;
    QTest::newRow("announcement servers get their trailing slash")
        << QStringList{QStringLiteral("--main-server"), QStringLiteral("http://a.example/main"),
                       QStringLiteral("--backup-server"), QStringLiteral("http://b.example:81/b/")}
        << draw << QStringLiteral("http://a.example/main/")
        << QStringLiteral("http://b.example:81/b/") << ini;
    QTest::newRow("settings file")
        << QStringList{QStringLiteral("--settings"), U(u8"/tmp/其他/plan.ini")} << draw << main
        << backup << U(u8"/tmp/其他/plan.ini");
    // Options may come in any order and mix the = form with the separate-value form, and an IPv6
    // host keeps its brackets once the slash is dropped.
    QTest::newRow("everything") << QStringList{QStringLiteral("--settings=x.ini"),
                                               QStringLiteral("--backup-server"),
                                               QStringLiteral("http://h/"),
                                               QStringLiteral("--draw-service"),
                                               QStringLiteral("http://[::1]:8/"),
                                               QStringLiteral("--main-server"),
                                               QStringLiteral("http://m/")}
                                << QStringLiteral("http://[::1]:8") << QStringLiteral("http://m/")
                                << QStringLiteral("http://h/") << QStringLiteral("x.ini");
    // Arguments the window toolkit understands must not be refused as unknown or stray.
    QTest::newRow("the window toolkit's options are let through")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("-reverse"), QStringLiteral("--style=fusion")}
        << draw << main << backup << ini;
  }
  void acceptedArgumentSets() {
    QFETCH(QStringList, arguments);
    const CommandLine line = Parse(arguments);
    // On failure the parser's own error text becomes the test's message.
    QVERIFY2(line.run, line.error.c_str());
    QCOMPARE(line.exit_code, 0);
    QVERIFY(line.out.empty());
    QVERIFY(line.error.empty());
    QTEST(QString::fromStdString(line.options.draw_service_url), "draw");
    QTEST(QString::fromStdString(line.options.main_server_url), "main");
    QTEST(QString::fromStdString(line.options.backup_server_url), "backup");
    // settings_file holds the name in the local 8-bit file-name encoding, so decodeName turns it
    // back into the QString the row gives, which matters for the Chinese folder name.
    QTEST(QFile::decodeName(QByteArray::fromStdString(line.options.settings_file)), "settings");
  }

  void refusedArgumentSets_data() {
    QTest::addColumn<QStringList>("arguments");
    // Each refused row gives a substring the error text must contain, such as the option name,
    // "host" or "port".
    QTest::addColumn<QString>("named");  // what the message must mention
    QTest::newRow("ftp draw service")
        << QStringList{QStringLiteral("--draw-service"), QStringLiteral("ftp://h/")}
        << QStringLiteral("--draw-service");
    QTest::newRow("no scheme") << QStringList{QStringLiteral("--draw-service"),
                                              QStringLiteral("127.0.0.1:8080")}
                               << QStringLiteral("http://");
    QTest::newRow("no host") << QStringList{QStringLiteral("--draw-service"),
                                            QStringLiteral("http:///api")}
                             << QStringLiteral("host");
    QTest::newRow("control character")
        << QStringList{QStringLiteral("--main-server"), QStringLiteral("http://h/\x1b[31m")}
        << QStringLiteral("control character");
    QTest::newRow("newline") << QStringList{QStringLiteral("--backup-server"),
                                            QStringLiteral("http://h/\n")}
                             << QStringLiteral("--backup-server");
    QTest::newRow("https announcement server")
        << QStringList{QStringLiteral("--main-server"), QStringLiteral("https://h/")}
        << QStringLiteral("--main-server");
    QTest::newRow("bad port") << QStringList{QStringLiteral("--draw-service"),
                                             QStringLiteral("http://h:70000")}
                              << QStringLiteral("port");
    QTest::newRow("missing value")
        << QStringList{QStringLiteral("--draw-service")} << QStringLiteral("draw-service");
    QTest::newRow("empty address")
        << QStringList{QStringLiteral("--draw-service=")} << QStringLiteral("empty");
    // An empty QString passed as the separate value is still a value given, so this is refused as
    // an empty name rather than as a missing value.
    QTest::newRow("empty settings name")
        << QStringList{QStringLiteral("--settings"), QString()} << QStringLiteral("--settings");
    // A valid --settings later in the line does not save an empty --archive.
    QTest::newRow("empty archive name")
        << QStringList{QStringLiteral("--archive="), QStringLiteral("--settings=x.ini")}
        << QStringLiteral("--archive");
    // This row expects the exact wording; the --draw-service row below only needs "more than
    // once".
    QTest::newRow("archive given twice")
        << QStringList{QStringLiteral("--archive"), QStringLiteral("a.db"), QStringLiteral("--archive"),
                       QStringLiteral("b.db")}
        << QStringLiteral("--archive is given more than once");
    QTest::newRow("address given twice")
        << QStringList{QStringLiteral("--draw-service"), QStringLiteral("http://a/"),
                       QStringLiteral("--draw-service"), QStringLiteral("http://b/")}
        << QStringLiteral("more than once");
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--proxy"), QStringLiteral("x")} << QStringLiteral("proxy");
    QTest::newRow("stray argument")
        << QStringList{QStringLiteral("bz.ini")} << QStringLiteral("bz.ini");
  }
  void refusedArgumentSets() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const CommandLine line = Parse(arguments);
    QVERIFY(!line.run);
    // Every refusal ends the run with exit code 2 and leaves standard output empty, so only the
    // error text carries the reason.
    QCOMPARE(line.exit_code, 2);
    QVERIFY(line.out.empty());
    QVERIFY2(QString::fromStdString(line.error).contains(named), line.error.c_str());
  }

  // The archive is off unless the run names one; the name is kept as the
  // local file-name encoding has it.
  void archiveFileIsTakenForTheRun() {
    // With no arguments archive_file stays empty, which is how the run knows the archive is off.
    QVERIFY(Parse({}).options.archive_file.empty());
    const CommandLine line = Parse({QStringLiteral("--archive"), U(u8"/tmp/存档/draws.db")});
    QVERIFY2(line.run, line.error.c_str());
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(line.options.archive_file)), U(u8"/tmp/存档/draws.db"));
    QVERIFY(QString::fromStdString(Parse({QStringLiteral("--help")}).out).contains(QStringLiteral("--archive")));
  }

  void helpAndVersionEndTheRunWithZero() {
    const CommandLine help = Parse({QStringLiteral("--help")});
    QVERIFY(!help.run);
    QCOMPARE(help.exit_code, 0);
    const QString text = QString::fromStdString(help.out);
    for (const char* option : {"--draw-service", "--main-server", "--backup-server", "--settings",
                               "--version", "Usage: lottery-plan"}) {
      QVERIFY2(text.contains(QLatin1String(option)), option);
    }
    // The help text must show the real program name, not a leftover placeholder.
    QVERIFY(!text.contains(QStringLiteral("<executable_name>")));

    const CommandLine version = Parse({QStringLiteral("--version")});
    QVERIFY(!version.run);
    QCOMPARE(version.exit_code, 0);
    // An exact match: the program name, one space, the version and a newline.
    QCOMPARE(version.out, std::string("lottery-plan 1.1.0\n"));
    // The window's version label shows the same version.
    QVERIFY(CurrentVersionText().ends_with(ProgramVersion()));
  }

  // The manual page names every option --help names.
  void manualPageNamesEveryOption() {
    // LT_SOURCE_DIR comes from the build, so the page is read from the source tree.
    QFile page(QStringLiteral(LT_SOURCE_DIR "/packaging/man/lottery-plan.1"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    const QString help = QString::fromStdString(Parse({QStringLiteral("--help")}).out);
    int options = 0;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
      // Only lines indented by two spaces that contain "--" count as option lines, and the option
      // is taken as the text from the first "--" up to the next space. For example "  -h, --help
      // Displays help" gives "--help".
      const qsizetype at = line.indexOf(QStringLiteral("--"));
      if (!line.startsWith(QStringLiteral("  ")) || at < 0) continue;
      const QString option = line.mid(at).section(QLatin1Char(' '), 0, 0);
      ++options;
      // A manual page writes a hyphen as \-, so "--settings" is looked up as "\-\-settings".
      QVERIFY2(text.contains(QString(option).replace(QLatin1Char('-'), QStringLiteral("\\-"))), qPrintable(option));
    }
    // Pinning the count means the test fails if the loop skips an option line or the help gains an
    // option that is not counted here.
    QCOMPARE(options, 8);  // help, help-all, version, three addresses, settings, archive
  }

  // The settings file and the announcement servers of the start setup are
  // the ones the window uses.
  void startSetupReachesTheWindow() {
    TempWorkDir dir;
    // The settings file is named relative to the current directory, inside this folder, and the
    // checks at the end look for it by the same relative paths.
    QVERIFY(QDir().mkdir(QStringLiteral("sub")));
    FakeServices services;
    MainWindow window(&services);
    StartSetup start;
    start.settings_file = "sub/plan.ini";
    // A refused port makes the welcome window's connection attempt fail at once instead of waiting
    // out the five-second timeout.
    const std::string main_url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/first/";
    start.welcome.main_base_url = main_url;
    start.welcome.backup_base_url = "http://127.0.0.1:9/second/";
    start.welcome.timeout_seconds = 5;
    window.SetStartSetup(start);
    QString address;
    // The hook receives the modal dialog the window opens, which must be the welcome window. The
    // server label is read right after it tries the main server, so it shows the first address it
    // used.
    services.on_modal = [&address](QDialog* dialog) {
      auto* welcome = qobject_cast<WelcomeWindow*>(dialog);
      QVERIFY(welcome != nullptr);
      welcome->OnWelcomeCreated();  // connects to the main server, which refuses
      address = welcome->Controls().server_label->text();
    };
    window.show();
    // The checks after this call show that the settings file came from the start setup rather than
    // the default bz.ini, and that no message was raised.
    window.OnMainWindowCreated();
    QCOMPARE(address, QString::fromStdString(main_url));
    QVERIFY(services.messages.isEmpty());
    QVERIFY(QFile::exists(QStringLiteral("sub/plan.ini")));
    QVERIFY(!QFile::exists(QStringLiteral("bz.ini")));
    window.Settings().Close();
  }

  // A settings file that cannot be opened: the message keeps its sentence
  // and names the file and the reason below it.
  void unopenableSettingsFileIsReported_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << QStringLiteral("missing-folder/plan.ini") << U(u8"文件夹不存在");
    // The default name is used here, and the test makes bz.ini a folder for every row.
    QTest::newRow("default file is a folder") << QStringLiteral("bz.ini") << U(u8"文件夹");
    // A file holding only "[settings]\n" is refused by content, not by its type.
    QTest::newRow("not a settings file") << QStringLiteral("text.ini") << U(u8"不是配置文件");
  }
  void unopenableSettingsFileIsReported() {
    QFETCH(QString, file);
    QFETCH(QString, reason);
    TempWorkDir dir;
    QVERIFY(QDir().mkdir(QStringLiteral("bz.ini")));
    QFile text(QStringLiteral("text.ini"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("[settings]\n");
    text.close();
    FakeServices services;
    MainWindow window(&services);
    StartSetup start;
    start.settings_file = QFile::encodeName(file).toStdString();
    window.SetStartSetup(start);
    window.OnMainWindowCreated();
    // Exactly one message is shown, with the fixed sentence. Its details must begin with the file
    // name and contain the reason, and no modal dialog follows, so the welcome window never opens.
    QCOMPARE(services.messages, QStringList{U(u8"配置文件打开失败！")});
    QVERIFY2(services.message_details.value(0).startsWith(file), qPrintable(services.message_details.value(0)));
    QVERIFY2(services.message_details.value(0).contains(reason), qPrintable(services.message_details.value(0)));
    QVERIFY(services.modal_titles.isEmpty());
  }

  // The built program: help, version and refusals come before any window.
  // An unknown platform plugin makes any attempt to open a window abort, so
  // a clean exit code shows none was tried.
  void initTestCase() {
    QVERIFY(files_.isValid());
    // Creates a named pipe with owner-only read and write, so the settings check meets a file that
    // exists but is not a regular file.
    QVERIFY(::mkfifo(QFile::encodeName(files_.filePath(QStringLiteral("fifo.ini"))).constData(), 0600) == 0);
    QFile text(files_.filePath(QStringLiteral("text.ini")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("[settings]\n");
  }

  void programAnswersBeforeAnyWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit_code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                          << QStringLiteral("--draw-service") << QString();
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("lottery-plan 1.1.0\n") << QString();
    QTest::newRow("bad draw service")
        << QStringList{QStringLiteral("--draw-service"), QStringLiteral("gopher://h")} << 2
        << QString() << QStringLiteral("--draw-service");
    QTest::newRow("no host") << QStringList{QStringLiteral("--main-server"),
                                            QStringLiteral("http://:80/")}
                             << 2 << QString() << QStringLiteral("no host");
    QTest::newRow("control character")
        << QStringList{QStringLiteral("--backup-server"), QStringLiteral("http://h/\t")} << 2
        << QString() << QStringLiteral("control character");
    // A settings file that cannot be used is named with the reason.
    const QString missing = files_.filePath(QStringLiteral("no/such/bz.ini"));
    // The built program writes the refusal to standard error as the path, a colon and space, then
    // the reason.
    QTest::newRow("settings in a missing folder")
        << QStringList{QStringLiteral("--settings"), missing} << 2 << QString()
        << missing + QStringLiteral(": ") + U(u8"所在文件夹不存在");
    QTest::newRow("settings a folder") << QStringList{QStringLiteral("--settings"), files_.path()} << 2
                                       << QString() << files_.path() + QStringLiteral(": ") + U(u8"这是一个文件夹");
    const QString fifo = files_.filePath(QStringLiteral("fifo.ini"));
    QTest::newRow("settings a named pipe") << QStringList{QStringLiteral("--settings"), fifo} << 2 << QString()
                                           << fifo + QStringLiteral(": ") + U(u8"不是普通文件（命名管道）");
    const QString text = files_.filePath(QStringLiteral("text.ini"));
    QTest::newRow("settings not a settings file") << QStringList{QStringLiteral("--settings"), text} << 2
                                                  << QString() << text + QStringLiteral(": ") + U(u8"不是配置文件");
  }
  void programAnswersBeforeAnyWindow() {
    QFETCH(QStringList, arguments);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    program.setProcessEnvironment(environment);
    // LT_PROGRAM_PATH is supplied by the build and names the executable under test.
    program.start(QStringLiteral(LT_PROGRAM_PATH), arguments);
    // Waits up to twenty seconds; a program that hangs fails here instead of blocking the suite.
    QVERIFY(program.waitForFinished(20000));
    // An abort from trying to open a window would end the process as a crash, so a normal exit
    // with the expected code is the proof that none was tried.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QTEST(program.exitCode(), "exit_code");
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString shown = QString::fromUtf8(program.readAllStandardOutput());
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // An empty expected value means the stream must stay empty; otherwise it only has to contain
    // the expected text.
    if (out.isEmpty()) {
      QVERIFY2(shown.isEmpty(), qPrintable(shown));
    } else {
      QVERIFY2(shown.contains(out), qPrintable(shown));
    }
    if (err.isEmpty()) {
      QVERIFY2(errors.isEmpty(), qPrintable(errors));
    } else {
      QVERIFY2(errors.contains(err), qPrintable(errors));
    }
  }
 private:
  // Kept as a member so the files made in initTestCase outlive every row, and removed when the
  // test object is destroyed.
  QTemporaryDir files_;  // the special files the built program is given
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
