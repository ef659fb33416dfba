// Whole-file reads and writes for the files the user picks (imported draws,
// exported histories and reports).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/regular_file.h"

namespace lt {

enum class FileReadStatus { kRead, kCannotRead, kTooLarge };

// Reads the whole file into *bytes; kTooLarge (and nothing read) when it is
// larger than `max_bytes`. Only a regular file is read: a named pipe, device,
// socket or folder is kCannotRead at once, before any read that could wait
// (see RegularFile). *problem, when given, says why a file was not read.
FileReadStatus ReadFileBytes(const std::filesystem::path& path, std::uintmax_t max_bytes,
                             std::string* bytes, FileProblem* problem = nullptr);

// Writes `bytes` as the whole content of the file: first into a temporary file
// beside it, which then replaces the file, so a failed write leaves an
// existing file as it was. False when the file could not be written.
bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lt
