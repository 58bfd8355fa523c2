/*
 * Opens the process's terminal as a WindowsTerminal, whose constructor takes the console at once
 * or throws.
 */
#include "runtime/terminal/driver/process_terminal.h"

#include <utility>

#include "runtime/terminal/windows/windows_terminal.h"

namespace rt {

std::unique_ptr<Terminal> OpenProcessTerminal(std::string program_title, DriverOptions options) {
  return std::make_unique<WindowsTerminal>(std::move(program_title), options);
}

}  // namespace rt
