/*
 * Saves a changed table and words what changed, for the modes that write the file. Such a mode
 * calls KeepRunningOnAClosedPipe before it prints anything, SaveTable next, and PrintWritten only
 * once the table is saved.
 */
#include "app/table_write.h"

#include <csignal>
#include <string>

#include "app/modes.h"
#include "app/output.h"
#include "runtime/base/files.h"
#include "ship/mods/table_columns.h"
#include "ship/session/overlay_save.h"

namespace app {

bool SaveTable(const CommandLine& line, ModInputs& inputs, const ship::ShipTable& table) {
  const std::string& path = inputs.place.path;
  bool saved = false;
  try {
    // The table as first read goes along as the one expected on disk, which is how a change made
    // meanwhile is noticed.
    const ship::SaveResult result = inputs.session->Save(
        inputs.overlay.release, table, inputs.overlay.table, {.backup = !line.no_backup});
    for (const std::string& note : result.notes) Complain(OneLine(note));
    saved = result.saved;
    if (!saved) {
      Complain(path + " was changed by another program while it was read; nothing was written");
    }
  } catch (const ship::SaveFailure& failure) {
    Complain(OneLine(failure.what()) + "; " + path +
             (failure.FileUnchanged() ? " was not changed" : " may be partly written"));
  }
  // Outside the first try, so that a refused or failed save closes the session too. An error here
  // is told but leaves `saved` as it is.
  try {
    // Closing lets go of the lock.
    inputs.session->Close();
  } catch (const rt::RuntimeError& error) {
    // The table was flushed before: nothing of it is lost.
    Complain(path + ": " + error.what());
  }
  return saved;
}

void KeepRunningOnAClosedPipe() {
#ifdef SIGPIPE
  // By default the signal ends the process; ignored, it lets the write fail with an error that
  // WriteOut can return.
  std::signal(SIGPIPE, SIG_IGN);
#endif
}

int PrintWritten(const std::string& report, const std::string& path, const std::string& count) {
  if (WriteOut(report)) return 0;
  Complain(path + " was changed (" + count + "), but the report of the change cannot be written");
  return kChangedUnreported;
}

std::string ChangeLine(const ship::FieldChange& change) {
  return "ship " + std::to_string(change.ship) + " (" +
         std::string(ship::kShipListTexts[change.ship]) + ") " +
         ship::TableColumns()[change.column].name + ": " + ship::ValueText(change.before) + " -> " +
         ship::ValueText(change.after) +
         (change.relative.empty() ? "" : " (" + change.relative + ")");
}

std::string FieldCount(std::size_t count) {
  return std::to_string(count) + " field" + (count == 1 ? "" : "s");
}

}  // namespace app
