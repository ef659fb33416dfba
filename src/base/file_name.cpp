/*
 * Converts the engine's std::string file names to std::filesystem::path and back; on Windows the
 * bytes go through char8_t so the path reads them as UTF-8.
 */
#include "base/file_name.h"

namespace lt {

std::filesystem::path FilePath(std::string_view name) {
#ifdef _WIN32
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(std::string(name));
#endif
}

std::string FileNameBytes(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
#else
  return path.string();
#endif
}

}  // namespace lt
