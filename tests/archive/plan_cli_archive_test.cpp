// plan-cli archive and track, run as a program: import under a lottery,
// list, export, refusals, and the forward record as JSON Lines equal to the
// plan run from the tracking issue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/draw_archive.h"
#include "archive_test_support.h"
#include "feed/draw_csv.h"
#include "plan/plan_run.h"
#include "plan/plan_stats.h"
#include "support/draw_histories.h"
#include "support/plan_settings_of.h"
#include "support/plan_cli_run.h"
#include "support/text.h"

namespace lt {
namespace {

using test::G;
using test::RunPlanCli;
using test::RunPlanCliWithErrors;

class PlanCliArchiveTest : public test::ArchiveDir {
 protected:
  // Wraps the archive path in single quotes so it can be placed in a command text, the same way
  // the formula 'A*7+BC2' is quoted further down.
  std::string Quoted(const std::string& name) const { return "'" + Path(name).string() + "'"; }
  // Draws as a CSV file the import reads, with full times.
  std::string DrawFile(const std::string& name, const DrawList& draws) {
    // Writes the CSV text of the draws to the file. The caller gets the quoted path back, ready to
    // be used as the import argument.
    test::WriteBytes(Path(name), DrawsToCsv(draws));
    return Quoted(name);
  }
  // The full time the archive holds for draw n of the day: whatever the CSV
  // file carried of it.
  std::string FullTime(int n) {
    // Opens the archive with its own DrawArchive handle, apart from any run of the program, and
    // looks the draw up by the issue that DayDraw gives for n. Only the issue is used, so the code
    // argument is left empty.
    DrawArchive archive;
    EXPECT_TRUE(archive.Open(Path("draws.db")).ok());
    const std::optional<ArchivedDraw> draw = archive.Find("BABTCFFC", test::DayDraw(n, "").issue);
    // A draw that is not found gives "?". The draws line compared against it then fails, so a
    // missing draw shows up as a mismatch.
    return draw ? draw->draw.full_time : "?";
  }
};

// Builds the draws from the highest number down to from, so the newest draw comes first. Each code
// comes from CodeOf(n). For example, DayDraws(28, 32) holds 32, 31, 30, 29, 28 in that order.
DrawList DayDraws(int from, int to) {
  DrawList draws;
  for (int n = to; n >= from; --n) draws.push_back(test::DayDraw(n, test::CodeOf(static_cast<unsigned>(n))));
  return draws;
}

TEST_F(PlanCliArchiveTest, ImportListAndExport) {
  const std::string db = Quoted("draws.db");
  const std::string first = DrawFile("first.csv", DayDraws(1, 30));
  // The first import goes into an archive that does not exist yet, and all 30 draws count as new.
  test::PlanCliResult result = RunPlanCli("archive " + db + " import --lottery BABTCFFC " + first);
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "imported 30 new draws, 0 already archived, 0 with another code (kept as conflicts), 0 refused\n");
  // A second file overlapping the first, one draw with another code, and a gap (33, 34 missing).
  DrawList second = DayDraws(28, 32);
  // Because the list starts at the newest draw, front() is draw 32 and back() is draw 28.
  second.front().code = "00000";  // 32 is new, its code as given
  second.back().code = "99999";   // 28 is archived: a conflict
  const DrawList after_gap = DayDraws(35, 36);
  // Puts 36 and 35 before the rest, giving 36, 35, 32, 31, 30, 29, 28. The new draws are 36, 35,
  // 32 and 31 (four). Draws 30 and 29 already exist with the same code (two). Draw 28 exists with
  // another code (one).
  second.insert(second.begin(), after_gap.begin(), after_gap.end());
  result = RunPlanCli("archive " + db + " import --lottery BABTCFFC " + DrawFile("second.csv", second));
  ASSERT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "imported 4 new draws, 2 already archived, 1 with another code (kept as conflicts), 0 refused\n");

  // Expects one line per lottery: its name, 34 draws (30 + 4), the first and last issue, and the
  // one conflict from the second file.
  EXPECT_EQ(RunPlanCli("archive " + db + " lotteries").out, "BABTCFFC\t34\t20240105-0001\t20240105-0036\t1\n");
  // The history size reads 10000 when nothing has been set. Setting it echoes the new value, and
  // zero is refused with usage exit code 2.
  EXPECT_EQ(RunPlanCli("archive " + db + " history-size").out, "10000\n");
  EXPECT_EQ(RunPlanCli("archive " + db + " history-size 500").out, "500\n");
  EXPECT_EQ(RunPlanCli("archive " + db + " history-size 0").exit_code, 2);
  // With --limit 2 only the two newest draws are listed, newest first. Each line has issue, code,
  // the full time the archive kept, and the source.
  EXPECT_EQ(RunPlanCli("archive " + db + " draws --lottery BABTCFFC --limit 2").out,
            "20240105-0036\t" + test::CodeOf(36) + "\t" + FullTime(36) + "\timport\n20240105-0035\t" +
                test::CodeOf(35) + "\t" + FullTime(35) + "\timport\n");
  // The conflict line keeps the archived code next to the refused code 99999. The code of draw 28
  // in the archive stays the one from the first file.
  EXPECT_EQ(RunPlanCli("archive " + db + " conflicts --lottery BABTCFFC").out,
            "20240105-0028\t" + test::CodeOf(28) + "\t99999\timport\n");
  // The only gap is 33 to 34. It is reported by the archived issues on either side of it, 32 and
  // 35, and the count of 2 missing issues.
  EXPECT_EQ(RunPlanCli("archive " + db + " gaps --lottery BABTCFFC").out,
            "1 gaps, 2 issues missing\n20240105-0032\t20240105-0035\t2\n");

  // The export is the archive's draws as the window's CSV, which imports again.
  DrawArchive archive;
  ASSERT_TRUE(archive.Open(Path("draws.db")).ok());
  // Newest gives the draws newest first: 36, 35, 32, and so on. Index 2 is therefore draw 32,
  // which must hold the 00000 code exactly as the second file gave it.
  const DrawList archived = archive.Newest("BABTCFFC");
  // Closes the handle before the export runs as a separate program on the same file.
  archive.Close();
  ASSERT_EQ(archived.size(), 34u);
  EXPECT_EQ(archived[2].code, "00000");
  result = RunPlanCli("archive " + db + " export --lottery BABTCFFC");
  EXPECT_EQ(result.exit_code, 0);
  // Without a file argument the export goes to standard output. With one, it goes to that file and
  // prints nothing that is checked. Both must be byte-equal to DrawsToCsv of the archived list.
  EXPECT_EQ(result.out, DrawsToCsv(archived));
  ASSERT_EQ(RunPlanCli("archive " + db + " export --lottery BABTCFFC " + Quoted("out.csv")).exit_code, 0);
  EXPECT_EQ(test::ReadBytes(Path("out.csv")), DrawsToCsv(archived));
}

TEST_F(PlanCliArchiveTest, RefusesWhatItCannotDo) {
  // A foreign file is left as it is; a missing archive is not created by a
  // read; the lottery must be named and known.
  test::WriteBytes(Path("notes.db"), "not a database, but mine");
  const std::string csv = DrawFile("draws.csv", DayDraws(1, 3));
  // The import targets a file that exists but is not an archive. It must fail with exit code 1 and
  // leave the file's bytes untouched.
  const test::PlanCliErrorResult foreign = RunPlanCliWithErrors("archive " + Quoted("notes.db") + " import --lottery BABTCFFC " + csv);
  EXPECT_EQ(foreign.result.exit_code, 1);
  EXPECT_NE(foreign.err.find("not a draw archive"), std::string::npos) << foreign.err;
  EXPECT_EQ(test::ReadBytes(Path("notes.db")), "not a database, but mine");

  // A read-only command on a missing archive fails with exit code 1 and must not create the file.
  EXPECT_EQ(RunPlanCli("archive " + Quoted("missing.db") + " lotteries").exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.db")));
  // Leaving out --lottery, or naming an unknown one, is a usage error with exit code 2. A CSV file
  // that cannot be read is a failure at run time with exit code 1.
  EXPECT_EQ(RunPlanCli("archive " + Quoted("new.db") + " import " + csv).exit_code, 2);
  EXPECT_EQ(RunPlanCli("archive " + Quoted("new.db") + " import --lottery NOSUCH " + csv).exit_code, 2);
  EXPECT_EQ(RunPlanCli("archive " + Quoted("new.db") + " import --lottery BABTCFFC " + Quoted("none.csv")).exit_code, 1);
  // Adding a track to new.db, which these steps gave no draws, fails with exit code 1.
  EXPECT_EQ(RunPlanCli("track " + Quoted("new.db") + " add --lottery BABTCFFC --formula 13579").exit_code, 1);
}

TEST_F(PlanCliArchiveTest, TrackPrintsTheForwardRecordAsThePlanRunHasIt) {
  const std::string db = Quoted("draws.db");
  // older drops the first 80 draws of the history. Importing it first makes the track start at
  // older.front(). The later full import then adds those 80 draws to the archive.
  const DrawList history = test::RandomDraws(200, 31, 1200);
  const DrawList older(history.begin() + 80, history.end());
  ASSERT_EQ(RunPlanCli("archive " + db + " import --lottery BABTCFFC " + DrawFile("a.csv", older)).exit_code, 0);
  // The lottery is named here by its Chinese name, and in the next add by BABTCFFC. The second add
  // is reported as the same track (id 1), so both names resolve to one lottery.
  test::PlanCliResult added = RunPlanCli("track " + db +
                                         " add --lottery 币安比特币分分彩 --formula 'A*7+BC2' --type 二码 --position 后二"
                                         " --periods 4 --count 6");
  ASSERT_EQ(added.exit_code, 0);
  EXPECT_EQ(added.out, "tracked from " + older.front().issue + " (id 1)\n");
  EXPECT_EQ(RunPlanCli("track " + db + " add --lottery BABTCFFC --formula 'A*7+BC2' --type 二码 --position 后二"
                                        " --periods 4 --count 6")
                .out,
            "tracked already (id 1)\n");
  // Adding the remaining draws after the track was made tests that the track keeps its starting
  // issue. It does not restart from the draws imported later.
  ASSERT_EQ(RunPlanCli("archive " + db + " import --lottery BABTCFFC " + DrawFile("b.csv", history)).exit_code, 0);

  const test::PlanCliResult track = RunPlanCli("track " + db);
  ASSERT_EQ(track.exit_code, 0);
  const std::vector<std::string> lines = test::Lines(track.out);
  // One tracked plan must give exactly one JSON object on one line.
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::json line = nlohmann::json::parse(lines[0]);

  // The start list is three window labels followed by every issue. history[80], the issue the
  // track started from, is the 81st issue.
  std::vector<std::string> items{G("最近20期"), G("最近40期"), G("最近60期")};
  for (const DrawRecord& draw : history) items.push_back(draw.issue);
  PlanRunInput in;
  in.start = VerificationStart::Over(items);  // the tracking draw is row 81
  in.settings = test::SettingsOf(81 + 2, "4", "6", PlanType::kErma, G("后二"));
  in.formula = "A*7+BC2";
  // The same plan is run directly on the full history. Each field of the tracked line must equal
  // what this run and its stats give.
  const PlanRunResult run = RunPlan(history, in);
  ASSERT_TRUE(run.walked);
  // No holdout is passed, which is why both holdout fields in the line must be JSON null.
  const PlanStats stats = StatsOfOutcomes(run.outcomes, in.settings, std::nullopt);
  EXPECT_EQ(line["right"], stats.right);
  EXPECT_EQ(line["wrong"], stats.wrong);
  // Requires more than ten finished plans, so the equalities below are compared over a real run of
  // outcomes.
  EXPECT_GT(stats.finished(), 10);
  EXPECT_DOUBLE_EQ(line["chance"].get<double>(), stats.chance);
  EXPECT_DOUBLE_EQ(line["p_value"].get<double>(), stats.p_value);
  EXPECT_EQ(line["longest_right_run"], stats.runs.longest_right);
  EXPECT_EQ(line["longest_wrong_run"], stats.runs.longest_wrong);
  EXPECT_EQ(line["current_run"], stats.runs.current);
  EXPECT_TRUE(line["holdout_right"].is_null());
  EXPECT_TRUE(line["holdout_wrong"].is_null());
  EXPECT_EQ(line["lottery"], "BABTCFFC");
  EXPECT_EQ(line["formula"], "A*7+BC2");
  EXPECT_EQ(line["plan_type"], "二码");
  EXPECT_EQ(line["position"], "后二");
  EXPECT_EQ(line["periods"], 4);
  EXPECT_EQ(line["count"], 6);
  EXPECT_EQ(line["since_issue"], older.front().issue);
  // The pending field must match the digits the direct run leaves open at its end.
  EXPECT_EQ(line["pending"], run.pending_digits);
}

}  // namespace
}  // namespace lt
