#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "runtime/terminal/terminal.h"

namespace app {

// Stands in for a terminal that could not be taken (standard output redirected, for one): the
// editor still opens its file, so that a file error ends it with the error report as ever, but
// the first thing it would show or read ends it with why there is no terminal.
class AbsentTerminal final : public rt::Terminal {
 public:
  // Not an rt::RuntimeError, which the runtime would report as the error of a procedure.
  class Missing : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  explicit AbsentTerminal(std::string why) : why_(std::move(why)) {}

  void Present(const rt::Screen&, std::optional<rt::CellPosition>) override { throw Missing(why_); }
  std::optional<rt::InputEvent> Read(int) override { throw Missing(why_); }
  void RedrawAll() override {}
  void Restore() override {}
  bool Interactive() const override { return false; }
  void WaitForKey() override {}

 private:
  std::string why_;
};

}  // namespace app
