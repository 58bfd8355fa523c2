#pragma once

#include "app/command_line.h"

// What the program does in each mode of its command line; each returns the exit code.
namespace app {

int Edit(const CommandLine& line);
int Dump(const CommandLine& line);
// 0 when the tables are equal, 1 when they differ, 2 on an error.
int Diff(const CommandLine& line);
int Apply(const CommandLine& line);
int Revert(const CommandLine& line);

}  // namespace app
