/*
 * This is plan-cli's entry point. On Windows it takes the wide-character command line, converts
 * each argument to UTF-8, and sets the standard streams to binary so bytes pass through unchanged.
 * Elsewhere argv goes straight to RunPlanCli.
 */
#include "entry.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the closing NUL, so 1 or less means an empty argument or a failed conversion.
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size - 1));  // without the closing NUL
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8Of(argv[i]));
  std::vector<char*> pointers;
  // The pointers refer into arguments, which stays alive and unchanged until RunPlanCli returns;
  // the final nullptr keeps argv[argc] null.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return lt::cli::RunPlanCli(argc, pointers.data());
}

#else

int main(int argc, char** argv) { return lt::cli::RunPlanCli(argc, argv); }

#endif
