// plan-cli's command line: one table describes each command (its operands,
// its options, a summary and an example); one parser reads every command's
// arguments against it, answers --help, refuses an unknown option by name,
// and hands the command its arguments in one form: the operands first, then
// each option as "--name value" (or "--name" for a flag), as given.
#pragma once

#include <string>
#include <vector>

namespace lt::cli {

struct OptionSpec {
  const char* name;        // "--start"
  const char* value_name;  // "ISSUE|N"; nullptr for a flag
  const char* help;        // UTF-8, may span lines
};

struct CommandSpec {
  const char* name;      // "report"
  const char* operands;  // "REPLY_FILE SETTINGS_FILE"; "" for none
  int min_operands;
  int max_operands;
  const char* summary;   // one line
  const char* details;   // further lines after the options; may be ""
  std::vector<OptionSpec> options;
  std::vector<const char*> examples;
  // Operands may begin with "-" (a formula such as -5+3): a word with one
  // dash that is no option of the command is then an operand.
  bool dash_operands = false;
};

// Every command of plan-cli, in the order the overview lists them.
const std::vector<CommandSpec>& Commands();
const CommandSpec* FindCommand(const std::string& name);

enum class Parsed { kRun, kHelp, kError };

// Reads argv[1..argc) of `command` (argv[0] is the command's name). "--help"
// or "-h" anywhere before "--" asks for help; "--name=value" and "--name
// value" both give a value; "--" ends the options; "-" is an operand
// (standard input where a command reads a file). On kRun, *arguments holds
// the command's name, its operands, then its options; on kError, *error says
// what was wrong (naming the option or operand).
Parsed ParseArguments(const CommandSpec& command, int argc, char** argv, std::vector<std::string>* arguments,
                      std::string* error);

// The help of one command (usage, options, example) and of the program.
std::string CommandHelp(const CommandSpec& command);
std::string ProgramHelp();
const char* ProgramVersion();

}  // namespace lt::cli
