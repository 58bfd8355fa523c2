#pragma once

#include <stdexcept>

namespace rt {

// Thrown by Terminal::Read when no input will ever come again: a test's script has run out, or
// the input stream is gone. Runtime::Run then gives the terminal back and returns kRunInputEnded.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("input ended") {}
};

// What Run returns after InputEnded; no program exit code is negative.
inline constexpr int kRunInputEnded = -1;

}  // namespace rt
