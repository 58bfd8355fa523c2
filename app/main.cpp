// The command line of the editor, and its start.

#include <csignal>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/overlay_lookup.h"
#include "app/release.h"

namespace {

int Run(const app::CommandLine& line) {
  switch (line.mode) {
    case app::Mode::Edit:
      return app::Edit(line);
    case app::Mode::Dump:
      return app::Dump(line);
    case app::Mode::Diff:
      return app::Diff(line);
    case app::Mode::Apply:
      return app::Apply(line);
    case app::Mode::Revert:
      return app::Revert(line);
    case app::Mode::Help:
      return app::Print(app::kUsage);
    case app::Mode::Version:
      break;
  }
  return app::Print(std::string(app::kProgram) + " " + TOLVEK_VERSION + "\n" + TOLVEK_COPYRIGHT +
                    "\n"
                    "License " TOLVEK_LICENCE ": <https://opensource.org/license/mit>.\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n");
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* usage = std::get_if<app::UsageError>(&parsed)) {
    std::fputs(std::string(app::kUsage).c_str(), stderr);
    app::Complain(usage->message);
    return 2;
  }
  // A write past a file-size limit (a save, its backup, an output) then fails with its error,
  // told with the file left as it was, instead of the signal ending the program unannounced.
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return Run(std::get<app::CommandLine>(parsed));
  } catch (const app::LookupError& error) {
    app::Complain(error.what());
    return 1;
  }
}
