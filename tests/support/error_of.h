#pragma once

#include <functional>
#include <string>

#include "runtime/base/runtime_error.h"

namespace tests {

// The message of the rt::RuntimeError that action raises, or "no error".
inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const rt::RuntimeError& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace tests
