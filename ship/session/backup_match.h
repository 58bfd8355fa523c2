#pragma once

#include <optional>
#include <string>

#include "ship/format/ship_table.h"

// Whether a file beside the game file is a backup of it: a copy of the same file that can differ
// only in what a save writes. A backup left from another release or another install is not one,
// and copying it back would put the wrong game file in place.
namespace ship {

// Why the file at backup_path is not a backup of the game file at path, in words that fit a
// message ("it is of V1.1, this file of V1.1a"); nullopt when it is one: the same size and
// release, and the same bytes everywhere outside the ship table's fields. Both files are only
// read; a file error (a backup that cannot be read, say) is raised as rt::RuntimeError.
std::optional<std::string> NotBackupBecause(const std::string& path,
                                            const std::string& backup_path);

// The same look, which also reads the backup's table when it is one, from the files as opened
// for the look.
struct BackupOfFile {
  std::optional<ShipTable> table;         // when it is a backup of the file
  std::optional<std::string> not_backup;  // why not, as NotBackupBecause says
};
BackupOfFile ReadBackupOf(const std::string& path, const std::string& backup_path);

}  // namespace ship
