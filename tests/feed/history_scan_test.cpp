// The scan of the draw service's replies and the verification-start list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/conversions.h"
#include "base/gbk.h"
#include "feed/history_scan.h"
#include "support/feed_fakes.h"

namespace lt {
namespace {

// One row of the table: a name printed when the row fails, the inputs to ExtractBetween and the
// text expected back.
struct ExtractCase {
  const char* name;
  std::string text;
  std::string key;
  std::string delimiter;
  int from;
  std::string expected;
};

TEST(ExtractBetween, TakesTheTextBetweenKeyAndDelimiter) {
  // from is a 1-based position: in "xxk=abc;" the key starts at byte 3, and from 2 on
  // "k=one;k=two;" passes the first key, so "two" comes back. An empty result stands for every
  // miss.
  const ExtractCase cases[] = {
      {"plain", "x k=abc; y", "k=", ";", 1, "abc"},
      {"start below 1 counts as 1", "k=abc;", "k=", ";", 0, "abc"},
      {"negative start", "k=abc;", "k=", ";", -7, "abc"},
      {"start on the key", "xxk=abc;", "k=", ";", 3, "abc"},
      {"start past the first key", "k=one;k=two;", "k=", ";", 2, "two"},
      {"delimiter searched after the key", ";k=abc;", "k=", ";", 1, "abc"},
      {"multi-byte delimiter", "k=a;b;;c;;", "k=", ";;", 1, "a;b"},
      {"key not found", "x k=abc;", "q=", ";", 1, ""},
      {"key only before the start", "k=abc; tail", "k=", ";", 2, ""},
      {"start past the end", "k=abc;", "k=", ";", 40, ""},
      {"no closing delimiter", "k=abc", "k=", ";", 1, ""},
      {"empty value", "k=;", "k=", ";", 1, ""},
      {"key at the very end", "abck=", "k=", ";", 1, ""},
      {"case sensitive key", "K=abc;", "k=", ";", 1, ""},
      {"bytes kept as they are", "k=\xB9\xFE\xCF\xA3;", "k=", ";", 1, "\xB9\xFE\xCF\xA3"},
  };
  for (const ExtractCase& c : cases) {
    // Streaming the name tags a failure with its row.
    EXPECT_EQ(ExtractBetween(c.text, c.key, c.delimiter, c.from), c.expected) << c.name;
  }
}

TEST(ParseHistory, ReadsRecordsInReplyOrderWithCommasRemovedAndTheTimesHourAndMinute) {
  // Only the issue, code and time values are taken; server_time and the nested x objects are
  // passed over.
  const std::string reply = R"({"ok":1,"server_time":"2018-04-07 23:59:59","rows":[)"
                            R"({"issue":"20180407-1256","code":"1,2,3,4,5","time":"2018-04-07 12:56:00","x":{"y":[1,2]}},)"
                            R"({"issue":"20180407-1255","code":"9,,0,1,1,2","time":"2018-04-07 12:55:00","x":{"y":[3]}},)"
                            R"({"issue":"20180407-1254","code":"67890","time":"2018-04-07 12:54:31","x":{"y":[]}}]})";
  const DrawList records = ParseHistory(reply);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].issue, "20180407-1256");
  EXPECT_EQ(records[0].code, "12345");
  EXPECT_EQ(records[0].time, "12:56");
  EXPECT_EQ(records[0].full_time, "2018-04-07 12:56:00");  // the whole time as sent
  EXPECT_EQ(records[1].issue, "20180407-1255");
  // "9,,0,1,1,2" loses every comma, the doubled one as well, giving 90112.
  EXPECT_EQ(records[1].code, "90112");
  EXPECT_EQ(records[1].time, "12:55");
  EXPECT_EQ(records[2].code, "67890");
  EXPECT_EQ(records[2].time, "12:54");
}

TEST(ParseHistory, TakesFiveBytesFromTheTwelfthOfTheTimeValue) {
  // The shown time is bytes 12 to 16, 1-based, of the value, or as many as exist: "2018-04-07
  // 12:5" gives "12:5", a ten-byte date gives nothing, and a bare "12:56" never reaches byte 12.
  const std::pair<std::string, std::string> cases[] = {
      {"2018-04-07 12:56:00", "12:56"},
      {"2018-04-07 12:56", "12:56"},
      {"2018-04-07 12:5", "12:5"},
      {"2018-04-07 1", "1"},
      {"2018-04-07 ", ""},
      {"2018-04-07", ""},
      {"", ""},
      {"12:56", ""},
  };
  for (const auto& [time, shown] : cases) {
    const DrawList records =
        ParseHistory(R"({"issue":"1","code":"1,2,3,4,5","time":")" + time + R"("})");
    ASSERT_EQ(records.size(), 1u) << time;
    EXPECT_EQ(records[0].time, shown) << time;
    // full_time stays the whole value whatever its length.
    EXPECT_EQ(records[0].full_time, time);
  }
}

// A reply whose first two issue keys lie `distance` positions apart.
std::string IssueKeysApart(int distance) {
  const std::string first = R"({"issue":"A1",)";  // its key starts at position 3
  const std::string second = R"("issue":"B2","code":"9,8,7,6,5","time":"2018-04-07 12:56:00"})";
  // The first part is 14 bytes and the second key starts one byte into its part, so distance - 13
  // blanks put it at 1-based position 3 + distance; 40 gives 27 blanks and the key at byte 43.
  // Needs a distance of at least 13.
  return first + std::string(static_cast<std::size_t>(distance - 13), ' ') + second;
}

TEST(ParseHistory, SkipsARecordWhoseIssueKeyIsWithinTheStrideOfThePrevious) {
  // find starts past the first key, at 0-based 3, so it finds the second; turned 1-based and less
  // 3 it must equal the distance asked for.
  ASSERT_EQ(IssueKeysApart(40).find("issue", 3) + 1 - 3, 40u);
  // At 40 and 49 the second record is dropped, at 50 and 51 it is read.
  const struct {
    int distance;
    std::vector<std::string> issues;
  } cases[] = {
      {40, {"A1"}},
      {49, {"A1"}},
      {50, {"A1", "B2"}},
      {51, {"A1", "B2"}},
  };
  for (const auto& c : cases) {
    const DrawList records = ParseHistory(IssueKeysApart(c.distance));
    std::vector<std::string> issues;
    for (const DrawRecord& record : records) issues.push_back(record.issue);
    EXPECT_EQ(issues, c.issues) << c.distance;
  }
  // The first record has no code or time of its own: the search runs on into
  // the following record and takes its values.
  const DrawList records = ParseHistory(IssueKeysApart(40));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, "98765");
  EXPECT_EQ(records[0].time, "12:56");
}

TEST(ParseHistory, KeepsEveryRecordOfALongReply) {
  // One record, a hundred and twenty, and ten thousand: each count must come back whole.
  for (const int count : {1, 120, 10000}) {
    const std::vector<test::ServiceDraw> draws = test::MakeDraws(count, 20000);
    const DrawList records = ParseHistory(test::ServiceReply(draws));
    ASSERT_EQ(records.size(), static_cast<std::size_t>(count));
    // Checks the first, middle and last records; substr(11, 5) is the same twelfth-byte cut the
    // parser applies to times.
    for (const std::size_t i : {std::size_t{0}, records.size() / 2, records.size() - 1}) {
      EXPECT_EQ(records[i].issue, draws[i].issue);
      EXPECT_EQ(records[i].code, ReplaceAll(draws[i].code, ",", ""));
      EXPECT_EQ(records[i].time, draws[i].time.substr(11, 5));
    }
  }
}

TEST(ParseHistory, FindsAnIssueKeyAtTheFirstPosition) {
  // The text begins with the key itself, with no opening brace or quote, and the key is still
  // matched at position 1.
  const DrawList records = ParseHistory(R"(issue":"X","code":"1,2,3,4,5","time":"2018-04-07 01:02:03")");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].issue, "X");
  EXPECT_EQ(records[0].code, "12345");
  EXPECT_EQ(records[0].time, "01:02");
}

TEST(ParseHistory, ReadsNothingFromRepliesWithoutAnIssueKey) {
  // A gateway error page and a reply with other keys both yield no records.
  const std::string replies[] = {
      "",
      "<html><head><title>502 Bad Gateway</title></head><body>502 Bad Gateway</body></html>",
      R"({"code":404,"message":"unknown lottery","data":{"list":[]}})",
      R"({"Issue":"1","code":"1,2,3,4,5","time":"2018-04-07 12:56:00"})",  // key is case sensitive
      R"({"issue": "1","code":"1,2,3,4,5"})",                                // a blank breaks the key
  };
  for (const std::string& reply : replies) {
    EXPECT_TRUE(ParseHistory(reply).empty()) << reply;
  }
}

// A reply that ends inside a record (after its issue key, before its time
// value is closed) does not add that record; the records before it stay.
TEST(ScanHistory, ARecordCutByTheEndOfTheReplyIsNotAdded) {
  // Two draws, 0501 then 0500; every cut below falls in the second record.
  const std::string whole = test::ServiceReply(test::MakeDraws(2, 501));
  const std::string second_issue_key = R"("issue":"20240105-0500")";
  const std::size_t second = whole.find(second_issue_key);
  ASSERT_NE(second, std::string::npos);
  // Index of the closing quote of the second record's time: the search starts at its value, stops
  // on the "00" before the quote, and adds two.
  const std::size_t second_time_end = whole.find("00\"", whole.find(R"("time":")", second) + 8) + 2;
  const struct {
    const char* name;
    std::string reply;
    std::vector<std::string> issues;
    bool cut;
  } cases[] = {
      {"whole", whole, {"20240105-0501", "20240105-0500"}, false},
      {"inside the issue value", whole.substr(0, second + 12), {"20240105-0501"}, true},
      {"after the issue value", whole.substr(0, second + second_issue_key.size()), {"20240105-0501"}, true},
      {"inside the code value", whole.substr(0, whole.find(R"("code":")", second) + 10), {"20240105-0501"}, true},
      {"before the time key", whole.substr(0, whole.find(R"("time":")", second)), {"20240105-0501"}, true},
      {"inside the time value", whole.substr(0, second_time_end - 1), {"20240105-0501"}, true},
      // The values are whole: the record is, whatever else is missing.
      {"after the time value", whole.substr(0, second_time_end + 1), {"20240105-0501", "20240105-0500"}, false},
      {"inside the first record", whole.substr(0, 60), {}, true},
      {"a long value never closed", R"({"issue":"7","code":"1,2,3,4,5","time":")" + std::string(1000, '1'), {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryScan scan = ScanHistory(c.reply);
    EXPECT_EQ(test::IssuesOf(scan.draws), c.issues);
    EXPECT_EQ(scan.cut, c.cut);
    // A cut record is not counted as malformed.
    EXPECT_EQ(scan.malformed, 0u);
    // Every kept code has lost its commas and holds five digits.
    for (const DrawRecord& draw : scan.draws) EXPECT_EQ(draw.code.size(), 5u);
  }
}

// Only draws go into the history: a code that is not five digits once the
// commas are gone, or an issue the one issue rule refuses, skips the record;
// the skipped codes' issues are named.
TEST(ScanHistory, SkipsRecordsThatAreNoDraws) {
  const struct {
    const char* name;
    test::ServiceDraw middle;
    std::size_t bad_codes;
    std::size_t malformed;
  } cases[] = {
      {"a draw", {"20240105-0002", "1,2,3,4,5", "2024-01-05 00:02:00"}, 0, 0},
      {"code without commas", {"20240105-0002", "12345", "2024-01-05 00:02:00"}, 0, 0},
      {"four digits", {"20240105-0002", "1,2,3,4", "2024-01-05 00:02:00"}, 1, 0},
      {"six digits", {"20240105-0002", "1,2,3,4,5,6", "2024-01-05 00:02:00"}, 1, 0},
      {"a letter", {"20240105-0002", "1,2,x,4,5", "2024-01-05 00:02:00"}, 1, 0},
      {"empty code", {"20240105-0002", "", "2024-01-05 00:02:00"}, 1, 0},
      {"a formula", {"20240105-0002", "=cmd|' /C calc'!A0", "2024-01-05 00:02:00"}, 1, 0},
      {"empty issue", {"", "1,2,3,4,5", "2024-01-05 00:02:00"}, 0, 1},
      {"issue with a blank", {"2024 0002", "1,2,3,4,5", "2024-01-05 00:02:00"}, 0, 1},
      {"issue of 33 characters", {std::string(33, '1'), "1,2,3,4,5", "2024-01-05 00:02:00"}, 0, 1},
  };
  // Each case puts its record between two good draws, so a skip shows as two draws left with the
  // outer ones in place.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryScan scan = ScanHistory(test::ServiceReply(
        {{"20240105-0003", "3,3,3,3,3", "2024-01-05 00:03:00"}, c.middle,
         {"20240105-0001", "1,1,1,1,1", "2024-01-05 00:01:00"}}));
    // A record is kept only when neither counter moved.
    const bool kept = c.bad_codes + c.malformed == 0;
    EXPECT_EQ(scan.draws.size(), kept ? 3u : 2u);
    EXPECT_EQ(scan.draws.front().issue, "20240105-0003");
    EXPECT_EQ(scan.draws.back().issue, "20240105-0001");
    EXPECT_EQ(scan.bad_codes, c.bad_codes);
    // A bad code names its record's issue; a malformed issue adds to its count only and is not
    // named.
    EXPECT_EQ(scan.bad_code_issues, c.bad_codes == 0 ? std::vector<std::string>{}
                                                     : std::vector<std::string>{c.middle.issue});
    EXPECT_EQ(scan.malformed, c.malformed);
    EXPECT_FALSE(scan.cut);
  }
  // Many skipped codes: all counted, the first ten named.
  std::vector<test::ServiceDraw> draws = test::MakeDraws(30, 100);
  for (test::ServiceDraw& draw : draws) draw.code = "1,2,3";
  const HistoryScan scan = ScanHistory(test::ServiceReply(draws));
  EXPECT_TRUE(scan.draws.empty());
  EXPECT_EQ(scan.bad_codes, 30u);
  const std::vector<std::string> issues = test::IssuesOf(draws);
  EXPECT_EQ(scan.bad_code_issues, std::vector<std::string>(issues.begin(), issues.begin() + 10));
}

// Values far beyond any real draw make the record malformed: it is skipped,
// and the records around it are read as usual.
TEST(ParseHistory, SkipsARecordWithAnAbsurdlyLongValue) {
  // The at-bound values hold exactly kMaxRecordValueBytes bytes; time_at_bound pads the 19-byte
  // timestamp with zeros to that length.
  const std::string at_bound(kMaxRecordValueBytes, '7');
  const std::string over_bound(kMaxRecordValueBytes + 1, '7');
  const std::string time_at_bound = "2018-04-07 12:56:00" + std::string(kMaxRecordValueBytes - 19, '0');
  const std::string time_over_bound = time_at_bound + "0";
  // A value at the bound is read (and then judged as issue or code); one
  // over it makes the record malformed.
  const std::string code_at_bound = std::string(5, '1') + std::string(kMaxRecordValueBytes - 5, ',');
  // kept says whether the middle record survives; the all-sevens code at the bound is read and
  // then refused as no draw, so malformed stays 0 for it.
  const struct {
    const char* name;
    test::ServiceDraw middle;
    bool kept;
    std::size_t malformed;
  } cases[] = {
      {"ordinary", {"M", "1,2,3,4,5", "2018-04-07 12:56:00"}, true, 0},
      {"code at the bound with commas", {"M", code_at_bound, "2018-04-07 12:56:00"}, true, 0},
      {"time at the bound", {"M", "1,2,3,4,5", time_at_bound}, true, 0},
      {"code at the bound, no draw", {"M", at_bound, "2018-04-07 12:56:00"}, false, 0},
      {"issue one byte over", {over_bound, "1,2,3,4,5", "2018-04-07 12:56:00"}, false, 1},
      {"issue of 1,000,000 characters", {std::string(1000000, 'x'), "1,2,3,4,5", "2018-04-07 12:56:00"}, false, 1},
      // The bound holds for the code as sent, its commas included.
      {"code one byte over with commas", {"M", code_at_bound + ",", "2018-04-07 12:56:00"}, false, 1},
      {"code of 1,000,000 digits", {"M", std::string(1000000, '5'), "2018-04-07 12:56:00"}, false, 1},
      {"time one byte over", {"M", "1,2,3,4,5", time_over_bound}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = test::ServiceReply({{"A", "1,1,1,1,1", "2018-04-07 12:55:00"},
                                                  c.middle,
                                                  {"Z", "9,9,9,9,9", "2018-04-07 12:57:00"}});
    const HistoryScan scan = ScanHistory(reply);
    std::vector<std::string> issues;
    for (const DrawRecord& record : scan.draws) {
      // No kept record carries an issue or a full time longer than the bound.
      EXPECT_LE(record.issue.size(), kMaxRecordValueBytes);
      EXPECT_LE(record.full_time.size(), kMaxRecordValueBytes);
      issues.push_back(record.issue);
    }
    const std::vector<std::string> expected =
        c.kept ? std::vector<std::string>{"A", c.middle.issue, "Z"} : std::vector<std::string>{"A", "Z"};
    EXPECT_EQ(issues, expected);
    EXPECT_EQ(scan.malformed, c.malformed);
  }
}

// The live monitor takes the newest draw of the history scan: a malformed
// first record is passed over for the next one.
TEST(ParseHistory, PassesOverAMalformedNewestRecord) {
  // The newest record's issue is a million bytes, over the bound, so B becomes the newest draw.
  const std::string reply = test::ServiceReply({{std::string(1000000, '9'), "1,2,3,4,5", "2018-04-07 12:56:00"},
                                                {"B", "5,4,3,2,1", "2018-04-07 12:55:00"}});
  const DrawList draws = ParseHistory(reply);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws.front().issue, "B");
  EXPECT_EQ(draws.front().code, "54321");
  // A lone record whose code is no five-digit draw leaves the list empty.
  EXPECT_TRUE(ParseHistory(test::ServiceReply({{"A", std::string(100, '1'), "x"}})).empty());
}

TEST(ParseHistory, TheNewestRecordComesFirst) {
  // MakeDraws(3, 500) numbers its issues down from 500, newest first, so 0500 leads.
  const std::string reply = test::ServiceReply(test::MakeDraws(3, 500));
  const DrawList draws = ParseHistory(reply);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws.front().issue, "20240105-0500");
  EXPECT_EQ(draws.front().code, "01234");
  EXPECT_EQ(draws.front().time, "08:20");
}

TEST(VerificationStartItems, ListsTheFixedChoicesThenEveryIssueNewestFirst) {
  const std::vector<std::string> fixed = {Gbk(u8"最近20期"), Gbk(u8"最近40期"), Gbk(u8"最近60期")};
  // With no history only the three fixed choices are listed.
  EXPECT_EQ(VerificationStartItems({}), fixed);

  const DrawList history = ParseHistory(test::ServiceReply(test::MakeDraws(120, 900)));
  const std::vector<std::string> items = VerificationStartItems(history);
  // 120 draws plus the three fixed choices.
  ASSERT_EQ(items.size(), 123u);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 3), fixed);
  for (std::size_t row = 1; row <= history.size(); ++row) {
    // Row r of the history sits at item r + 2, so the first issue comes directly after the fixed
    // choices.
    ASSERT_EQ(items[row + 2], history[row - 1].issue) << row;
  }
}

TEST(InsertNewIssue, PutsTheIssueAfterTheFixedItemsAndKeepsTheSelectedDraw) {
  const std::vector<std::string> before = {"F20", "F40", "F60", "I3", "I2", "I1"};
  // Runs from -1, no selection, through every index of the list.
  for (int selected = -1; selected < static_cast<int>(before.size()); ++selected) {
    std::vector<std::string> items = before;
    const VerificationInsert insert = InsertNewIssue(items, "I4", selected);
    EXPECT_EQ(insert.index, 3);
    EXPECT_EQ(items, (std::vector<std::string>{"F20", "F40", "F60", "I4", "I3", "I2", "I1"}));
    // The selection names the same text as before.
    if (selected < 0) {
      EXPECT_EQ(insert.selected, -1);
    } else {
      ASSERT_GE(insert.selected, 0);
      // Fixed items keep their index and every issue moves up one: a selection of 3, I3, comes
      // back as 4.
      EXPECT_EQ(items[static_cast<std::size_t>(insert.selected)], before[static_cast<std::size_t>(selected)])
          << selected;
    }
  }
}

TEST(InsertNewIssue, AppendsToAListShorterThanTheFixedItems) {
  std::vector<std::string> items;
  const VerificationInsert insert = InsertNewIssue(items, "I1", -1);
  // A list shorter than the three fixed items gets the issue appended at its end, here index 0.
  EXPECT_EQ(insert.index, 0);
  EXPECT_EQ(insert.selected, -1);
  EXPECT_EQ(items, std::vector<std::string>{"I1"});
}

}  // namespace
}  // namespace lt
