// Importing draws from files: the good layouts a user brings (CSV, tabs,
// blanks, quoted codes, headers, BOM, GBK, saved replies, oldest first) and
// the bad ones, each refused with the line and the fault; the CSV export read
// back by the importer.
#include "feed/draw_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"
#include "support/feed_fakes.h"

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
           ("draw-import-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DrawFileTest, CsvExportReadsBackAsTheSameHistory) {
  DrawList history;
  for (const test::ServiceDraw& d : test::MakeDraws(250, 3000)) {
    history.push_back(ReadRecordAt(test::ServiceReply({d}), 1).value());
  }
  history[3].time.clear();  // a draw whose time the service sent short
  const std::filesystem::path file = dir_ / "history.csv";
  ASSERT_TRUE(WriteFileBytes(file, DrawsToCsv(history)));

  const DrawImport result = ImportDrawFile(file);
  ASSERT_TRUE(result.ok) << Utf8FromGbk(result.message);
  EXPECT_EQ(Rows(result.draws), Rows(history));
}

TEST_F(DrawFileTest, CsvHasBomChineseHeaderAndQuotesOnlyWhereNeeded) {
  const DrawList history = {{"20240105-0002", "12345", "10:02"}, {"a,\"b\"", "00907", ""}};
  EXPECT_EQ(DrawsToCsv(history),
            "\xEF\xBB\xBF开奖期号,开奖号,时间\r\n20240105-0002,12345,10:02\r\n\"a,\"\"b\"\"\",00907,\r\n");
  EXPECT_EQ(CsvField(" x"), "\" x\"");
  EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
  EXPECT_EQ(DrawsToTabText(history), "20240105-0002\t12345\t10:02\r\na,\"b\"\t00907\t\r\n");
}

TEST_F(DrawFileTest, MissingFolderOrTooLargeFileIsRefused) {
  DrawImport result = ImportDrawFile(dir_ / "missing.csv");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(Utf8FromGbk(result.message), "无法读取文件");
  result = ImportDrawFile(dir_);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(Utf8FromGbk(result.message), "无法读取文件");

  const std::filesystem::path big = dir_ / "big.txt";
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kMaxImportFileBytes));
    out.put('\n');
  }
  result = ImportDrawFile(big);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(Utf8FromGbk(result.message), "文件太大（超过32MB）");
}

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
