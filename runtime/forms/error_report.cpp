/*
 * Derives an error's code address from module name, place and event code alone, so equal inputs
 * give equal addresses in every run, and writes the report.
 */
#include "runtime/forms/error_report.h"

#include <cstdio>

namespace rt {

CodeAddress AddressOf(std::string_view module, int place, int event_code) {
  std::uint32_t hash = 2166136261u;  // FNV-1a over the upper-case name
  for (char c : module) {
    hash ^= static_cast<std::uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    hash *= 16777619u;
  }
  const auto segment = static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFF));
  // Place 3 with Click (2) gives 3 * 16 + 2 = 50, printed as 0032; places above 4095 wrap.
  return {segment, static_cast<std::uint16_t>(place * 16 + event_code)};
}

void WriteErrorReport(std::ostream& out, const ProcedureError& error) {
  std::string module = error.module().substr(0, 8);
  module.resize(8, ' ');
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", error.address().segment,
                error.address().offset);
  out << '\n' << error.what() << " in module " << module << " at address " << address << '\n';
  out.flush();
}

}  // namespace rt
