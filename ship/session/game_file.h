#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_file.h"
#include "ship/format/ship_table.h"
#include "ship/session/backup_match.h"
#include "ship/session/overlay_recovery.h"
#include "ship/session/overlay_save.h"

// One use of the game file, from its open to its close, through one handle: open, lock (shared
// to read, exclusive to save), put right a save that was cut, read, look at the backup, save.
// Every part of the program that reads or writes the game file goes through a GameFile, so that
// what it reads, compares and writes is the one file that is open and locked, whatever its name
// leads to meanwhile.
namespace ship {

enum class FileUse : std::uint8_t {
  // Only read, under a shared lock; a cut save is told, never put right (--dump, --diff, the
  // overview, --dry-run).
  Read,
  // The editor's start: opened as rt::FileTable::OpenBinary opens (an empty file made where
  // none stands); shared, or, while a journal stands, exclusive so that a cut save is put right.
  Load,
  // For reading and writing, never created, under an exclusive lock; a cut save is put right.
  Save,
};

struct SessionOptions {
  // How long to wait for another program of ours to let go of the file.
  std::chrono::milliseconds lock_patience = kLockPatience;
  // The answer to a journal whose fields the file no longer holds (CutSave::Changed): keep the
  // file as it now is and remove the journal (--keep-file). Load and Save only.
  bool keep_file = false;
};

class GameFile {
 public:
  // Opens the file at path for the use, locks it and puts right (or, to read only, tells) a save
  // that was cut (cut_save()). Raises rt::RuntimeError with the words of what stops it: the
  // open's failure, or FileHeld when another program holds the lock longer than the patience.
  GameFile(rt::FileTable& files, std::string path, FileUse use, SessionOptions options = {});
  ~GameFile();  // closes the file, if still open, without raising
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  const std::string& path() const { return path_; }
  // Load: whether no file stood under the name, so that an empty one was made.
  bool made() const { return made_; }
  const Recovery& cut_save() const { return cut_save_; }

  // The release and the table; nullopt when no known release's marker is found. A file error is
  // let through. At the editor's start (Load) by the reads of ReadOpenOverlay, field by field;
  // else from the file read whole at once, which the look at the backup shares.
  std::optional<OverlayContents> Read();
  // The backup beside the file, looked at under the lock. A backup that cannot be read is told
  // as not one (its not_backup says why); a failure to read the file itself is raised.
  BackupStatus Backup();
  // Saves the table (overlay_save.h) under the lock held since the open. Raises SaveFailure.
  SaveResult Save(Release release, const ShipTable& table, const std::optional<ShipTable>& expected,
                  const SaveOptions& options = {});

  // Closes the file, which lets go of its lock; a failure is raised.
  void Close();

 private:
  void OpenAndLock(bool exclusive);
  void TakeLock(bool exclusive);
  // The file's bytes, read whole once, until a save changes them.
  const std::string& Bytes();

  rt::FileTable& files_;
  std::string path_;
  std::string journal_path_;
  FileUse use_;
  SessionOptions options_;
  int number_ = 0;
  bool made_ = false;
  Recovery cut_save_;
  std::optional<std::string> bytes_;
};

// Another program holds the file's lock for longer than the patience: a save in progress. Its
// message is SaveInProgress's, whole.
class FileHeld : public rt::RuntimeError {
 public:
  using rt::RuntimeError::RuntimeError;
};

// "FLIGHT.OVL is being saved by another program; it has held the file for more than 5 seconds;
// nothing was written" (or "was read", for a use that only reads).
std::string SaveInProgress(const std::string& path, std::chrono::milliseconds patience,
                           bool writing);

}  // namespace ship
