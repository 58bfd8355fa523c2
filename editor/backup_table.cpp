/*
 * Looks for the game file's backup through a short read-only session and turns the outcome into a
 * table or the words for why there is none. A file error becomes such words too.
 */
#include "editor/backup_table.h"

#include <filesystem>
#include <utility>

#include "editor/editor_data.h"
#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/session/game_file.h"
#include "ship/session/overlay_save.h"

namespace editor {

BackupTable ReadBackupTable(const EditorData& data) {
  const std::string path = ship::BackupPathOf(data.overlay_path);
  BackupTable backup{.name = std::filesystem::path(path).filename().string()};
  ship::BackupStatus status;
  try {
    // The look of a session of its own: the editor's table of open files serves its saves.
    rt::FileTable files;
    ship::GameFile file(files, data.overlay_path, ship::FileUse::Read);
    status = file.Backup();
    file.Close();
  } catch (const rt::RuntimeError&) {
    // `missing` stays false here: a failed read does not show that no backup exists.
    backup.why_none = backup.name + " cannot be read";
    return backup;
  }
  backup.table = std::move(status.table);
  // Asked before the table, which is empty in both cases.
  if (!status.Stands()) {
    backup.missing = true;
    backup.why_none = "there is no backup " + backup.name;
  } else if (!backup.table) {
    backup.why_none = backup.name + " is not a backup of this file";
  }
  return backup;
}

}  // namespace editor
