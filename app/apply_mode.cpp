#include <algorithm>
#include <csignal>
#include <string>

#include "app/cut_save.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/overlay_lookup.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/overlay_file.h"
#include "ship/overlay_save.h"
#include "ship/table_patch.h"

namespace app {

namespace {

std::string ReadWhole(const std::string& path) {
  rt::FileTable files;
  const int number = files.NextFileNumber();
  files.OpenReadOnly(path, number);
  std::string bytes = files.ReadAt(number, 1, static_cast<std::size_t>(files.Size(number)));
  files.CloseAllFiles();
  return bytes;
}

// Writes the table through the editor's save path: a backup first unless refused, only the
// fields' bytes, all or nothing. `read` is what the file's fields held when the patch was read,
// so that a change by another program since is refused. True when it is written.
bool Save(const CommandLine& line, const std::string& path, ship::Release release,
          const ship::ShipTable& table, const ship::ShipTable& read) {
  rt::FileTable files;
  try {
    const ship::SaveResult result =
        ship::SaveOverlay(files, path, release, table, read, {.backup = !line.no_backup});
    for (const std::string& note : result.notes) Complain(note);
    if (result.saved) return true;
    Complain(path + " was changed by another program while it was read; nothing was written");
  } catch (const ship::SaveFailure& failure) {
    std::string words = failure.what();
    std::replace(words.begin(), words.end(), '\r', ';');
    Complain(words + "; " + path +
             (failure.FileUnchanged() ? " was not changed" : " may be partly written"));
  }
  return false;
}

std::string ChangeLine(const ship::FieldChange& change) {
  return "ship " + std::to_string(change.ship) + " (" +
         std::string(ship::kShipListTexts[change.ship]) + ") " +
         ship::TableColumns()[change.column].name + ": " + ship::ValueText(change.before) + " -> " +
         ship::ValueText(change.after) + "\n";
}

}  // namespace

int Apply(const CommandLine& line) {
  // A report that cannot be written once the file is (a pipe closed early) is told by the exit
  // status; the signal would end the program unannounced, as if nothing had been written.
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const OverlayPlace place = FindOverlay(line.path);
  std::string csv;
  ship::OverlayContents overlay;
  try {
    csv = ReadWhole(line.patch);
  } catch (const rt::RuntimeError& error) {
    Complain(line.patch + ": " + error.what());
    return 1;
  }
  if (!RollBackCutSave(place.path)) return 1;
  try {
    overlay = ship::ReadOverlay(place.path);
  } catch (const rt::RuntimeError& error) {
    Complain(place.path + ": " + error.what() + "; nothing was written");
    return 1;
  }
  if (overlay.entries < ship::flight_ovl::kShips) {
    Complain(place.path + " ends inside its ship table (" +
             ship::ShipsBeyondTheEnd(overlay.entries) + "); nothing was written");
    return 1;
  }

  const ship::Patch patch = ship::ReadPatch(csv, overlay.table);
  for (const ship::PatchProblem& problem : patch.problems) {
    Complain(line.patch + " line " + std::to_string(problem.line) +
             (problem.column > 0 ? ", column " + std::to_string(problem.column) : "") + ": " +
             problem.message);
  }
  if (!patch.problems.empty()) {
    Complain(std::to_string(patch.problems.size()) + " problem" +
             (patch.problems.size() == 1 ? "" : "s") + " in " + line.patch + "; " + place.path +
             " was not changed");
    return 1;
  }

  std::string report;
  for (const ship::FieldChange& change : patch.changes) report += ChangeLine(change);
  const std::string count =
      std::to_string(patch.changes.size()) + " field" + (patch.changes.size() == 1 ? "" : "s");
  if (patch.changes.empty()) {
    report = place.path + " already holds every value of " + line.patch + "; nothing was written\n";
  } else if (line.dry_run) {
    report += count + " would change; nothing was written (--dry-run)\n";
  } else {
    if (!Save(line, place.path, overlay.release, ship::Applied(overlay.table, patch.changes),
              overlay.table)) {
      return 1;
    }
    report += count + " of " + place.path + " changed\n";
    if (!WriteOut(report)) {
      Complain(place.path + " was changed (" + count +
               "), but the report of the change cannot be written");
      return kChangedUnreported;
    }
    return 0;
  }
  return Print(report);
}

}  // namespace app
