/*
 * Carries a mod into the game's file. It gathers the inputs, reads the CSV into a list of field
 * changes against the table just read, and describes those changes beside the backup's values
 * before it saves. Inputs that cannot be read, a mod with problems, or a stranger under the
 * backup's name (unless --no-backup is given) end it with 1 before the save. The report is put
 * together first but printed last, so it tells of a change only once the save has succeeded.
 */
#include <filesystem>
#include <string>

#include "app/mod_inputs.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/table_write.h"
#include "runtime/base/utf8.h"
#include "ship/mods/table_columns.h"

namespace app {

namespace {

// The changes as lines, each one whose field already differs from the backup's (another mod or
// the editor changed it) marked: with the backup's value, or, where the change gives the field
// the backup's value again, as a restore; and those marked, as "ship 3 Hull".
struct ChangeReport {
  std::string lines;
  std::vector<std::string> marked;
};

ChangeReport Report(const std::vector<ship::FieldChange>& changes, const ModInputs& inputs) {
  ChangeReport report;
  const std::string backup_name =
      rt::TerminalSafe(std::filesystem::path(inputs.backup_path).filename().string());
  for (const ship::FieldChange& change : changes) {
    report.lines += ChangeLine(change);
    const ship::Column& column = ship::TableColumns()[change.column];
    if (inputs.backup) {
      // With 100 in the backup and 120 in the file, a change to 100 is noted as put back, and a
      // change to 150 as changed before. With 100 in both there is no note. Only the middle case
      // goes into marked, so restores are not counted by MarkedLine.
      const ship::FieldValue base = ship::ValueOf(*inputs.backup, change.ship, column);
      if (base == change.after) {
        report.lines += " [put back as " + backup_name + " holds it]";
      } else if (base != change.before) {
        report.lines += " [changed before; the backup holds " + ship::ValueText(base) + "]";
        report.marked.push_back("ship " + std::to_string(change.ship) + " " + column.name);
      }
    }
    report.lines += "\n";
  }
  return report;
}

std::string MarkedLine(const ChangeReport& report, std::size_t changes, bool dry_run) {
  if (report.marked.empty()) return "";
  std::string cells;
  for (const std::string& cell : report.marked) cells += (cells.empty() ? "" : ", ") + cell;
  return std::to_string(report.marked.size()) + " of the " + FieldCount(changes) +
         (dry_run ? " that would change" : " changed") + " had been changed before: " + cells +
         "\n";
}

}  // namespace

int Apply(const CommandLine& line) {
  KeepRunningOnAClosedPipe();
  std::optional<ModInputs> inputs = ReadModInputs(line);
  if (!inputs) return 1;
  if (inputs->not_backup && !line.no_backup) {
    Complain(NotBackupLine(*inputs) +
             "; nothing was written. Move it away, and the first change "
             "makes a new one; or apply with --no-backup");
    return 1;
  }
  const std::optional<ship::Patch> patch = ReadMod(*inputs, inputs->overlay.table);
  if (!patch) return 1;

  const std::string& path = inputs->place.path;
  const ChangeReport changes = Report(patch->changes, *inputs);
  std::string report = changes.lines;
  const std::string count = FieldCount(patch->changes.size());
  if (patch->changes.empty()) {
    report = rt::TerminalSafe(path) + " already holds every value of " +
             rt::TerminalSafe(inputs->patch_name) + "; nothing was written\n";
  } else if (line.dry_run) {
    report += count + " would change; nothing was written (--dry-run)\n";
  } else {
    if (!SaveTable(line, *inputs, ship::Applied(inputs->overlay.table, patch->changes))) {
      return 1;
    }
    report += count + " of " + rt::TerminalSafe(path) + " changed\n";
    // The file is changed by now, so the report does not go through Print, whose 1 on a failed
    // write would read as "refused with nothing written".
    return PrintWritten(report + MarkedLine(changes, patch->changes.size(), false), path, count);
  }
  // Reached only when nothing was written; without changes nothing is marked, and MarkedLine adds
  // nothing.
  return Print(report + MarkedLine(changes, patch->changes.size(), line.dry_run));
}

}  // namespace app
