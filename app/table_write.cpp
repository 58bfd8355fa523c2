#include "app/table_write.h"

#include <csignal>
#include <string>
#include <string_view>

#include "app/modes.h"
#include "app/output.h"
#include "runtime/base/files.h"
#include "ship/mods/table_columns.h"
#include "ship/session/overlay_save.h"

namespace app {

bool SaveTable(const CommandLine& line, const std::string& path, ship::Release release,
               const ship::ShipTable& table, const ship::ShipTable& read) {
  rt::FileTable files;
  try {
    const ship::SaveResult result =
        ship::SaveOverlay(files, path, release, table, read, {.backup = !line.no_backup});
    for (const std::string& note : result.notes) Complain(note);
    if (result.saved) return true;
    Complain(path + " was changed by another program while it was read; nothing was written");
  } catch (const ship::SaveFailure& failure) {
    // The lines of the editor's box become one line, parted by "; ".
    std::string words;
    for (const char c : std::string_view(failure.what())) {
      if (c == '\r')
        words += "; ";
      else
        words += c;
    }
    Complain(words + "; " + path +
             (failure.FileUnchanged() ? " was not changed" : " may be partly written"));
  }
  return false;
}

void KeepRunningOnAClosedPipe() {
#ifdef SIGPIPE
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
