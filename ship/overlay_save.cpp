#include "ship/overlay_save.h"

#include <filesystem>

#include "runtime/base/signal_block.h"
#include "ship/table_fields.h"

namespace ship {

namespace {

// The name of a file without its folder, as the user sees it in a message.
std::string NameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

void MakeBackup(const std::string& path) {
  const std::string backup = BackupPathOf(path);
  try {
    rt::CopyToNewFile(path, backup);
  } catch (const rt::RuntimeError& error) {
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
  if (expected && on_disk != TableFieldBytes(*expected)) return result;

  rt::SignalBlock block;
  if (options.backup && TableFieldBytes(table) != on_disk) MakeBackup(path);
  WriteTableWhole(files, number, release, table, result.on_disk);
  result.saved = true;
  return result;
}

}  // namespace

std::string BackupPathOf(const std::string& path) {
  return path + kBackupSuffix;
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
    files.Close(number);
  } catch (const rt::RuntimeError& error) {
    // After the flush a close should not fail; when it does, nothing is claimed of the file.
    throw SaveFailure(error.what(), !result.saved);
  }
  return result;
}

}  // namespace ship
