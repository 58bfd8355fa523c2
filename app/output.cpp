/*
 * Sends results to standard output as they are given, and complaints to standard error made
 * terminal-safe.
 */
#include "app/output.h"

#include <cstdio>
#include <string>

#include "runtime/base/utf8.h"

namespace app {

bool WriteOut(std::string_view text) {
  // The flush belongs to the test: buffered text may fail to go out, on a full disk for one, only
  // then.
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

std::string OneLine(std::string_view message) {
  std::string line;
  for (const char c : message) {
    // "Cut.\rTry again" becomes "Cut. Try again", and "no room\rnot saved" becomes "no room; not
    // saved".
    if (c != '\r') {
      line += c;
    } else if (line.ends_with('.')) {
      line += ' ';
    } else {
      line += "; ";
    }
  }
  return line;
}

}  // namespace app
