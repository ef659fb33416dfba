// plan-cli with draw files, run as a program: export-csv of a saved reply and
// of an imported text file, refused files, and the report command taking a
// CSV file in place of a reply.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/gbk.h"
#include "feed/draw_csv.h"
#include "feed/draw_import.h"
#include "feed/file_bytes.h"
#include "feed/history_scan.h"
#include "support/feed_fakes.h"
#ifndef _WIN32
#include "support/non_regular_files.h"
#endif

#include "support/plan_cli_run.h"
#include "base/process_id.h"

namespace lt {
namespace {

using test::RunPlanCli;

class PlanCliImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("plan-cli-import-test-" + std::to_string(lt::CurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string File(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return path.string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(PlanCliImportTest, ExportCsvOfAReplyIsTheHistoryALoadShows) {
  const std::string reply = test::ServiceReply(test::MakeDraws(80, 1500));
  const std::string file = File("reply.json", reply);
  const test::PlanCliResult result = RunPlanCli("export-csv '" + file + "'");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, DrawsToCsv(ParseHistory(reply)));
}

TEST_F(PlanCliImportTest, ExportCsvOfATextFileWritesTheOutFileNewestFirst) {
  const std::string file = File("draws.txt", "20240301-001 0,1,2,3,4 08:00\n20240301-002 55555 2024-03-01 08:01:00\n");
  const test::PlanCliResult result = RunPlanCli("export-csv '" + file + "' '" + Path("out.csv") + "'");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  std::string csv;
  ASSERT_EQ(ReadFileBytes(Path("out.csv"), 1 << 20, &csv), FileReadStatus::kRead);
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF开奖期号,开奖号,时间\r\n20240301-002,55555,2024-03-01 08:01:00\r\n20240301-001,01234,08:00\r\n");
}

TEST_F(PlanCliImportTest, RefusedOrMissingFilesEndWithCode1AndNoOutput) {
  const std::string bad = File("bad.csv", "1,12345\n2,99\n");
  for (const std::string& args : {"export-csv '" + bad + "'", "export-csv '" + Path("missing.csv") + "'",
                                  "search '" + bad + "' --seconds 1"}) {
    const test::PlanCliResult result = RunPlanCli(args);
    EXPECT_EQ(result.exit_code, 1) << args;
    EXPECT_EQ(result.out, "") << args;
  }
  EXPECT_EQ(RunPlanCli("export-csv").exit_code, 2);
  EXPECT_EQ(RunPlanCli("report '" + bad + "' '" + Path("bz.ini") + "'").exit_code, 2);
}

// A named pipe, a device or a folder given as a draw file or a settings
// file is refused at once, naming the file and what it is; nothing waits for
// a writer. (Named pipes and devices are made the POSIX way.)
#ifndef _WIN32
TEST_F(PlanCliImportTest, SpecialFilesAreRefusedAtOnceNamingThem) {
  const std::string fifo = Path("pipe");
  ASSERT_TRUE(test::MakeFifo(fifo));
  const std::string reply = File("reply.json", test::ServiceReply(test::MakeDraws(30, 500)));
  struct Case {
    std::string args;
    int exit_code;
    std::string error;
  };
  const Case cases[] = {
      {"export-csv '" + fifo + "'", 1, fifo + ": it is a named pipe, not a regular file"},
      {"search '" + fifo + "' --seconds 1", 1, fifo + ": it is a named pipe, not a regular file"},
      {"report '" + fifo + "' '" + Path("bz.ini") + "'", 2, fifo + ": it is a named pipe, not a regular file"},
      {"report '" + reply + "' '" + fifo + "'", 2, fifo + ": it is a named pipe, not a regular file"},
      {"export-csv '" + dir_.string() + "'", 1, dir_.string() + ": it is a folder, not a file"},
      {"export-csv /dev/zero", 1, "/dev/zero: it is a device, not a regular file"},
  };
  test::FifoWatchdog watchdog(fifo, std::chrono::seconds(10));
  for (const Case& c : cases) {
    const test::PlanCliErrorResult run = test::RunPlanCliWithErrors(c.args + " </dev/null");
    EXPECT_EQ(run.result.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(run.result.out, "") << c.args;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.args << "\n" << run.err;
  }
  EXPECT_FALSE(watchdog.Stop()) << "plan-cli waited on the named pipe";
}
#endif  // _WIN32

// "-" reads the draws from standard input, as a pipe is meant to be read.
TEST_F(PlanCliImportTest, ADashReadsStandardInput) {
  const std::string reply = test::ServiceReply(test::MakeDraws(40, 900));
  const std::string file = File("reply.json", reply);
  test::PlanCliResult result = RunPlanCli("export-csv - < '" + file + "'");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, DrawsToCsv(ParseHistory(reply)));
  result = RunPlanCli("export-csv - < '" + File("bad.csv", "1,12345\n2,99\n") + "'");
  EXPECT_EQ(result.exit_code, 1);
}

// The report of a CSV file equals the report of the reply it was exported from.
TEST_F(PlanCliImportTest, ReportTakesACsvFileLikeItsReply) {
  const std::string reply = File("reply.json", test::ServiceReply(test::MakeDraws(120, 3000)));
  ASSERT_EQ(RunPlanCli("export-csv '" + reply + "' '" + Path("draws.csv") + "'").exit_code, 0);
  const test::PlanCliResult from_reply = RunPlanCli("report '" + reply + "' '" + Path("bz.ini") + "'");
  const test::PlanCliResult from_csv = RunPlanCli("report '" + Path("draws.csv") + "' '" + Path("bz.ini") + "'");
  EXPECT_EQ(from_reply.exit_code, 0);
  EXPECT_GT(from_reply.out.size(), 100u);
  EXPECT_EQ(from_csv.exit_code, from_reply.exit_code);
  EXPECT_EQ(from_csv.out, from_reply.out);
}

}  // namespace
}  // namespace lt
