#pragma once

#include <optional>
#include <string>

#include "ship/format/ship_table.h"

namespace editor {

struct EditorData;

// The table of the game file's backup, where the backup is one of this file; else why there is
// none to take values from.
struct BackupTable {
  std::string name;  // of the backup's file, without its folder
  std::optional<ship::ShipTable> table;
  bool missing = false;  // there is no file of that name
  std::string why_none;  // "there is no backup FLIGHT.OVL.orig"
};

BackupTable ReadBackupTable(const EditorData& data);

}  // namespace editor
