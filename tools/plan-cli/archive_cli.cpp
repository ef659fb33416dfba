/*
 * Helpers shared by plan-cli's archive and track commands. They report usage with exit code 2 and
 * failures with exit code 1, read "--name value" options, and resolve a lottery to its catalogue
 * code. They also open a DrawArchive with its checks and print tab-separated lines. Guarded wraps
 * a whole command, so an sql::SqliteError thrown anywhere inside it ends the command with a
 * message and code 1.
 */
#include "archive_cli.h"

#include <cstdio>
#include <system_error>

#include "base/file_name.h"
#include "base/gbk.h"
#include "feed/lottery_catalogue.h"

namespace lt::archive_cli {

namespace fs = std::filesystem;

int Usage(const char8_t* usage) {
  std::fputs(reinterpret_cast<const char*>(usage), stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "plan-cli: %s\n", message.c_str());
  return 1;
}

std::optional<std::string> Options::Get(std::string_view name) const {
  for (const auto& [key, value] : named) {
    if (key == name) return value;
  }
  return std::nullopt;
}

bool ParseOptions(int from, int argc, char** argv, std::initializer_list<std::string_view> known, Options* options) {
  for (int i = from; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with("--")) {
      options->plain.emplace_back(argument);
      continue;
    }
    bool is_known = false;
    for (const std::string_view name : known) is_known = is_known || name == argument;
    // An unknown "--" word, or a known one with nothing after it, fails the whole parse. The next
    // word is taken as the value even when it starts with "--". Repeated options are all kept, and
    // Get returns the first.
    if (!is_known || i + 1 >= argc) return false;
    options->named.emplace_back(std::string(argument), argv[++i]);
  }
  return true;
}

std::string LotteryKey(std::string_view lottery) {
  for (const LotteryKind& kind : LotteryCatalogue()) {
    if (kind.code == lottery) return kind.code;
  }
  // If the text is not a catalogue code, it is treated as a name: it is converted from UTF-8 to
  // GBK before the name lookup, which gives an empty key when nothing matches.
  return LookupLotteryCode(GbkFromUtf8(lottery));
}

bool OpenArchive(const fs::path& path, bool create, DrawArchive& archive, int* exit_code) {
  std::error_code ec;
  // Without create, a missing file is refused before Open runs. The exists error code is ignored,
  // so a path that cannot be checked counts as missing.
  if (!create && !fs::exists(path, ec)) {
    *exit_code = Fail("cannot read " + FileNameBytes(path) + ": no such file");
    return false;
  }
  const ArchiveOpenResult opened = archive.Open(path);
  if (!opened.ok()) {
    *exit_code = Fail(opened.message);
    return false;
  }
  // A damaged file that was replaced still counts as opened; its message is only printed as a
  // warning.
  if (opened.status == ArchiveOpenStatus::kReplacedDamaged) std::fprintf(stderr, "plan-cli: %s\n", opened.message.c_str());
  return true;
}

std::string Tabs(std::initializer_list<std::string> fields) {
  std::string line;
  // Every field after the first is preceded by a tab, so {"a","b"} gives "a\tb\n" and an empty
  // list gives just "\n".
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
  return line + "\n";
}

void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

int Guarded(int (*command)(int, char**), int argc, char** argv) {
  try {
    return command(argc, argv);
  } catch (const sql::SqliteError& e) {
    return Fail(std::string("archive: ") + e.what());
  }
}

}  // namespace lt::archive_cli
