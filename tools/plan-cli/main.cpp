// plan-cli: the plan engine from the command line. `plan-cli --help` lists
// the commands; every command answers --help (cli_commands.cpp). The
// system's entry (entry.cpp) hands the arguments over as UTF-8.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli_args.h"
#include "entry.h"
#include "ops.h"

namespace {

int Refuse(const std::string& message, const std::string& help_command) {
  std::fprintf(stderr, "plan-cli: %s\nTry '%s --help' for more information.\n", message.c_str(),
               help_command.c_str());
  return 2;
}

}  // namespace

int lt::cli::RunPlanCli(int argc, char** argv) {
  lt::OpTable ops;
  lt::CommandTable commands;
  lt::RegisterExprOps(ops, commands);
  lt::RegisterReportOps(ops, commands);
  lt::RegisterSearchOps(ops, commands);
  lt::RegisterFetchOps(ops, commands);
  lt::RegisterImportOps(ops, commands);
  lt::RegisterArchiveOps(ops, commands);
  lt::RegisterTrackOps(ops, commands);
  // Further subsystems register their ops and commands here, and describe
  // their commands in cli_commands.cpp.

  commands["batch"] = [&ops](int, char**) {
    std::ios::sync_with_stdio(false);
    return lt::RunBatch(ops, std::cin, std::cout);
  };

  if (argc < 2) return Refuse("no command given", "plan-cli");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    const lt::cli::CommandSpec* command_entry = argc >= 3 ? lt::cli::FindCommand(argv[2]) : nullptr;
    if (first == "help" && argc >= 3 && command_entry == nullptr) return Refuse(std::string("unknown command ") + argv[2], "plan-cli");
    std::fputs((command_entry != nullptr ? lt::cli::CommandHelp(*command_entry) : lt::cli::ProgramHelp()).c_str(), stdout);
    return 0;
  }
  if (first == "--version") {
    std::printf("plan-cli %s\n", lt::cli::ProgramVersion());
    return 0;
  }
  const lt::cli::CommandSpec* command_entry = lt::cli::FindCommand(first);
  const auto command = commands.find(first);
  if (command_entry == nullptr || command == commands.end()) {
    return Refuse((first.starts_with("-") ? "unknown option " : "unknown command ") + first, "plan-cli");
  }

  std::vector<std::string> arguments;
  std::string error;
  switch (lt::cli::ParseArguments(*command_entry, argc - 1, argv + 1, &arguments, &error)) {
    case lt::cli::Parsed::kHelp:
      std::fputs(lt::cli::CommandHelp(*command_entry).c_str(), stdout);
      return 0;
    case lt::cli::Parsed::kError:
      return Refuse(first + ": " + error, "plan-cli " + first);
    case lt::cli::Parsed::kRun:
      break;
  }
  // The command reads its operands first, then its options, one form each.
  std::vector<char*> command_argv;
  for (std::string& argument : arguments) command_argv.push_back(argument.data());
  command_argv.push_back(nullptr);
  try {
    return command->second(static_cast<int>(arguments.size()), command_argv.data());
  } catch (const std::exception& e) {
    // A failure no command foresaw still ends with a message, not an abort.
    std::fprintf(stderr, "plan-cli: %s\n", e.what());
    return 2;
  }
}
