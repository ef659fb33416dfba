// What plan-cli's archive and track commands share: their option lists,
// the lottery key, opening the archive and printing.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/draw_archive.h"

namespace lt::archive_cli {

// Prints the usage on standard error; returns 2.
int Usage(const char8_t* usage);
// Prints "plan-cli: MESSAGE" on standard error; returns 1.
int Fail(const std::string& message);

// The options of a command: --name value pairs and the plain arguments.
struct Options {
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> plain;

  std::optional<std::string> Get(std::string_view name) const;
};

// From argv[from] on. False when an option lacks its value or is not one of
// `known`.
bool ParseOptions(int from, int argc, char** argv, std::initializer_list<std::string_view> known, Options* options);

// The archive key of a lottery: a catalogue code as given, or the code of a
// catalogue name; empty when it is neither.
std::string LotteryKey(std::string_view lottery);

// Opens the archive; a missing file is created only when `create`. On a
// refusal prints why and sets *exit_code.
bool OpenArchive(const std::filesystem::path& path, bool create, DrawArchive& archive, int* exit_code);

// Fields separated by tabs, with a line end.
std::string Tabs(std::initializer_list<std::string> fields);
void Print(const std::string& text);

// Runs a command, ending it with the message of any failure of the database
// (a full disk, a file locked too long) and exit code 1.
int Guarded(int (*command)(int, char**), int argc, char** argv);

}  // namespace lt::archive_cli
