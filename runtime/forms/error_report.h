#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/base/runtime_error.h"
#include "runtime/forms/form_design.h"

namespace rt {

// The code address an error report names: stable for a procedure, made from its module's name,
// its control's place and its event.
struct CodeAddress {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

CodeAddress AddressOf(std::string_view module, int place, int event_code);

// A RuntimeError as it leaves an event procedure, marked with where it arose. Procedures further
// out see it as the RuntimeError it was.
class ProcedureError : public RuntimeError {
 public:
  ProcedureError(const std::string& message, std::string_view module, CodeAddress address)
      : RuntimeError(message), module_(module), address_(address) {}
  const std::string& module() const { return module_; }
  CodeAddress address() const { return address_; }

 private:
  std::string module_;
  CodeAddress address_;
};

// Writes: a new line, the message, " in module ", the module name blank-padded (or cut) to 8,
// " at address ", SSSS:OOOO in hex, a new line.
void WriteErrorReport(std::ostream& out, const ProcedureError& error);

inline constexpr std::string_view kPressAnyKey = "Press any key to return to system";

}  // namespace rt
