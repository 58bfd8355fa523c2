#include "editor/backup_table.h"

#include <filesystem>
#include <system_error>

#include "editor/editor_data.h"
#include "runtime/base/runtime_error.h"
#include "ship/session/backup_match.h"
#include "ship/session/overlay_save.h"

namespace editor {

BackupTable ReadBackupTable(const EditorData& data) {
  const std::string path = ship::BackupPathOf(data.overlay_path);
  BackupTable backup{.name = std::filesystem::path(path).filename().string()};
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    backup.missing = true;
    backup.why_none = "there is no backup " + backup.name;
    return backup;
  }
  try {
    backup.table = ship::ReadBackupOf(data.overlay_path, path).table;
    if (!backup.table) backup.why_none = backup.name + " is not a backup of this file";
  } catch (const rt::RuntimeError&) {
    backup.why_none = backup.name + " cannot be read";
  }
  return backup;
}

}  // namespace editor
