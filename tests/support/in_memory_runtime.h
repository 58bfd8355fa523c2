#pragma once

#include <variant>

#include "runtime/forms/forms_runtime.h"
#include "runtime/terminal/memory/memory_terminal.h"

namespace tests {

// A forms runtime on an in-memory terminal, with the program data its procedures reach: what
// each case of a table, and each run of a benchmark, sets up afresh.
template <class Data = std::monostate>
struct InMemoryRuntime {
  InMemoryRuntime() { runtime.SetProgramData(&data); }
  InMemoryRuntime(const InMemoryRuntime&) = delete;
  InMemoryRuntime& operator=(const InMemoryRuntime&) = delete;

  rt::MemoryTerminal terminal;
  rt::Runtime runtime{terminal};
  Data data;
};

}  // namespace tests
