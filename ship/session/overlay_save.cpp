#include "ship/session/overlay_save.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/base/signal_block.h"
#include "ship/format/table_fields.h"
#include "ship/session/game_file.h"
#include "ship/session/save_journal.h"

namespace ship {

namespace {

// The name of a file without its folder, as the user sees it in a message.
std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Makes the backup from the open file, unless something stands under its name, first removing
// what backups cut short left beside it: each is told in the notes. Whether it made one.
bool MakeBackup(rt::FileTable& files, int number, const std::string& path,
                std::vector<std::string>& notes) {
  const std::string backup = BackupPathOf(path);
  std::error_code error;
  if (std::filesystem::symlink_status(backup, error).type() !=
      std::filesystem::file_type::not_found) {
    return false;
  }
  for (const std::string& leftover : rt::RemoveLeftoverCopies(backup)) {
    notes.push_back(LeftoverRemoved(leftover));
  }
  try {
    return files.CopyToNewFile(number, backup);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure("The backup " + NameOf(backup) + " cannot be made: " + error.what(), true);
  }
}

void MakeJournal(rt::FileTable& files, const std::string& journal_path, const Journal& journal) {
  try {
    WriteJournal(files, journal_path, journal);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure("The journal " + NameOf(journal_path) + " cannot be made: " + error.what(),
                      true);
  }
}

// Removes the journal of a save that wrote nothing; the failure's message gains a line when it
// cannot be (the next session removes it: every field holds what it held before).
void DropJournal(rt::FileTable& files, const std::string& journal_path, std::string& message) {
  try {
    files.RemoveFile(journal_path);
  } catch (const rt::RuntimeError& error) {
    message += "\rThe journal " + NameOf(journal_path) + " cannot be removed: " + error.what();
  }
}

// The last look before the writes: the name still leads to the open file, and that is still
// the size and the release it was when the journal was made. Another program that takes no
// lock could have replaced it or cut it meanwhile.
void CheckStillTheFile(rt::FileTable& files, int number, const std::string& path,
                       const std::string& journal_path, const Journal& journal) {
  std::string failure;
  try {
    if (!files.IsNamed(number, path)) {
      failure =
          NameOf(path) + " was replaced by another file while it was saved; nothing was written";
    } else if (files.Size(number) != journal.size) {
      failure = NameOf(path) + " changed its size while it was saved; nothing was written";
    } else if (!MarkerInPlace(files, number, journal.release)) {
      failure = NameOf(path) + " lost its version marker while it was saved; nothing was written";
    }
  } catch (const rt::RuntimeError& error) {
    failure = error.what();
  }
  if (failure.empty()) return;
  DropJournal(files, journal_path, failure);
  throw SaveFailure(failure, true);
}

// Writes the table over what the journal keeps. A failed write that was undone takes the
// journal with it; one that could not be undone leaves it, for the next session to roll the
// file back from. Once the table is whole on the disk, a journal that cannot be removed is only
// a note: the next session finds every field as the save wrote it, and removes it.
void WriteJournaled(rt::FileTable& files, int number, const std::string& path,
                    const std::string& journal_path, const Journal& journal,
                    std::vector<std::string>& notes) {
  try {
    WriteTableWhole(files, number, journal.release, journal.after, journal.before);
  } catch (const SaveFailure& failure) {
    if (!failure.FileUnchanged()) throw;
    std::string message = failure.what();
    DropJournal(files, journal_path, message);
    throw SaveFailure(message, true);
  }
  try {
    files.RemoveFile(journal_path);
  } catch (const rt::RuntimeError& error) {
    notes.push_back(NameOf(path) + " was written, but its journal " + NameOf(journal_path) +
                    " cannot be removed (" + error.what() + "); the next start removes it.");
  }
}

bool Differ(const ShipTable& one, const ShipTable& other) {
  return TableFieldBytes(one) != TableFieldBytes(other);
}

}  // namespace

SaveResult SaveLocked(rt::FileTable& files, int number, const std::string& path,
                      const std::string& journal_path, const Recovery& cut_save, Release release,
                      const ShipTable& table, const std::optional<ShipTable>& expected,
                      const SaveOptions& options) {
  if (cut_save.journal_stands) throw SaveFailure(cut_save.message, !cut_save.file_changed);
  SaveResult result;
  rt::SignalBlock block;
  try {
    try {
      result.on_disk = ReadTableToSave(files, number, release);
      if (expected && Differ(result.on_disk, *expected)) return result;
      if (options.backup && Differ(table, result.on_disk)) {
        result.backup_made = MakeBackup(files, number, path, result.notes);
      }
      const Journal journal{release, files.Size(number), files.Identity(number), result.on_disk,
                            table};
      MakeJournal(files, journal_path, journal);
      CheckStillTheFile(files, number, path, journal_path, journal);
      WriteJournaled(files, number, path, journal_path, journal, result.notes);
    } catch (const SaveFailure&) {
      throw;
    } catch (const rt::RuntimeError& error) {
      // Every call before the first write of the table: nothing of the file was written.
      throw SaveFailure(error.what(), true);
    }
  } catch (const SaveFailure& failure) {
    if (result.notes.empty()) throw;
    std::string message = failure.what();
    for (const std::string& note : result.notes) message += "\r" + note;
    throw SaveFailure(message, failure.FileUnchanged());
  }
  result.saved = true;
  return result;
}

SaveResult SaveOverlay(rt::FileTable& files, const std::string& path, Release release,
                       const ShipTable& table, const std::optional<ShipTable>& expected,
                       const SaveOptions& options) {
  std::optional<GameFile> file;
  try {
    file.emplace(files, path, FileUse::Save,
                 SessionOptions{.lock_patience = options.lock_patience});
  } catch (const SaveFailure&) {
    throw;
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(error.what(), true);
  }
  const Recovery& cut_save = file->cut_save();
  const bool rolled_back = cut_save.file_changed;
  SaveResult result;
  try {
    result = file->Save(release, table, expected, options);
  } catch (const SaveFailure& failure) {
    std::string message = failure.what();
    try {
      file->Close();
    } catch (const rt::RuntimeError& error) {
      message += "\r" + std::string(error.what());
    }
    throw SaveFailure(message, failure.FileUnchanged() && !rolled_back);
  }
  try {
    // Closing lets go of the lock.
    file->Close();
  } catch (const rt::RuntimeError& error) {
    // After the flush the table is on the disk: a close that fails loses nothing of it.
    if (!result.saved) throw SaveFailure(error.what(), !rolled_back);
    result.notes.push_back(path + ": " + error.what());
  }
  return result;
}

std::string BackupPathOf(const std::string& path) {
  return path + kBackupSuffix;
}

std::string LeftoverRemoved(const std::string& name) {
  return "Removed " + name + ", left by a backup cut short.";
}

}  // namespace ship
