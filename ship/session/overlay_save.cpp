#include "ship/session/overlay_save.h"

#include <filesystem>
#include <vector>

#include "runtime/base/signal_block.h"
#include "ship/format/table_fields.h"
#include "ship/session/overlay_recovery.h"
#include "ship/session/save_journal.h"

namespace ship {

namespace {

// The name of a file without its folder, as the user sees it in a message.
std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Makes the backup where none stands, first removing what backups cut short left beside it:
// each is told in the result's notes. Whether it made one.
bool MakeBackup(rt::FileTable& files, const std::string& path, std::vector<std::string>& notes) {
  const std::string backup = BackupPathOf(path);
  for (const std::string& leftover : rt::RemoveLeftoverCopies(backup)) {
    notes.push_back(LeftoverRemoved(leftover));
  }
  try {
    return rt::CopyToNewFile(path, backup, files.access_hook());
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure("The backup " + NameOf(backup) + " cannot be made: " + error.what(), true);
  }
}

ShipTable ReadToSave(rt::FileTable& files, int number, Release release) {
  try {
    return ReadTableToSave(files, number, release);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(error.what(), true);
  }
}

// "5 seconds", "200 milliseconds".
std::string DurationText(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) {
    const auto seconds = duration.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
  }
  return std::to_string(duration.count()) + " milliseconds";
}

// Waits for our other writers to finish with the file.
void TakeLock(rt::FileTable& files, int number, const std::string& path,
              std::chrono::milliseconds patience) {
  bool taken = false;
  try {
    taken = files.Lock(number, rt::LockKind::Exclusive, patience);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(NameOf(path) + " cannot be locked: " + error.what(), true);
  }
  if (!taken) {
    throw SaveFailure(NameOf(path) + " is held by another program (which one cannot be told) " +
                          "for longer than " + DurationText(patience) + "; nothing was written",
                      true);
  }
}

// Under the lock, a journal that stands is of a save that was cut: it is undone first, or, where
// it cannot be, the save is refused, for the journal would be lost.
void UndoCutSave(rt::FileTable& files, int number, const std::string& path) {
  const Recovery recovery = RecoverOpen(files, number, path, true);
  if (recovery.outcome == CutSave::Left) throw SaveFailure(recovery.message, true);
}

void MakeJournal(rt::FileTable& files, const std::string& path, const Journal& journal) {
  try {
    WriteJournal(files, path, journal);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(
        "The journal " + NameOf(JournalPathOf(path)) + " cannot be made: " + error.what(), true);
  }
}

void DropJournal(const std::string& path, bool file_unchanged) {
  try {
    RemoveJournal(path);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(
        "The journal " + NameOf(JournalPathOf(path)) + " cannot be removed: " + error.what(),
        file_unchanged);
  }
}

// The last look before the writes: the name still leads to the open file, and that is still
// the size and the release it was when the journal was made. Another program that takes no
// lock could have replaced it or cut it meanwhile.
void CheckStillTheFile(rt::FileTable& files, int number, const std::string& path,
                       const Journal& journal) {
  const char* failure = nullptr;
  try {
    if (!files.IsNamed(number, path)) {
      failure = " was replaced by another file while it was saved; nothing was written";
    } else if (files.Size(number) != journal.size) {
      failure = " changed its size while it was saved; nothing was written";
    } else if (!MarkerInPlace(files, number, journal.release)) {
      failure = " lost its version marker while it was saved; nothing was written";
    }
  } catch (const rt::RuntimeError& error) {
    DropJournal(path, true);
    throw SaveFailure(error.what(), true);
  }
  if (failure == nullptr) return;
  DropJournal(path, true);
  throw SaveFailure(NameOf(path) + failure, true);
}

// Writes the table over what the journal keeps; the journal goes once the table is whole on
// the disk, or once a failed write was undone. After a write that could not be undone it stays,
// for the next program to roll the file back from.
void WriteJournaled(rt::FileTable& files, int number, const std::string& path,
                    const Journal& journal, const ShipTable& table) {
  try {
    WriteTableWhole(files, number, journal.release, table, journal.before);
  } catch (const SaveFailure& failure) {
    if (failure.FileUnchanged()) DropJournal(path, true);
    throw;
  }
  DropJournal(path, false);
}

SaveResult SaveOpen(rt::FileTable& files, int number, const std::string& path, Release release,
                    const ShipTable& table, const std::optional<ShipTable>& expected,
                    const SaveOptions& options) {
  SaveResult result;
  // A first look, without the lock, decides whether a backup is due; it is made before the lock
  // is taken, so that our other writers never wait for a whole copy.
  result.on_disk = ReadToSave(files, number, release);
  if (expected && TableFieldBytes(result.on_disk) != TableFieldBytes(*expected)) return result;

  rt::SignalBlock block;
  try {
    if (options.backup && TableFieldBytes(table) != TableFieldBytes(result.on_disk)) {
      result.backup_made = MakeBackup(files, path, result.notes);
    }
    TakeLock(files, number, path, options.lock_patience);
    UndoCutSave(files, number, path);
    result.on_disk = ReadToSave(files, number, release);
    if (expected && TableFieldBytes(result.on_disk) != TableFieldBytes(*expected)) return result;

    const Journal journal{release, files.Size(number), files.Identity(number), result.on_disk};
    MakeJournal(files, path, journal);
    CheckStillTheFile(files, number, path, journal);
    WriteJournaled(files, number, path, journal, table);
  } catch (const SaveFailure& failure) {
    if (result.notes.empty()) throw;
    std::string message = failure.what();
    for (const std::string& note : result.notes) message += "\r" + note;
    throw SaveFailure(message, failure.FileUnchanged());
  }
  result.saved = true;
  return result;
}

}  // namespace

std::string BackupPathOf(const std::string& path) {
  return path + kBackupSuffix;
}

std::string LeftoverRemoved(const std::string& name) {
  return "Removed " + name + ", left by a backup cut short.";
}

SaveResult SaveOverlay(rt::FileTable& files, const std::string& path, Release release,
                       const ShipTable& table, const std::optional<ShipTable>& expected,
                       const SaveOptions& options) {
  int number = 0;
  try {
    number = files.NextFileNumber();
    files.OpenForSave(path, number);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(error.what(), true);
  }
  SaveResult result;
  try {
    result = SaveOpen(files, number, path, release, table, expected, options);
  } catch (const SaveFailure& failure) {
    try {
      files.Close(number);
    } catch (const rt::RuntimeError& error) {
      throw SaveFailure(std::string(failure.what()) + "\r" + error.what(), failure.FileUnchanged());
    }
    throw;
  }
  try {
    // Closing lets go of the lock.
    files.Close(number);
  } catch (const rt::RuntimeError& error) {
    // After the flush a close should not fail; when it does, nothing is claimed of the file.
    throw SaveFailure(error.what(), !result.saved);
  }
  return result;
}

}  // namespace ship
