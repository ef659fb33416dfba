// plan-cli: the plan engine from the command line.
//   plan-cli eval FORMULA | normalize FORMULA | digits FORMULA DRAW COUNT
//   plan-cli batch   (JSON Lines on standard input, one answer line each)
//   plan-cli fetch [--draw-service URL] [--timeout SECONDS] LOTTERY   (a reply of the draw service)
#include <cstdio>
#include <exception>
#include <iostream>

#include "ops.h"

int main(int argc, char** argv) {
  lt::OpTable ops;
  lt::CommandTable commands;
  lt::RegisterExprOps(ops, commands);
  lt::RegisterReportOps(ops, commands);
  lt::RegisterSearchOps(ops, commands);
  lt::RegisterFetchOps(ops, commands);
  lt::RegisterImportOps(ops, commands);
  lt::RegisterArchiveOps(ops, commands);
  lt::RegisterTrackOps(ops, commands);
  // Further subsystems register their ops and commands here.

  commands["batch"] = [&ops](int, char**) {
    std::ios::sync_with_stdio(false);
    return lt::RunBatch(ops, std::cin, std::cout);
  };

  const auto command = argc >= 2 ? commands.find(argv[1]) : commands.end();
  if (command == commands.end()) {
    std::fprintf(stderr, "usage: plan-cli COMMAND ARGS...\ncommands:");
    for (const auto& [name, run] : commands) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\nbatch ops:");
    for (const auto& [name, run] : ops) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  try {
    return command->second(argc - 1, argv + 1);
  } catch (const std::exception& e) {
    // A failure no command foresaw still ends with a message, not an abort.
    std::fprintf(stderr, "plan-cli: %s\n", e.what());
    return 2;
  }
}
