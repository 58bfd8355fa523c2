#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/files.h"
#include "ship/format/ship_table.h"

// Whether a file beside the game file is a backup of it: a copy of the same file that can differ
// only in what a save writes. A backup left from another release or another install is not one,
// and copying it back would put the wrong game file in place.
namespace ship {

// What stands under the backup's name beside the game file.
struct BackupStatus {
  std::string path;
  // The backup's table, when it is a backup of this file: the same size and release, and the
  // same bytes everywhere outside the table's fields.
  std::optional<ShipTable> table;
  // Why what stands under the name is not one, in words that fit a message ("it is of V1.1,
  // this file of V1.1a"; "it cannot be read: ..."); nullopt when it is one, or when nothing
  // stands there.
  std::optional<std::string> not_backup;
  bool Stands() const { return table.has_value() || not_backup.has_value(); }
};

// The look at backup_path beside the game file open under `number` in `files`, whose bytes,
// read whole, are `bytes`; the backup is read whole once. Anything under the name counts: a link to
// nothing, a folder and a file that cannot be read are told as not a backup, so that every part of
// the program gives one answer. Raises nothing.
BackupStatus LookAtBackup(rt::FileTable& files, int number, std::string_view bytes,
                          const std::string& backup_path);

}  // namespace ship
