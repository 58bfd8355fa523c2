/*
 * Saves a ship table into an overlay file: opens it, reads the table on disk, compares that with
 * what the caller expected, makes a backup if wanted, writes and closes. SaveOverlay holds the
 * file open around SaveOpen, which does the work between. Runtime errors from opening, reading,
 * copying and closing come out as SaveFailure, whose flag says whether the file is unchanged.
 */
#include "ship/overlay_save.h"

#include <filesystem>
#include <vector>

#include "runtime/base/signal_block.h"
#include "ship/table_fields.h"

namespace ship {

namespace {

// The name of a file without its folder, as the user sees it in a message.
std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Makes the backup, first removing what backups cut short left beside it: each is told in the
// result's notes.
void MakeBackup(rt::FileTable& files, const std::string& path, std::vector<std::string>& notes) {
  const std::string backup = BackupPathOf(path);
  for (const std::string& leftover : rt::RemoveLeftoverCopies(backup)) {
    // Noted before the copy is tried, so that the removal is still told when the copy fails.
    notes.push_back(LeftoverRemoved(leftover));
  }
  try {
    rt::CopyToNewFile(path, backup, files.access_hook());
  } catch (const rt::RuntimeError& error) {
    // The flag is true because the copy comes before the first write to the file itself.
    throw SaveFailure("The backup " + NameOf(backup) + " cannot be made: " + error.what(), true);
  }
}

SaveResult SaveOpen(rt::FileTable& files, int number, const std::string& path, Release release,
                    const ShipTable& table, const std::optional<ShipTable>& expected,
                    const SaveOptions& options) {
  SaveResult result;
  try {
    result.on_disk = ReadTableToSave(files, number, release);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(error.what(), true);
  }
  const std::string on_disk = TableFieldBytes(result.on_disk);
  // A table on disk other than the expected one ends the save before a backup or a write; the
  // caller gets the table found in on_disk. Without an expected table the comparison is skipped.
  if (expected && on_disk != TableFieldBytes(*expected)) return result;

  // Lasts to the end of the function, so it covers the backup and the write together.
  rt::SignalBlock block;
  try {
    // A table equal to the one on disk makes no backup, though the write below still runs.
    if (options.backup && TableFieldBytes(table) != on_disk) MakeBackup(files, path, result.notes);
    WriteTableWhole(files, number, release, table, result.on_disk);
  } catch (const SaveFailure& failure) {
    // The throw loses result and its notes, so they are added to the message, one after each "\r".
    // Without notes the failure goes on as it was.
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
      // Both failures are told, but the flag stays that of the first, which knows how far the save
      // got.
      throw SaveFailure(std::string(failure.what()) + "\r" + error.what(), failure.FileUnchanged());
    }
    throw;
  }
  try {
    files.Close(number);
  } catch (const rt::RuntimeError& error) {
    // After the flush a close should not fail; when it does, nothing is claimed of the file.
    throw SaveFailure(error.what(), !result.saved);
  }
  return result;
}

}  // namespace ship
