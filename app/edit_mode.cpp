#include <memory>
#include <string>

#include "app/absent_terminal.h"
#include "app/file_problem.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/overlay_lookup.h"
#include "editor/editor.h"
#include "runtime/base/runtime_error.h"
#include "runtime/terminal/driver/process_terminal.h"

namespace app {

// The editor on this process's terminal. A file error at start-up ends it with the error report
// on standard output, and a line on standard error that tells its cause.
int Edit(const CommandLine& line) {
  const OverlayPlace place = FindOverlay(line.path);
  std::unique_ptr<rt::Terminal> tty;
  std::string why_no_terminal;
  try {
    tty = rt::OpenProcessTerminal(
        "Tolvek Ship Editor",
        rt::DriverOptions{.minimum = editor::NeededScreenSize(), .mouse = !line.no_mouse});
  } catch (const rt::RuntimeError& error) {
    why_no_terminal = error.what();
  }
  // Without a file there is nothing to report, and none is made for a form never shown.
  if (!tty && !place.exists) {
    Complain(why_no_terminal);
    return 1;
  }
  AbsentTerminal absent(why_no_terminal);
  editor::Editor editor(tty ? *tty : static_cast<rt::Terminal&>(absent), place.path);
  editor.data().save_options.backup = !line.no_backup;
  int exit_code = 0;
  try {
    exit_code = editor.Run();
  } catch (const AbsentTerminal::Missing& missing) {
    Complain(missing.what());
    return 1;
  }
  if (const std::string& error = editor.data().start_up_error; !error.empty()) {
    Complain(FileProblem(place.path, error));
  }
  return exit_code;
}

}  // namespace app
