// The command-line companion, run as a program: batch requests and answers,
// and the three direct commands.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/plan_cli_run.h"

namespace {

using lt::test::Lines;
using lt::test::RunPlanCli;
using lt::test::RunPlanCliBatch;

// Text fields in requests and answers are the hex of GBK bytes.
struct BatchCase {
  const char* request;
  const char* answer;  // compared as JSON; an answer with "error" only needs that key
};

// Every request goes to one batch run, and there must be exactly one answer line per request, in
// the same order.
TEST(PlanCliTest, BatchAnswersEveryLineInOrder) {
  const BatchCase cases[] = {
      // 12369+985*84-552 -> 94557
      {R"({"op":"eval","text":"31323336392b3938352a38342d353532"})", R"({"value":"3934353537","error":""})"},
      // 1,2 -> the expression error "#967,表达式错误" in GBK
      {R"({"op":"eval","text":"312c32"})", R"({"value":"","error":"233936372cb1edb4efcabdb4edcef3"})"},
      // a>=b -> "a >= b"
      {R"({"op":"normalize","text":"613e3d62"})", R"({"value":"61203e3d2062"})"},
      // f(1,) -> FunctionCall f, Value 1, Operator ",", empty Value, Operator ")"
      {R"({"op":"tokens","text":"6628312c29"})", R"({"tokens":[[4,"66"],[1,"31"],[2,"2c"],[1,""],[2,"29"]]})"},
      // full-width "１＋２" (a3b1 a3ab a3b2) tokenizes as 1 + 2
      {R"({"op":"tokens","text":"a3b1a3aba3b2"})", R"({"tokens":[[1,"31"],[2,"2b"],[1,"32"]]})"},
      // ABC69+985*8D-EE2 with 12345, 5 digits -> 14579
      {R"({"op":"digits","formula":"41424336392b3938352a38442d454532","draw":"3132333435","count":5})",
       R"({"value":"3134353739"})"},
      {R"({"op":"digits","formula":"41","draw":"3132333435","count":0})", R"({"value":""})"},
      // "1e+020" read and written back; "１２" reads as 12
      {R"({"op":"number","text":"31652b303230"})", R"({"text":"31652b303230"})"},
      {R"({"op":"number","text":"A3B1A3B2"})", R"({"text":"3132"})"},
      {R"({"op":"number","text":""})", R"({"text":"30"})"},
      // Bad requests answer with an error and the batch goes on.
      {R"(not json)", R"({"error":""})"},
      {R"()", R"({"error":""})"},
      {R"([1,2])", R"({"error":""})"},
      {R"({"text":"31"})", R"({"error":""})"},
      {R"({"op":"launch"})", R"({"error":""})"},
      {R"({"op":"eval"})", R"({"error":""})"},
      {R"({"op":"eval","text":"3"})", R"({"error":""})"},
      {R"({"op":"eval","text":"31323"})", R"({"error":""})"},
      {R"({"op":"digits","formula":"41","draw":"313","count":5})", R"({"error":""})"},
      {R"({"op":"digits","formula":"414","draw":"31","count":5})", R"({"error":""})"},
      {R"({"op":"eval","text":"zz"})", R"({"error":""})"},
      {R"({"op":"eval","text":49})", R"({"error":""})"},
      {R"({"op":"digits","formula":"41","draw":"31","count":"5"})", R"({"error":""})"},
      {R"({"op":"digits","formula":"41","draw":"31","count":1e12})", R"({"error":""})"},
      {R"({"op":"digits","formula":"41","draw":"31"})", R"({"error":""})"},
      // Still answering after the errors.
      {R"({"op":"eval","text":"322a2d33"})", R"({"value":"2d36","error":""})"},
  };
  std::string input;
  // Each request ends with "\r\n", so the batch must accept CRLF line endings.
  for (const BatchCase& c : cases) input += std::string(c.request) + "\r\n";
  const std::vector<std::string> lines = Lines(RunPlanCliBatch(input).out);
  // Answers are paired with requests by index, so a wrong count stops the test before that
  // pairing.
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json want = nlohmann::json::parse(cases[i].answer);
    // With exceptions off, a line that is not JSON parses to a discarded value instead of
    // throwing, and is_object then fails with the request shown.
    const nlohmann::json got = nlohmann::json::parse(lines[i], nullptr, /*allow_exceptions=*/false);
    ASSERT_TRUE(got.is_object()) << cases[i].request << " -> " << lines[i];
    // Error texts are not fixed, so an error-only answer needs just a single non-empty "error"
    // string. Eval answers also carry "error" but have two keys, so they take the exact
    // comparison.
    if (want.contains("error") && want.size() == 1) {
      EXPECT_EQ(got.size(), 1u) << cases[i].request << " -> " << lines[i];
      ASSERT_TRUE(got.contains("error")) << cases[i].request << " -> " << lines[i];
      EXPECT_TRUE(got["error"].is_string() && !got["error"].get<std::string>().empty()) << lines[i];
    } else {
      // nlohmann::json compares objects by content, so key order in the answer does not matter.
      EXPECT_EQ(got, want) << cases[i].request;
    }
  }
}

// No input lines means no answers at all.
TEST(PlanCliTest, EmptyInputGivesNoAnswers) { EXPECT_EQ(RunPlanCliBatch("").out, ""); }

// Direct commands take UTF-8 arguments and print UTF-8 with a final newline. A failing eval prints
// an empty value line, then "error: " with the message. digits keeps leading zeros ("089"), reads
// a full-width count, and cuts 2.9 to 2.
TEST(PlanCliTest, CommandsTakeAndPrintUtf8) {
  struct Case {
    const char* args;
    const char* output;
  };
  const Case cases[] = {
      {"eval '12369+985*84-552'", "94557\n"},
      {"eval '1,2'", "\nerror: #967,表达式错误\n"},
      {"eval '“中”$\"文\"'", "中文\n"},
      {"eval '１＋２'", "3\n"},
      {"normalize 'f(1,2)'", "f (1, 2)\n"},
      {"digits 'ABC69+985*8D-EE2' 12345 5", "14579\n"},
      {"digits 'A-' 90876 3", "089\n"},
      {"digits 'A' 12345 ５", "12345\n"},
      {"digits 'A' 12345 2.9", "12\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunPlanCli(c.args).out, c.output) << c.args;
  }
}

// Unknown commands, missing or extra arguments, and an oversized digit count must all exit with
// code 2.
TEST(PlanCliTest, UsageErrorsExitWithTwo) {
  for (const char* args : {"", "frobnicate", "eval", "eval 1 2", "digits A 1", "digits A 12345 99999999"}) {
    EXPECT_EQ(RunPlanCli(args).exit_code, 2) << args;  // -1 when it did not exit by itself
  }
}

// Every command explains itself: usage, options and an example on standard
// output, exit code 0, whatever else is on the line.
TEST(PlanCliTest, EveryCommandHasHelp) {
  // Each command is checked with three help forms, including --help after a positional argument.
  for (const char* command : {"eval", "normalize", "digits", "batch", "fetch", "report", "search", "export-csv"}) {
    for (const std::string& tail : {std::string(" --help"), std::string(" -h"), std::string(" some.file --help")}) {
      const std::string args = command + tail;
      const lt::test::PlanCliErrorResult r = lt::test::RunPlanCliWithErrors(args);
      EXPECT_EQ(r.result.exit_code, 0) << args;
      // Help must begin with "Usage: plan-cli " and the command, include "Options:" and "--help",
      // show an example indented two spaces, and write nothing to standard error.
      EXPECT_TRUE(r.result.out.starts_with(std::string("Usage: plan-cli ") + command)) << args << " -> " << r.result.out;
      EXPECT_NE(r.result.out.find("Options:"), std::string::npos) << args;
      EXPECT_NE(r.result.out.find("--help"), std::string::npos) << args;
      EXPECT_NE(r.result.out.find(std::string("  plan-cli ") + command), std::string::npos) << args;  // an example
      EXPECT_EQ(r.err, "") << args;
    }
  }
  // The program's own help lists each command at the start of a line, indented two spaces and
  // followed by a blank.
  const lt::test::PlanCliErrorResult program = lt::test::RunPlanCliWithErrors("--help");
  EXPECT_EQ(program.result.exit_code, 0);
  for (const char* command : {"eval", "report", "search", "export-csv", "fetch", "batch"}) {
    EXPECT_NE(program.result.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
  }
  // "help search" must print the same text as "search --help".
  EXPECT_EQ(RunPlanCli("help search").out, RunPlanCli("search --help").out);
  // The version line must match exactly, including the newline.
  const lt::test::PlanCliResult version = RunPlanCli("--version");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "plan-cli 1.1.0\n");
}

// An option the command does not know is refused by name, before anything
// is read or fetched.
TEST(PlanCliTest, UnknownOptionsAreNamed) {
  struct Case {
    const char* args;
    const char* named;
  };
  const Case cases[] = {
      {"--frobnicate", "unknown option --frobnicate"},
      {"frobnicate", "unknown command frobnicate"},
      {"eval --frob 1+1", "unknown option --frob"},
      {"search reply.json --colour red", "unknown option --colour"},
      {"search reply.json --colour=red", "unknown option --colour"},
      {"report reply.json bz.ini --bogus", "unknown option --bogus"},
      {"report reply.json bz.ini -x", "unknown option -x"},
      {"export-csv --out x.csv reply.json", "unknown option --out"},
      {"fetch --proxy x BABTCFFC", "unknown option --proxy"},
      {"search reply.json --seconds", "option --seconds needs a value"},
      {"report reply.json bz.ini --stats=yes", "option --stats takes no value"},
      {"report reply.json", "missing REPLY_FILE SETTINGS_FILE"},
      {"export-csv a b c", "unexpected argument 'c'"},
  };
  for (const Case& c : cases) {
    // Each refusal exits with 2, prints nothing to standard output, and names the problem on
    // standard error. "--colour=red" is still reported as "--colour".
    const lt::test::PlanCliErrorResult r = lt::test::RunPlanCliWithErrors(c.args);
    EXPECT_EQ(r.result.exit_code, 2) << c.args;
    EXPECT_EQ(r.result.out, "") << c.args;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << " -> " << r.err;
  }
}

// A formula that starts with a minus is the formula, not an option.
TEST(PlanCliTest, FormulaStartingWithMinusIsNoOption) {
  // "-5+3" is evaluated as a formula, giving -2, not rejected as an option.
  EXPECT_EQ(RunPlanCli("eval -5+3").out, "-2\n");
  EXPECT_EQ(RunPlanCli("digits -A 12345 2").exit_code, 0);
}

// The manual page lists every command and every option the commands' own
// help texts name, so the two cannot drift apart.
TEST(PlanCliTest, ManualPageNamesEveryCommandAndOption) {
  // LT_SOURCE_DIR gives the source tree, and the whole page is read into one string.
  std::ifstream in(std::string(LT_SOURCE_DIR) + "/packaging/man/plan-cli.1");
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(page.empty());
  // Each hyphen is written as "\-" in the page, so every name is escaped before searching.
  const auto roff = [](const std::string& text) {  // "-" is written "\-" in the page
    std::string out;
    for (const char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };
  for (const char* command : {"eval", "normalize", "digits", "batch", "fetch", "report", "search", "export-csv"}) {
    EXPECT_NE(page.find(roff(command)), std::string::npos) << command;
    const std::string help = RunPlanCli(std::string(command) + " --help").out;
    std::istringstream lines(help);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("  --")) continue;
      // The option runs from column 2 up to the next blank. With no blank, find returns npos,
      // npos-2 is huge, and substr takes the rest of the line.
      const std::string option = line.substr(2, line.find(' ', 2) - 2);
      // --help is left out of the count, since every command's help mentions it.
      if (option == "--help") continue;
      ++options;
      EXPECT_NE(page.find(roff(option)), std::string::npos) << command << " " << option;
    }
    // search must list exactly 8 options besides --help, so adding or removing one means changing
    // this count and the manual page.
    if (std::string_view(command) == "search") {
      EXPECT_EQ(options, 8);
    }
  }
}

}  // namespace
