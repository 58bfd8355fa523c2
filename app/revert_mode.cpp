/*
 * Takes a mod off a file by weighing three values for each cell: the backup's, the one the mod
 * made of it, and the one the file holds now. Revert reads the inputs and gives up with 1 where it
 * cannot go on, sorts the mod's cells through Reverse, saves those that go back, and prints a
 * report that also lists the cells left alone.
 */
#include <string>
#include <vector>

#include "app/mod_inputs.h"
#include "app/modes.h"
#include "app/output.h"
#include "app/table_write.h"
#include "runtime/base/utf8.h"
#include "ship/mods/table_columns.h"

namespace app {

namespace {

// What taking the mod off does to each cell it names that differs from the backup.
struct Reversal {
  std::vector<ship::FieldChange> changes;  // back to the backup's value
  std::string left;                        // the lines of cells a later change holds
  std::size_t left_count = 0;
};

// `mod` holds the mod's changes to the backup: before is the backup's value, after the mod's.
Reversal Reverse(const std::vector<ship::FieldChange>& mod, const ship::ShipTable& present) {
  // With 243 in the backup and 1200 from the mod: a file that holds 1200 gets 243 back, one that
  // holds 243 needs nothing and is passed over in silence, and one that holds 900 keeps it and is
  // told in `left`.
  Reversal reversal;
  for (const ship::FieldChange& cell : mod) {
    const ship::Column& column = ship::TableColumns()[cell.column];
    const ship::FieldValue now = ship::ValueOf(present, cell.ship, column);
    if (now == cell.after) {
      // The value now is the one before, so the report reads "1200 -> 243". The relative text
      // stays empty: the way back is a plain value.
      reversal.changes.push_back({cell.ship, cell.column, now, cell.before, {}});
    } else if (now != cell.before) {
      const std::string mod = cell.relative.empty()
                                  ? "the mod set " + ship::ValueText(cell.after) +
                                        ", the backup holds " + ship::ValueText(cell.before)
                                  : "the mod's " + cell.relative + " makes " +
                                        ship::ValueText(cell.after) + " of the backup's " +
                                        ship::ValueText(cell.before);
      reversal.left += "ship " + std::to_string(cell.ship) + " (" +
                       std::string(ship::kShipListTexts[cell.ship]) + ") " + column.name +
                       ": left at " + ship::ValueText(now) + ", which a later change made (" + mod +
                       ")\n";
      ++reversal.left_count;
    }
  }
  return reversal;
}

}  // namespace

int Revert(const CommandLine& line) {
  KeepRunningOnAClosedPipe();
  std::optional<ModInputs> inputs = ReadModInputs(line);
  if (!inputs) return 1;
  const std::string& path = inputs->place.path;
  if (inputs->not_backup) {
    Complain(NotBackupLine(*inputs) +
             "; nothing was written: --revert takes values back only from a backup of this file");
    return 1;
  }
  if (!inputs->backup) {
    Complain(path + " has no backup " + inputs->backup_path +
             " to take the values back from; nothing was written");
    return 1;
  }
  // Worked out from the backup's table, not the file's, so that a relative change gives the mod's
  // value again: *1.1 on 660 is 726, while on a file already at 726 it would match nothing.
  const std::optional<ship::Patch> mod = ReadMod(*inputs, *inputs->backup);
  if (!mod) return 1;

  const Reversal reversal = Reverse(mod->changes, inputs->overlay.table);
  std::string report;
  for (const ship::FieldChange& change : reversal.changes) report += ChangeLine(change) + "\n";
  report += reversal.left;
  const std::string count = FieldCount(reversal.changes.size());
  // Reached too when each cell was changed later; those lines already stand in the report.
  if (reversal.changes.empty()) {
    report += rt::TerminalSafe(path) + " holds none of the values " +
              rt::TerminalSafe(inputs->patch_name) + " sets; nothing was written\n";
  } else if (line.dry_run) {
    report += count + " would be put back; nothing was written (--dry-run)\n";
  } else {
    // Applied to the table as it is now, so later changes to other cells survive. A failed save
    // has told its cause, and the report is dropped.
    if (!SaveTable(line, *inputs, ship::Applied(inputs->overlay.table, reversal.changes))) {
      return 1;
    }
    report += count + " of " + rt::TerminalSafe(path) + " put back as " +
              rt::TerminalSafe(inputs->backup_path) + " holds them\n";
  }
  if (reversal.left_count > 0) {
    report += FieldCount(reversal.left_count) + " left as a later change made " +
              (reversal.left_count == 1 ? "it" : "them") + "\n";
  }
  // Only a written file needs the status that sets a lost report apart from a failed change.
  if (!reversal.changes.empty() && !line.dry_run) return PrintWritten(report, path, count);
  return Print(report);
}

}  // namespace app
