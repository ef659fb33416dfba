// Feeds arbitrary bytes to the settings store as the file "bz.ini": opens it,
// reads every field and, steered by the last input byte, writes one field.
// Besides the sanitizers it checks the store's promises about the file:
// a refused file is left byte for byte as it was and nothing is written
// beside it; an accepted whole one is left as it was; one with fewer whole
// records than it states is first copied byte for byte beside itself, then
// keeps its header (but the count) and its whole records and ends after the
// records it states now; a write never changes the length.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/settings_store.h"

namespace {

const std::filesystem::path& FilePath() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_settings_store_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern) / "bz.ini";
  }();
  return path;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path& path = FilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
  }

  lt::SettingsStore store;
  const bool opened_ok = store.Open(path);
  // The only file beside bz.ini is the copy of a damaged one, removed again.
  for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
    if (entry.path() == path) continue;
    Check(opened_ok && entry.path() == store.damaged_copy());
    Check(entry.path().filename().string().starts_with("bz.ini.damaged"));
    Check(ReadAll(entry.path()) == input);
    std::filesystem::remove(entry.path());
  }
  if (!opened_ok) {
    Check(!store.IsOpen());
    Check(store.ReadField(1).empty());
    Check(!store.WriteField(1, "x"));
    Check(ReadAll(path) == input);
    return 0;
  }

  const std::string opened = ReadAll(path);
  const std::int64_t expected_size =
      store.data_start() + static_cast<std::int64_t>(store.record_count()) * store.record_length();
  Check(static_cast<std::int64_t>(input.size()) >= store.data_start());
  if (store.damaged_copy().empty()) {
    Check(opened == input);
    Check(static_cast<std::int64_t>(opened.size()) >= expected_size);
  } else {
    // Repaired: the header (but its record count) and the whole records
    // kept, the file ending after the records it now states.
    Check(static_cast<std::int64_t>(opened.size()) == expected_size);
    const std::int64_t whole = (static_cast<std::int64_t>(input.size()) - store.data_start()) / store.record_length();
    const std::int64_t kept = store.data_start() + std::min<std::int64_t>(whole, store.record_count()) * store.record_length();
    for (std::int64_t i = 0; i < kept; ++i) {
      if (i >= 16 && i < 20) continue;
      Check(opened[static_cast<std::size_t>(i)] == input[static_cast<std::size_t>(i)]);
    }
  }

  for (int field = 0; field <= 7; ++field) {
    const std::string text = store.ReadField(field);
    Check(text.size() <= opened.size());
    Check(text.find('\0') == std::string::npos);
    if (field < 1 || field > 6 || store.record_count() == 0) Check(text.empty());
  }

  if (size > 0) {
    const int field = data[size - 1] % 8;  // 0 and 7 are not fields
    const std::string text = input.substr(size / 2, 600);
    const bool written = store.WriteField(field, text);
    if (field < 1 || field > 6 || store.record_count() == 0) Check(!written);
    const std::string after = ReadAll(path);
    Check(after.size() == opened.size());
    if (written) {
      const std::string back = store.ReadField(field);
      const std::string expected = text.substr(0, text.find('\0'));
      Check(expected.compare(0, back.size(), back) == 0);  // the text, cut at the width
    }
  }
  return 0;
}
