// plan-cli's entry from the system (entry.cpp): on POSIX systems main hands
// its arguments on as they are; on Windows wmain turns the UTF-16 command
// line into UTF-8 and puts the standard streams into binary mode, so output
// bytes are written as they are (no CR before LF) and input is read to its
// real end (a 0x1A byte does not end it).
#pragma once

namespace lt::cli {

// The program proper (main.cpp): arguments in UTF-8, file names as
// lt::FilePath takes them.
int RunPlanCli(int argc, char** argv);

}  // namespace lt::cli
