/*
 * Parses and documents plan-cli's commands from the table that Commands returns. FindCommand picks
 * an entry by name. ParseArguments then walks argv once, sorts the words into operands and
 * recognised options, checks the operand count against the entry's limits, and rebuilds the
 * arguments as name, operands, options. CommandHelp and ProgramHelp format the same table as help
 * text, with --help added to every command's options.
 */
#include "cli_args.h"

#include <string_view>

namespace lt::cli {
namespace {

// This entry is in no command's table and is only listed by CommandHelp; ParseArguments answers
// --help by itself.
const OptionSpec kHelpOption{"--help", nullptr, "show this help and exit"};

const OptionSpec* FindOption(const CommandSpec& command, std::string_view name) {
  for (const OptionSpec& option : command.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Appends `text` with every line after the first indented to `column`.
void AppendIndented(std::string* out, std::string_view text, std::size_t column) {
  for (const char c : text) {
    out->push_back(c);
    if (c == '\n') out->append(column, ' ');
  }
}

std::string Usage(const CommandSpec& command) {
  std::string usage = std::string("plan-cli ") + command.name;
  if (command.operands[0] != '\0') usage += std::string(" ") + command.operands;
  if (!command.options.empty()) usage += " [options]";
  return usage;
}

}  // namespace

const char* ProgramVersion() { return "1.1.0"; }

const CommandSpec* FindCommand(const std::string& name) {
  for (const CommandSpec& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

Parsed ParseArguments(const CommandSpec& command, int argc, char** argv, std::vector<std::string>* arguments,
                      std::string* error) {
  std::vector<std::string> operands;
  std::vector<std::string> options;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" and any word not starting with "-" are operands, and after "--" every word is
    // one.
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      operands.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // Help is answered where it appears: an error in an earlier word has already returned, and
    // later words are not checked.
    if (argument == "--help" || argument == "-h") return Parsed::kHelp;
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    // Only "--" words are looked up, so a single-dash word never matches an option. With
    // dash_operands, "-5+3" becomes an operand; otherwise it gives "unknown option -5+3".
    const OptionSpec* option = argument.starts_with("--") ? FindOption(command, name) : nullptr;
    if (option == nullptr) {
      if (!argument.starts_with("--") && command.dash_operands) {
        operands.emplace_back(argument);
        continue;
      }
      *error = "unknown option " + std::string(name);
      return Parsed::kError;
    }
    // The spec's own name is stored, so "--start=2" is handed on as "--start" followed by "2".
    options.emplace_back(option->name);
    if (option->value_name == nullptr) {
      if (equals != std::string_view::npos) {
        *error = "option " + std::string(name) + " takes no value";
        return Parsed::kError;
      }
      continue;
    }
    if (equals != std::string_view::npos) {
      // "--start=" yields an empty value rather than an error.
      options.emplace_back(argument.substr(equals + 1));
    } else if (i + 1 < argc) {
      options.emplace_back(argv[++i]);
    } else {
      *error = "option " + std::string(name) + " needs a value (" + option->value_name + ")";
      return Parsed::kError;
    }
  }
  const int count = static_cast<int>(operands.size());
  if (count < command.min_operands) {
    *error = std::string("missing ") + (command.operands[0] != '\0' ? command.operands : "operand");
    return Parsed::kError;
  }
  if (count > command.max_operands) {
    *error = "unexpected argument '" + operands[static_cast<std::size_t>(command.max_operands)] + "'";
    return Parsed::kError;
  }
  arguments->assign(1, command.name);
  arguments->insert(arguments->end(), operands.begin(), operands.end());
  arguments->insert(arguments->end(), options.begin(), options.end());
  return Parsed::kRun;
}

std::string CommandHelp(const CommandSpec& command) {
  std::string text = "Usage: " + Usage(command) + "\n" + command.summary + "\n";
  if (command.details[0] != '\0') text += std::string("\n") + command.details + "\n";
  text += "\nOptions:\n";
  constexpr std::size_t kColumn = 26;
  std::vector<const OptionSpec*> options;
  for (const OptionSpec& option : command.options) options.push_back(&option);
  options.push_back(&kHelpOption);
  for (const OptionSpec* option : options) {
    std::string head = std::string("  ") + option->name;
    if (option->value_name != nullptr) head += std::string(" ") + option->value_name;
    // At least two spaces must separate the head from its help. "  --position POSITION" has 21
    // characters and is padded to column 26; a head of 25 or more moves the help to the next line
    // at column 26.
    if (head.size() + 2 > kColumn) {
      head += "\n";
      head.append(kColumn, ' ');
    } else {
      head.append(kColumn - head.size(), ' ');
    }
    text += head;
    AppendIndented(&text, option->help, kColumn);
    text += "\n";
  }
  // "Example" is singular only for exactly one example.
  text += command.examples.size() == 1 ? "\nExample:\n" : "\nExamples:\n";
  for (const char* example : command.examples) text += std::string("  ") + example + "\n";
  return text;
}

std::string ProgramHelp() {
  std::string text =
      "Usage: plan-cli COMMAND [ARGUMENTS] [options]\n"
      "       plan-cli --help | --version\n"
      "The plan engine of lottery-plan from the command line. Arguments and output\n"
      "are UTF-8. 'plan-cli COMMAND --help' describes a command.\n\nCommands:\n";
  for (const CommandSpec& command : Commands()) {
    std::string head = std::string("  ") + command.name;
    // Names are padded to column 14: "  export-csv" has 12 characters and gets 2 spaces, and a
    // name reaching 14 still gets one.
    head.append(head.size() < 14 ? 14 - head.size() : 1, ' ');
    text += head + command.summary + "\n";
  }
  text += "\nOptions:\n  --help, -h    show this help and exit\n  --version     show the version and exit\n";
  return text;
}

}  // namespace lt::cli
