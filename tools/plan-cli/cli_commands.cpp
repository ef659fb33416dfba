// The table of plan-cli's commands: what each takes and what its --help says.
#include "cli_args.h"

namespace lt::cli {

namespace {

// This is the --start help shared by report and search. CommandHelp keeps its line ends, and
// AppendIndented indents each following line to the help column. By the text, index 3 names
// history row 1 and index 10 names row 8.
constexpr const char kStartHelp[] =
    "where the verification starts, as the window's 找验证开始 list:\n"
    "an issue of the history (its item in the list), or the list's\n"
    "index: 0 最近20期, 1 最近40期, 2 最近60期, k >= 3 the issue of\n"
    "history row k - 2 (an issue is looked for first)";

// This type help is shared by report and track; search writes its own, which also marks 定位 as the
// default.
constexpr const char kTypeHelp[] = "the plan type: 定位, 二码, 三码, 四码 or 五码";

}  // namespace

// Returns one table that is built on the first call and kept for the program's life, so
// FindCommand can hand out pointers into it. Each entry gives, in order, the name, the operand
// words for usage, the fewest and most operands ParseArguments accepts, the summary, the details,
// the options, the examples and dash_operands. For example, export-csv takes 1 to 2 operands, so
// "plan-cli export-csv a b c" is refused with "unexpected argument 'c'".
const std::vector<CommandSpec>& Commands() {
  // A function-local static is initialised once, and thread-safely under C++11 rules. Only eval,
  // normalize and digits set dash_operands, because their formula may start with "-"; elsewhere a
  // word such as "-5" is an unknown option. batch has no operands and no options, so its usage is
  // just "plan-cli batch".
  static const std::vector<CommandSpec> commands = {
      {"eval", "FORMULA", 1, 1, "evaluate a formula and print its value", "Prints the error after the value when there is one.",
       {}, {"plan-cli eval '12369+985*84-552'            # 94557"}, true},
      {"normalize", "FORMULA", 1, 1, "print a formula in its normal spacing", "", {},
       {"plan-cli normalize 'f(1,2)'                 # f (1, 2)"}, true},
      {"digits", "FORMULA DRAW COUNT", 3, 3, "the plan digits of a formula over a draw",
       "DRAW is a five-digit code, COUNT the number of plan digits.", {},
       {"plan-cli digits 'ABC69+985*8D-EE2' 12345 5  # 14579"}, true},
      {"batch", "", 0, 0, "answer JSON Lines requests from standard input",
       "One JSON object a line with \"op\" naming the request (eval, normalize,\n"
       "tokens, digits, number, report, stats, score); byte strings travel as hex\n"
       "of their GBK bytes. One answer line each, {\"error\": ...} for a bad one.",
       {}, {"plan-cli batch < requests.jsonl"}},
      {"fetch", "LOTTERY", 1, 1, "save a reply of the draw data service",
       "LOTTERY is a catalogue code (BABTCFFC) or name (币安比特币分分彩). The reply\n"
       "goes to standard output, for the commands that read a saved reply.",
       {{"--draw-service", "URL",
         "base address of the draw data service, http:// or\nhttps:// (default: the build's, as the program uses)"},
        {"--timeout", "SECONDS", "give up after this many seconds (default 120)"}},
       {"plan-cli fetch --draw-service http://127.0.0.1:18080 BABTCFFC > reply.json"}},
      {"report", "REPLY_FILE SETTINGS_FILE", 2, 2, "backtest a formula and print the publishable report",
       "REPLY_FILE is a saved reply of the draw data service or a text/CSV file of\n"
       "draws; SETTINGS_FILE a bz.ini whose settings are used (a missing file means\n"
       "the initial settings; the file is never changed). Exit code 1 when the plan\n"
       "run refuses the settings.",
       {{"--start", "ISSUE|N", kStartHelp},
        {"--type", "TYPE", kTypeHelp},
        {"--position", "POSITION", "the plan position (default: the saved one)"},
        {"--formula", "FORMULA", "the formula (default: the saved one)"},
        {"--periods", "P", "periods a plan stays valid (default: the saved)"},
        {"--count", "C", "number of plan digits (default: the saved)"},
        {"--stats", nullptr, "print the 统计 page's figures after the report"}},
       {"plan-cli report reply.json bz.ini --start 2 --formula 'ABC69+985*8D-EE2'"}},
      {"search", "REPLY_FILE", 1, 1, "search random formulas that reach a target accuracy",
       "Prints every accepted formula as it is found, tab-separated: formula,\n"
       "accuracy and position, the search list's figures (已完成, 随机基准, 检验窗口,\n"
       "校正概率), then its statistics as the 统计 page shows them.",
       {{"--start", "ISSUE|N", kStartHelp},
        {"--periods", "P", "periods a plan stays valid (default 3)"},
        {"--count", "C", "number of plan digits (default 5)"},
        {"--target", "T", "target accuracy in percent (default 90)"},
        {"--type", "TYPE", "the plan type: 定位 (default), 二码, 三码, 四码 or 五码"},
        {"--position", "POSITION", "the plan position (default: the type's first)"},
        {"--holdout", nullptr,
         "accept a formula only when its holdout window reaches\nthe target as well (检验窗口也须达到准确率)"},
        {"--seconds", "S",
         "stop after this many seconds (default, or more than\n1e8: run until 15 formulas are found)"}},
       {"plan-cli search reply.json --target 90 --seconds 10",
        "plan-cli search reply.json --start 20180407-1249 --holdout --seconds 30"}},
      {"export-csv", "FILE [OUT_FILE]", 1, 2, "write a draw history as CSV",
       "FILE is a saved reply of the draw data service or a text/CSV file of draws\n"
       "the window can import. The CSV is UTF-8 with a byte-order mark and the header\n"
       "开奖期号,开奖号,时间, newest draw first; to OUT_FILE when given, else to\n"
       "standard output. Exit code 1 when FILE cannot be read or is refused.",
       {}, {"plan-cli export-csv reply.json draws.csv"}},
      {"archive", "FILE COMMAND [ARGUMENT]", 2, 3, "list, fill and export a local draw archive",
       "COMMAND is one of:\n"
       "  lotteries              the lotteries archived: draws, oldest and newest issue,\n"
       "                         conflicts (tab-separated)\n"
       "  draws                  the newest draws of --lottery (all without --limit),\n"
       "                         newest first: issue, code, full time, source\n"
       "  conflicts              draws of --lottery that came again with another code\n"
       "  gaps                   issues of --lottery missing between the archived ones\n"
       "  import DRAW_FILE       stores the draws of a saved reply or a text/CSV file\n"
       "                         under --lottery (creates FILE)\n"
       "  export [OUT_FILE]      the draws of --lottery as CSV, as the window exports\n"
       "  history-size [N]       how many of the newest draws the history holds\n"
       "                         (default 10000); sets it to N when given\n"
       "Exit code 1 when FILE is not a draw archive (it is left unchanged) or a file\n"
       "cannot be read or written.",
       {{"--lottery", "L", "a catalogue code (BABTCFFC) or name (币安比特币分分彩)"},
        {"--limit", "N", "the newest N draws only (draws)"}},
       {"plan-cli archive draws.db import --lottery BABTCFFC reply.json",
        "plan-cli archive draws.db draws --lottery BABTCFFC --limit 20"}},
      {"track", "FILE [add]", 1, 2, "the forward record of every tracked formula",
       "Without add: every tracked formula's forward record, brought up to the newest\n"
       "archived draw, as JSON Lines (the keys of the batch op stats, holdout keys\n"
       "null, and lottery, formula, plan_type, position, periods, count,\n"
       "since_issue). With add: tracks --formula for --lottery from the newest\n"
       "archived draw (defaults: 定位, its first position, 3 periods, 5 digits).",
       {{"--lottery", "L", "a catalogue code or name"},
        {"--formula", "F", "the formula to track (add)"},
        {"--type", "TYPE", kTypeHelp},
        {"--position", "POSITION", "the plan position (add)"},
        {"--periods", "P", "periods a plan stays valid (add)"},
        {"--count", "C", "number of plan digits (add)"}},
       {"plan-cli track draws.db add --lottery BABTCFFC --formula 'A*7+BC2'", "plan-cli track draws.db"}},
  };
  // search, archive and track give two examples, so their help heads them "Examples:"; the others
  // give one and get "Example:". The only flags are report's --stats and search's --holdout, and
  // every option of archive and track takes a value.
  return commands;
}

}  // namespace lt::cli
