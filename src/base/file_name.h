// File names as the engine carries them in a std::string: the file system's
// own bytes on POSIX systems, UTF-8 on Windows (whose file names are UTF-16;
// plan-cli's arguments arrive there as UTF-8, see tools/plan-cli/entry.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lt {

std::filesystem::path FilePath(std::string_view name);
// The reverse, for messages.
std::string FileNameBytes(const std::filesystem::path& path);

}  // namespace lt
