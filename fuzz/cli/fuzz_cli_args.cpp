// Feeds arbitrary argument lists to plan-cli's parser for one of its
// commands and checks what a parsed command line promises the command: its
// name first, an operand count within the command's bounds, then only the
// command's own options, each followed by a value exactly when it takes one,
// and that this form parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_args.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const lt::cli::OptionSpec* FindOption(const lt::cli::CommandSpec& command, const std::string& name) {
  for (const lt::cli::OptionSpec& option : command.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Whether arguments[from..] is a list of the command's options, each with its
// value when it takes one.
bool OptionsFrom(const lt::cli::CommandSpec& command, const std::vector<std::string>& arguments, std::size_t from) {
  for (std::size_t i = from; i < arguments.size(); ++i) {
    const lt::cli::OptionSpec* option = FindOption(command, arguments[i]);
    if (option == nullptr) return false;
    if (option->value_name != nullptr && ++i == arguments.size()) return false;
  }
  return true;
}

lt::cli::Parsed Parse(const lt::cli::CommandSpec& command, std::vector<std::string> words,
                      std::vector<std::string>* arguments, std::string* error) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return lt::cli::ParseArguments(command, static_cast<int>(words.size()), argv.data(), arguments, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMaxWords = 32;
  if (size == 0) return 0;
  const std::vector<lt::cli::CommandSpec>& commands = lt::cli::Commands();
  const lt::cli::CommandSpec& command = commands[data[0] % commands.size()];
  Check(lt::cli::FindCommand(command.name) == &command);

  // The words after the command's name are separated by NUL bytes.
  std::vector<std::string> words{command.name};
  std::string word;
  for (std::size_t i = 1; i < size && words.size() < kMaxWords; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (words.size() < kMaxWords && size > 1) words.push_back(word);

  std::vector<std::string> arguments;
  std::string error;
  const lt::cli::Parsed parsed = Parse(command, words, &arguments, &error);
  if (parsed == lt::cli::Parsed::kError) {
    Check(!error.empty() && arguments.empty());
    return 0;
  }
  if (parsed == lt::cli::Parsed::kHelp) {
    bool asked = false;
    for (const std::string& w : words) asked = asked || w == "--help" || w == "-h";
    Check(asked);
    Check(lt::cli::CommandHelp(command).starts_with(std::string("Usage: plan-cli ") + command.name));
    return 0;
  }

  Check(!arguments.empty() && arguments[0] == command.name);
  // Some split into operands and options fits the command; its options come
  // back before "--" and its operands after it, and parse to the same form.
  bool fits = false;
  for (int operands = command.min_operands; operands <= command.max_operands && !fits; ++operands) {
    const std::size_t end = 1 + static_cast<std::size_t>(operands);
    if (end > arguments.size() || !OptionsFrom(command, arguments, end)) continue;
    std::vector<std::string> again_words{command.name};
    again_words.insert(again_words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(end), arguments.end());
    again_words.emplace_back("--");
    again_words.insert(again_words.end(), arguments.begin() + 1, arguments.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<std::string> again;
    std::string again_error;
    fits = Parse(command, again_words, &again, &again_error) == lt::cli::Parsed::kRun && again == arguments;
  }
  Check(fits);
  return 0;
}
