#pragma once

#include <memory>
#include <string>

#include "runtime/terminal/terminal.h"

namespace rt {

// The terminal of this process through the driver of the platform the program is built for: the
// build links one, the tty driver or the Windows console's. `program_title` names the program in
// its messages. Throws RuntimeError, saying why, when the process has no terminal to take.
std::unique_ptr<Terminal> OpenProcessTerminal(std::string program_title, DriverOptions options);

}  // namespace rt
