#include "app/output.h"

#include <cstdio>
#include <string>

#include "runtime/base/utf8.h"

namespace app {

bool WriteOut(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fflush(stdout) == 0;
}

int Print(std::string_view text) {
  if (!WriteOut(text)) {
    Complain("cannot write the output");
    return 1;
  }
  return 0;
}

void Complain(std::string_view line) {
  const std::string text = std::string(kProgram) + ": " + rt::TerminalSafe(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace app
