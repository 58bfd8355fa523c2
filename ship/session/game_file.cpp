/*
 * Holds the game file open under a lock for one use: reading, loading or saving. The constructor
 * picks the kind of lock, opens the file and hands it to RecoverOpen, which deals with the journal
 * of a cut save. Read, Backup and Save then work on the same open number, and Bytes keeps the
 * contents until a save. Close raises its failure, while the destructor swallows it.
 */
#include "ship/session/game_file.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "runtime/base/runtime_error.h"
#include "ship/session/save_journal.h"

namespace ship {

namespace {

// "5 seconds", "200 milliseconds".
std::string DurationText(std::chrono::milliseconds duration) {
  // Whole seconds are told as such: 5000 gives "5 seconds", 1000 "1 second", 1500 "1500
  // milliseconds".
  if (duration.count() % 1000 == 0) {
    const auto seconds = duration.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(duration.count()) + " milliseconds";
}

bool NothingStands(const std::string& path) {
  std::error_code error;
  // The link itself is looked at, so a link to nothing counts as something standing.
  return std::filesystem::symlink_status(path, error).type() ==
         std::filesystem::file_type::not_found;
}

}  // namespace

std::string SaveInProgress(const std::string& path, std::chrono::milliseconds patience,
                           bool writing) {
  return std::filesystem::path(path).filename().string() +
         " is being saved by another program; it has held the file for more than " +
         DurationText(patience) + (writing ? "; nothing was written" : "; it was not read");
}

// The journal's path is made from path_, as path has been moved from by then; path_ must therefore
// stay declared before journal_path_.
GameFile::GameFile(rt::FileTable& files, std::string path, FileUse use, SessionOptions options)
    : files_(files),
      path_(std::move(path)),
      journal_path_(JournalPathOf(path_)),
      use_(use),
      options_(options) {
  const PutRight put_right = use_ == FileUse::Read ? PutRight::Tell
                             : options_.keep_file  ? PutRight::KeepFile
                                                   : PutRight::Roll;
  // A save takes the exclusive lock from the start, a load only when there is a journal to put
  // right, and a read never.
  bool exclusive = use_ == FileUse::Save || (use_ == FileUse::Load && JournalStands(journal_path_));
  std::string not_writable;
  try {
    OpenAndLock(exclusive);
  } catch (const rt::RuntimeError& error) {
    // Only a load that asked for the exclusive lock has a weaker way left to try.
    if (use_ != FileUse::Load || !exclusive) throw;
    // The editor still loads a file it cannot write (read-only, say), and tells the journal.
    not_writable = error.what();
    exclusive = false;
    OpenAndLock(exclusive);
  }
  // A save cut after the look and before the shared lock was taken leaves its journal now: the
  // lock is taken anew, exclusive, to put it right.
  if (use_ == FileUse::Load && !exclusive && not_writable.empty() && JournalStands(journal_path_)) {
    // Closed first, because OpenAndLock replaces number_ and the old number would be lost while
    // still open.
    files_.Close(number_);
    exclusive = true;
    OpenAndLock(exclusive);
  }
  // Without the exclusive lock the cut save is only told, whatever put_right says.
  cut_save_ =
      RecoverOpen(files_, number_, path_, journal_path_, exclusive ? put_right : PutRight::Tell);
  if (!not_writable.empty() && cut_save_.journal_stands) {
    cut_save_.message = path_ + " cannot be opened for writing (" + not_writable +
                        "), so a save that was cut cannot be put right.\r" + cut_save_.message;
  }
}

GameFile::~GameFile() {
  // Close sets number_ to 0, so a file closed by the caller is not closed again here.
  if (number_ != 0 && files_.IsOpen(number_)) {
    try {
      files_.Close(number_);
    } catch (const rt::RuntimeError&) {
      // Closed all the same; a caller that wants the failure calls Close.
    }
  }
}

void GameFile::OpenAndLock(bool exclusive) {
  number_ = files_.NextFileNumber();
  if (use_ == FileUse::Load && !exclusive) {
    // Asked before the open, since afterwards a file the open created would look like one that
    // stood already.
    made_ = NothingStands(path_);
    files_.OpenBinary(path_, number_);
  } else if (exclusive) {
    files_.OpenForSave(path_, number_);
  } else {
    files_.OpenReadOnly(path_, number_);
  }
  try {
    TakeLock(exclusive);
  } catch (const rt::RuntimeError&) {
    // A constructor that throws gets no destructor call, so the file has to be closed here or it
    // would stay open.
    files_.Close(number_);
    throw;
  }
}

void GameFile::TakeLock(bool exclusive) {
  const auto kind = exclusive ? rt::LockKind::Exclusive : rt::LockKind::Shared;
  if (!files_.Lock(number_, kind, options_.lock_patience)) {
    throw FileHeld(SaveInProgress(path_, options_.lock_patience, use_ == FileUse::Save));
  }
}

const std::string& GameFile::Bytes() {
  // Read whole once and shared by Read and Backup; the reference handed out holds until Save drops
  // the bytes.
  if (!bytes_) {
    bytes_ = files_.ReadAt(number_, 1, static_cast<std::size_t>(files_.Size(number_)));
  }
  return *bytes_;
}

std::optional<OverlayContents> GameFile::Read() {
  // A load reads through the open file and leaves bytes_ alone.
  if (use_ == FileUse::Load) return ReadOpenOverlay(files_, number_);
  return OverlayOfBytes(Bytes());
}

BackupStatus GameFile::Backup() {
  return LookAtBackup(files_, number_, Bytes(), BackupPathOf(path_));
}

SaveResult GameFile::Save(Release release, const ShipTable& table,
                          const std::optional<ShipTable>& expected, const SaveOptions& options) {
  // Dropped before the save, so that even one that throws leaves no old contents to be served
  // later.
  bytes_.reset();
  return SaveLocked(files_, number_, path_, journal_path_, cut_save_, release, table, expected,
                    options);
}

void GameFile::Close() {
  // Set to 0 before the close, so that when the close raises, the destructor does not try again.
  const int number = std::exchange(number_, 0);
  files_.Close(number);
}

}  // namespace ship
