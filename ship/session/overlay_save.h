#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runtime/base/files.h"
#include "ship/format/overlay_io.h"
#include "ship/format/ship_table.h"
#include "ship/session/overlay_recovery.h"

// The one way a ship table is saved into a game file, for every part of the program that saves.
//
// A save, with the file open for reading and writing under an exclusive lock (game_file.h), and
// a save that was cut already put right:
//   1. refuses while a journal of a cut save still stands (the recovery's message says why);
//   2. checks that the file still is one of the release (kTableCut, kMarkerMissing) and reads
//      what the fields of its table hold now;
//   3. if those differ from `expected` (what the caller last loaded from it or saved into it),
//      another program has changed the file since: nothing is written, and the result says so
//      and holds what the file's fields hold now. To write over them after all, call again with
//      that as `expected` (the editor asks the user first; the command line refuses, saying
//      so). Without `expected` (the caller cannot know what the file holds, after a save that
//      failed part-way) the file is written whatever it holds;
//   4. unless options.backup is false, and if the table changes any byte, makes sure the file
//      has a backup beside it, kBackupSuffix appended to its name: a whole copy of the open
//      file, flushed to the disk, made once and never replaced; what stands under that name,
//      a backup or not, is left as it is. What earlier backups cut short left beside it is
//      removed first, and told in the result's notes (or, should the save fail, in the
//      failure's message, a line each after its cause);
//   5. writes the journal of the fields as they are and as they will be (save_journal.h),
//      checks that the name still leads to the open file and that its size and marker are
//      those the journal holds, writes the table all or nothing (WriteTableWhole) and removes
//      the journal.
// Every signal that would end or stop the program is held back meanwhile. A failure is raised
// as SaveFailure: its message is the cause's words, and FileUnchanged() tells whether the file
// holds exactly what it held before the save. Once the table is written and flushed the save is
// made: a journal that cannot be removed then is a note (the next session removes it). The
// table in memory is never touched.
namespace ship {

struct SaveOptions {
  // Copy the file to its backup before it is first changed. Players who keep their own copies
  // turn it off (--no-backup).
  bool backup = true;
  // How long to wait for another writer of ours to let go of the file.
  std::chrono::milliseconds lock_patience = kLockPatience;
};

struct SaveResult {
  // False when the file was changed by another program since `expected`: nothing was written.
  bool saved = false;
  // What the fields of the file's table hold, as read before writing.
  ShipTable on_disk;
  // What the save did beside writing that the user is told of, a line each (LeftoverRemoved,
  // a journal that could not be removed).
  std::vector<std::string> notes;
  // Whether this save made the backup: the first that changed the file.
  bool backup_made = false;
};

// Steps 1 to 5 on the file at path open under `number`, locked, whose journal is journal_path
// and whose cut save came to `cut_save`.
SaveResult SaveLocked(rt::FileTable& files, int number, const std::string& path,
                      const std::string& journal_path, const Recovery& cut_save, Release release,
                      const ShipTable& table, const std::optional<ShipTable>& expected,
                      const SaveOptions& options);

// A whole session of one save: opens and locks the file at path (game_file.h), puts a cut save
// right and saves; every failure, the open's and the lock's included, is raised as SaveFailure.
SaveResult SaveOverlay(rt::FileTable& files, const std::string& path, Release release,
                       const ShipTable& table, const std::optional<ShipTable>& expected,
                       const SaveOptions& options = {});

inline constexpr const char* kBackupSuffix = ".orig";

// Where the backup of the file at path stands: "FLIGHT.OVL" gives "FLIGHT.OVL.orig".
std::string BackupPathOf(const std::string& path);

// The note on a leftover of a backup cut short, named name, that a save removed.
std::string LeftoverRemoved(const std::string& name);

}  // namespace ship
