#pragma once

#include "app/command_line.h"

// What the program does in each mode of its command line; each returns the exit code.
namespace app {

int Edit(const CommandLine& line);
int Dump(const CommandLine& line);
// 0 when the tables are equal, 1 when they differ, 2 on an error.
int Diff(const CommandLine& line);
// 0 when written (or nothing to write), 1 when refused with nothing written, 2 on a usage error,
// kChangedUnreported when the file was written but the report of it could not be.
int Apply(const CommandLine& line);
inline constexpr int kChangedUnreported = 3;

}  // namespace app
