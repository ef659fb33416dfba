// Importing draws from files: the good layouts a user brings (CSV, tabs,
// blanks, quoted codes, headers, BOM, GBK, saved replies, oldest first) and
// the bad ones, each refused with the line and the fault; the CSV export read
// back by the importer.
#include "feed/draw_import.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/gbk.h"
#include "base/process_id.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"
#include "support/feed_fakes.h"
#ifndef _WIN32
#include "support/non_regular_files.h"
#endif

namespace lt {
namespace {

std::string Rows(const DrawList& draws) {
  std::string text;
  for (const DrawRecord& d : draws) text += d.issue + "|" + d.code + "|" + d.time + ";";
  return text;
}

struct GoodFile {
  const char* name;
  std::string bytes;
  std::string rows;  // issue|code|time; per draw, newest first
  DrawFileKind kind = DrawFileKind::kTextLines;
};

class GoodFileTest : public ::testing::TestWithParam<GoodFile> {};

TEST_P(GoodFileTest, GivesTheDrawsNewestFirst) {
  const DrawImport result = ImportDraws(GetParam().bytes);
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(Rows(result.draws), GetParam().rows);
  EXPECT_EQ(result.kind, GetParam().kind);
  EXPECT_TRUE(result.message.empty());
}

const std::string kTwo = "20240105-0002|12345|10:02;20240105-0001|00907|10:01;";

INSTANTIATE_TEST_SUITE_P(
    Layouts, GoodFileTest,
    ::testing::Values(
        GoodFile{"Csv", "20240105-0002,12345,10:02\n20240105-0001,00907,10:01\n", kTwo},
        GoodFile{"CsvCrLfWithBlanksAroundFields", " 20240105-0002 , 12345 , 10:02 \r\n20240105-0001,00907,10:01", kTwo},
        GoodFile{"CsvQuotedCommaCode",
                 "20240105-0002,\"1,2,3,4,5\",10:02\n\"20240105-0001\",\"0,0,9,0,7\",\"10:01\"\n", kTwo},
        GoodFile{"Tabs", "20240105-0002\t12345\t10:02\n20240105-0001\t0,0,9,0,7\t2024-01-05 10:01:00\n", kTwo},
        GoodFile{"BlanksWithCommaCodeAndDateTime",
                 "20240105-0002   1,2,3,4,5  2024-01-05 10:02:00\n20240105-0001 00907 10:01:59\n", kTwo},
        GoodFile{"BlanksQuotedCodeWithBlanks", "20240105-0002 \"12345\" 10:02\n20240105-0001 \"00907\" 10:01\n", kTwo},
        GoodFile{"NoTime", "20240105-0002,12345\n20240105-0001 00907\n",
                 "20240105-0002|12345|;20240105-0001|00907|;"},
        GoodFile{"EmptyTimeAndTrailingCommas", "20240105-0002,12345,,,\n20240105-0001,00907,10:01,\n",
                 "20240105-0002|12345|;20240105-0001|00907|10:01;"},
        GoodFile{"OneDigitHourIsPadded", "7,12345,9:05\n", "7|12345|09:05;"},
        GoodFile{"SlashDateAndIsoT", "2,12345,2024/01/05 10:02\n1,00907,2024-01-05T10:01:00\n",
                 "2|12345|10:02;1|00907|10:01;"},
        GoodFile{"Utf8BomChineseHeaderBlankLines",
                 "\xEF\xBB\xBF开奖期号,开奖号,时间\r\n\r\n20240105-0002,12345,10:02\r\n   \r\n20240105-0001,00907,10:01\r\n", kTwo},
        GoodFile{"Utf8HeaderWithoutBom", "期号\t号码\n20240105-0002\t12345\t10:02\n20240105-0001\t00907\t10:01\n", kTwo},
        GoodFile{"GbkHeader",
                 Gbk(u8"开奖期号 开奖号 时间") + "\n20240105-0002 12345 10:02\n20240105-0001 00907 10:01\n", kTwo},
        GoodFile{"AsciiHeader", "issue,code,time\n20240105-0002,12345,10:02\n20240105-0001,00907,10:01\n", kTwo},
        GoodFile{"OldestFirstIsTurnedRound", "20240105-0001,00907,10:01\n20240105-0002,12345,10:02\n", kTwo},
        GoodFile{"IssuesComparedByNumberNotText", "9,11111\n10,22222\n", "10|22222|;9|11111|;"},
        GoodFile{"GuardedCellsAreReadBack",
                 "'@SUM(1+1),12345,2024-01-05 10:02:00\n\"'=1+1\",00907,2024-01-05 10:01:00\n",
                 "@SUM(1+1)|12345|10:02;=1+1|00907|10:01;"},
        GoodFile{"OtherApostrophesStay", "'A1\t12345\n", "'A1|12345|;"},
        // The full times order the draws where the issues cannot.
        GoodFile{"TimesOrderWhatIssuesCannot", "x2,12345,2024-01-05 10:01\nx1,00907,2024-01-05 10:02\n",
                 "x1|00907|10:02;x2|12345|10:01;"},
        // Issues of different lengths cannot be compared: a file whose
        // comparable draws are in order is taken as it stands.
        GoodFile{"IncomparableIssuesStayWhereTheyAre", "9,11111\n10,22222\n8,33333\n",
                 "9|11111|;10|22222|;8|33333|;"},
        GoodFile{"OldMacLineEnds", "20240105-0002,12345,10:02\r20240105-0001,00907,10:01\r", kTwo},
        GoodFile{"SavedReply",
                 test::ServiceReply({{"20240105-0002", "1,2,3,4,5", "2024-01-05 10:02:00"},
                                     {"20240105-0001", "0,0,9,0,7", "2024-01-05 10:01:00"}}),
                 kTwo, DrawFileKind::kServiceReply},
        GoodFile{"SavedReplyWithBom",
                 "\xEF\xBB\xBF" + test::ServiceReply({{"20240105-0002", "12345", "2024-01-05 10:02:00"},
                                                     {"20240105-0001", "00907", "2024-01-05 10:01:00"}}),
                 kTwo, DrawFileKind::kServiceReply}),
    [](const ::testing::TestParamInfo<GoodFile>& param_info) { return std::string(param_info.param.name); });

struct BadFile {
  const char* name;
  std::string bytes;
  int line;                  // 0: a fault of the whole file
  const char8_t* message;    // the whole message, UTF-8
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, IsRefusedNamingTheLineAndTheFault) {
  const DrawImport result = ImportDraws(GetParam().bytes);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.draws.empty());
  EXPECT_EQ(result.bad_line, GetParam().line);
  EXPECT_EQ(Utf8FromGbk(result.message), reinterpret_cast<const char*>(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadFileTest,
    ::testing::Values(
        BadFile{"FourDigitCode", "h,c,t\n1,12345,10:01\n2,1234,10:02\n", 3, u8"第3行：开奖号“1234”不是五位数字"},
        BadFile{"LetterInCode", "1,12a45\n", 1, u8"第1行：开奖号“12a45”不是五位数字"},
        BadFile{"SixDigits", "1\t123456\n", 1, u8"第1行：开奖号“123456”不是五位数字"},
        BadFile{"UnquotedCommaCodeInCsv", "1,12345\n2,1,2,3,4,5,10:02\n", 2,
                u8"第2行：逗号分隔的字段多于三个（开奖号的数字之间有逗号时，开奖号要加双引号）"},
        BadFile{"MissingCode", "1,12345\n\n2\n", 3, u8"第3行：缺少开奖号"},
        BadFile{"EmptyCodeField", "1,,10:01\n", 1, u8"第1行：缺少开奖号"},
        BadFile{"FourTabFields", "1\t12345\t10:01\tx\n", 1, u8"第1行：字段多于三个（期号、开奖号、时间）"},
        BadFile{"BadHour", "1,12345,24:00\n", 1,
                u8"第1行：时间“24:00”无效（应为HH:MM、HH:MM:SS或YYYY-MM-DD HH:MM:SS）"},
        BadFile{"TimeWithoutMinutes", "1 12345 noon\n", 1,
                u8"第1行：时间“noon”无效（应为HH:MM、HH:MM:SS或YYYY-MM-DD HH:MM:SS）"},
        BadFile{"UnclosedQuote", "1,\"12345,10:01\n", 1, u8"第1行：引号没有闭合"},
        BadFile{"TextAfterClosingQuote", "1,\"123\"45,10:01\n", 1, u8"第1行：引号后面紧跟着其他字符"},
        BadFile{"IssueWithChinese", "1,12345\n" + Gbk(u8"第2期") + ",12345\n", 2,
                u8"第2行：期号“第2期”无效"},
        BadFile{"IssueTooLong", std::string(33, '7') + ",12345\n", 1,
                u8"第1行：期号“777777777777777777777777...”无效"},
        BadFile{"DuplicateIssue", "5,12345\r\n4,12345\r\n5,54321\r\n", 3, u8"第3行：期号“5”与第1行重复"},
        BadFile{"RepeatBeforeALaterFault", "5,12345\n5,12345\n6,1\n", 2, u8"第2行：期号“5”与第1行重复"},
        BadFile{"ShuffledIssues", "20240105-0003,12345\n20240105-0001,12345\n20240105-0002,12345\n", 3,
                u8"第3行：期号“20240105-0002”比第2行的期号“20240105-0001”新，与文件从新到旧的顺序不符"
                u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        // Most of the file is oldest first: the draw that is not is named.
        BadFile{"OneDrawOutOfPlace", "5,12345\n1,12345\n2,12345\n3,12345\n4,12345\n", 2,
                u8"第2行：期号“1”比第1行的期号“5”旧，与文件从旧到新的顺序不符"
                u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        BadFile{"ShuffledTimes",
                "a,12345,2024-01-05 10:02\nb,12345,2024-01-05 10:03\n\nc,12345,2024-01-05 10:01\n", 4,
                u8"第4行：期号“c”比第2行的期号“b”旧，与文件从旧到新的顺序不符"
                u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        // The time decides against the issue text: 0002 was drawn first.
        BadFile{"TimesAgainstIssues",
                "20240105-0003,12345,2024-01-05 10:03\n20240105-0002,12345,2024-01-05 10:01\n"
                "20240105-0001,12345,2024-01-05 10:02\n20240105-0000,12345\n",
                3, u8"第3行：期号“20240105-0001”比第2行的期号“20240105-0002”新，与文件从新到旧的顺序不符"
                   u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        // Times and issues that disagree can leave the draws in no order at
        // all: the draw without a time is newer than the first by issue and
        // older than the second, which the times put after the first.
        BadFile{"TimesAndIssuesInNoOrder",
                "20240105-0001,12345,2024-01-05 10:03\n20240105-0003,12345,2024-01-05 10:01\n20240105-0002,12345\n",
                3, u8"第3行：期号“20240105-0002”比第1行的期号“20240105-0001”新，与文件从新到旧的顺序不符"
                   u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        BadFile{"ShuffledReply",
                "[\n{\"issue\":\"3\",\"code\":\"1,2,3,4,5\",\"time\":\"2024-01-05 10:03:00\"},\n"
                "{\"issue\":\"1\",\"code\":\"1,2,3,4,5\",\"time\":\"2024-01-05 10:01:00\"},\n"
                "{\"issue\":\"2\",\"code\":\"1,2,3,4,5\",\"time\":\"2024-01-05 10:02:00\"}\n]",
                4, u8"第4行：期号“2”比第3行的期号“1”新，与文件从新到旧的顺序不符"
                   u8"（开奖记录须按开奖先后排列，从新到旧或从旧到新）"},
        // A guarded cell that is not five digits is no draw code.
        BadFile{"GuardedFormulaAsCode", "1,'=cmd|' /C calc'!A0\n", 1,
                u8"第1行：开奖号“'=cmd|' /C calc'!A0”不是五位数字"},
        BadFile{"NegativeCode", "1\t-1234\n", 1, u8"第1行：开奖号“-1234”不是五位数字"},
        BadFile{"HeaderOnlyOnTheFirstLine", "1,12345\nissue,code\n", 2, u8"第2行：开奖号“code”不是五位数字"},
        BadFile{"NulByte", std::string("1,12345\n2,1\0" "2345\n", 17), 2, u8"第2行：含有空字节，不是文本文件"},
        BadFile{"Empty", "", 0, u8"文件中没有开奖记录"},
        BadFile{"HeaderOnly", "\xEF\xBB\xBF开奖期号,开奖号,时间\r\n", 0, u8"文件中没有开奖记录"},
        BadFile{"Utf16", std::string("\xFF\xFE" "1\0,\0", 6), 0, u8"不支持UTF-16编码的文件，请另存为UTF-8或GBK编码"},
        BadFile{"ReplyWithBadCodeOnItsLine",
                "[\n{\"issue\":\"2\",\"code\":\"1,2,3,4,5\",\"time\":\"2024-01-05 10:02:00\"},\n"
                "{\"issue\":\"1\",\"code\":\"1,2,3,4\",\"time\":\"2024-01-05 10:01:00\"}\n]",
                3, u8"第3行：开奖号“1234”不是五位数字"},
        BadFile{"JsonWithBlanksAroundColons",
                "\xEF\xBB\xBF\n  {\"data\": {\"list\": [{\"issue\": \"1\", \"code\": \"1,2,3,4,5\"}]}}", 0,
                u8"不是开奖服务的回复格式：找不到紧连的\"issue\":\"（键、冒号和值之间不能有空格）"},
        BadFile{"ReplyWithEmptyIssue",
                "{\"issue\":\"\",\"code\":\"12345\",\"time\":\"2024-01-05 10:02:00\"}", 1,
                u8"第1行：期号“”无效"}),
    [](const ::testing::TestParamInfo<BadFile>& param_info) { return std::string(param_info.param.name); });

// A line of 100,001 draws is refused at the draw beyond the limit; the limit
// itself imports.
TEST(DrawImportLimits, AHundredThousandDrawsImportOneMoreIsRefused) {
  std::string text;
  text.reserve(2'200'000);
  for (int n = 100001; n >= 2; --n) text += std::to_string(n) + ",12345,10:00\n";
  DrawImport result = ImportDraws(text);
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  ASSERT_EQ(result.draws.size(), kMaxImportDraws);
  EXPECT_EQ(result.draws.front().issue, "100001");
  EXPECT_EQ(result.draws.back().issue, "2");

  text += "1,12345,10:00\n";
  result = ImportDraws(text);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.bad_line, 100001);
  EXPECT_EQ(Utf8FromGbk(result.message), "第100001行：开奖记录超过100000期");
}

// The same reply gives the same records through the importer as through the
// history loader's scan.
TEST(DrawImportReply, GivesWhatALoadGives) {
  const std::string reply = test::ServiceReply(test::MakeDraws(300, 5000));
  const DrawImport result = ImportDraws(reply);
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(Rows(result.draws), Rows(ParseHistory(reply)));
  EXPECT_EQ(result.draws.size(), 300u);
}

class DrawFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("draw-import-test-" + std::to_string(CurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

std::string FullRows(const DrawList& draws) {
  std::string text;
  for (const DrawRecord& d : draws) text += d.issue + "|" + d.code + "|" + d.time + "|" + d.full_time + ";";
  return text;
}

// The file's time text is kept whole where it says more than the HH:MM the
// grid shows.
TEST(DrawImportFullTime, KeepsTheTimeTextThatSaysMoreThanTheClock) {
  const DrawImport result = ImportDraws(
      "6,12345,2024-01-05 10:06:00\n5,12345,2024/01/05 10:05\n4,12345,10:04:30\n3,12345,9:03\n"
      "2,12345,10:02\n1,12345\n");
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(FullRows(result.draws),
            "6|12345|10:06|2024-01-05 10:06:00;5|12345|10:05|2024/01/05 10:05;4|12345|10:04|10:04:30;"
            "3|12345|09:03|9:03;2|12345|10:02|;1|12345||;");
}

// What the loader and the import keep: the full time where one was given,
// cells a spreadsheet would take for formulas, an issue that begins with an
// apostrophe; the CSV export of it imports back to the same history.
DrawList HistoryToExport() {
  DrawList history = {
      {"@SUM(1+1)", "12345", "10:09", "2024-01-05 10:09:00"},
      {"=1+1", "00907", "10:08", "2024-01-05 10:08:00"},
      {"'=x", "11111", "10:07", "2024-01-05 10:07:59"},
      {"+5", "22222", "10:06", "2024/01/05 10:06"},
      {"'abc", "33333", "10:05", "2024-01-05 10:05"},
  };
  for (const test::ServiceDraw& d : test::MakeDraws(250, 600)) {
    DrawRecord draw = ReadRecordAt(test::ServiceReply({d}), 1).value();
    draw.full_time = d.time;
    history.push_back(std::move(draw));
  }
  history.push_back({"-1", "44444", "09:05", "9:05"});  // only HH:MM known
  history.push_back({"-0", "55555", "", ""});           // no time at all
  return history;
}

TEST_F(DrawFileTest, CsvExportImportsBackAsTheSameHistoryFullTimesIncluded) {
  const DrawList history = HistoryToExport();
  const std::filesystem::path file = dir_ / "history.csv";
  ASSERT_TRUE(WriteFileBytes(file, DrawsToCsv(history)));

  DrawImport result = ImportDrawFile(file);
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(FullRows(result.draws), FullRows(history));

  // Rows copied for a spreadsheet (tab-separated, HH:MM) read back too.
  result = ImportDraws(DrawsToTabText(history));
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(Rows(result.draws), Rows(history));
}

TEST_F(DrawFileTest, CsvHasBomChineseHeaderQuotesWhereNeededAndGuardsFormulas) {
  const DrawList history = {{"20240105-0002", "12345", "10:02", "2024-01-05 10:02:00"},
                            {"a,\"b\"", "00907", "", ""},
                            {"=cmd|' /C calc'!A0", "12345", "10:00", "10:00"},
                            {"@SUM(1+1)", "12345", "", "2024-01-0"}};
  EXPECT_EQ(DrawsToCsv(history),
            "\xEF\xBB\xBF开奖期号,开奖号,时间\r\n20240105-0002,12345,2024-01-05 10:02:00\r\n"
            "\"a,\"\"b\"\"\",00907,\r\n'=cmd|' /C calc'!A0,12345,10:00\r\n'@SUM(1+1),12345,\r\n");
  EXPECT_EQ(CsvField(" x"), "\" x\"");
  EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
  EXPECT_EQ(DrawsToTabText(history),
            "20240105-0002\t12345\t10:02\r\na,\"b\"\t00907\t\r\n'=cmd|' /C calc'!A0\t12345\t10:00\r\n"
            "'@SUM(1+1)\t12345\t\r\n");
}

// The export writes the full time only where the import reads it back to
// the same HH:MM; otherwise the HH:MM the grid shows.
TEST(DrawExport, WritesTheFullTimeWhereItReadsBack) {
  struct Case {
    DrawRecord draw;
    const char* exported;
  };
  const Case cases[] = {
      {{"1", "12345", "12:56", "2018-04-07 12:56:00"}, "2018-04-07 12:56:00"},
      {{"1", "12345", "12:56", ""}, "12:56"},
      {{"1", "12345", "", "2018-04-0"}, ""},                       // cut short by the service
      {{"1", "12345", ":56", "2018-4-7 12:56"}, ":56"},            // read as 12:56, shown as :56
      {{"1", "12345", "alc'!", "=cmd|' /C calc'!A0"}, "alc'!"},    // no time at all
  };
  for (const Case& c : cases) EXPECT_EQ(ExportedDrawTime(c.draw), c.exported) << c.draw.full_time;
}

// Nothing but a regular file is read: a named pipe, a device, a socket or a
// folder is refused at once with the reason, and so is a missing or too
// large file. (The special files are made the POSIX way; on Windows the
// native file test checks the same refusal of a folder.)
#ifndef _WIN32
TEST_F(DrawFileTest, SpecialMissingOrTooLargeFilesAreRefusedAtOnce) {
  const std::filesystem::path fifo = dir_ / "pipe";
  ASSERT_TRUE(test::MakeFifo(fifo));
  const std::filesystem::path socket_path = std::filesystem::temp_directory_path() /
                                            ("di-" + std::to_string(::getpid()) + ".sock");
  const int socket = test::MakeSocket(socket_path);
  ASSERT_GE(socket, 0);
  const std::filesystem::path big = dir_ / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kMaxImportFileBytes));
    out.put('\n');
  }
  const std::pair<std::filesystem::path, const char*> cases[] = {
      {dir_ / "missing.csv", "无法读取文件：文件不存在"},
      {dir_, "无法读取文件：这是文件夹，不是文件"},
      {fifo, "无法读取文件：这是命名管道，不是普通文件"},
      {"/dev/zero", "无法读取文件：这是设备，不是普通文件"},
      {socket_path, "无法读取文件：不是普通文件"},
      {big, "文件太大（超过32MB）"},
  };
  test::FifoWatchdog watchdog(fifo, std::chrono::seconds(10));
  for (const auto& [path, message] : cases) {
    const DrawImport result = ImportDrawFile(path);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(Utf8FromGbk(result.message), message) << path;
  }
  EXPECT_FALSE(watchdog.Stop()) << "the import waited on the named pipe";
  ::close(socket);
  std::filesystem::remove(socket_path);
}
#endif  // _WIN32

TEST_F(DrawFileTest, AFailedWriteLeavesTheOldFile) {
  const std::filesystem::path file = dir_ / "kept.csv";
  ASSERT_TRUE(WriteFileBytes(file, "old"));
  EXPECT_FALSE(WriteFileBytes(dir_ / "no-such-folder" / "x.csv", "new"));
  std::string bytes;
  ASSERT_EQ(ReadFileBytes(file, 100, &bytes), FileReadStatus::kRead);
  EXPECT_EQ(bytes, "old");
  ASSERT_TRUE(WriteFileBytes(file, "new"));
  ASSERT_EQ(ReadFileBytes(file, 100, &bytes), FileReadStatus::kRead);
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace lt
