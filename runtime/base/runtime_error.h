#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// An error raised by a runtime service (a file operation, as a rule). Its message is the text
// the user reads in the error report or in a message box, for instance "Disk full".
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rt
