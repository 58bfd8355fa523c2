#pragma once

#include <optional>
#include <vector>

#include "ship/format/ship_table.h"

namespace editor {

// The ship table's history, for undo and redo: the table before each change back to the table
// as loaded, and the tables undone since the last change. A change is whatever makes the table
// differ from the one last taken; a save is none, so it ends nothing.
class TableHistory {
 public:
  // Starts afresh from the table as loaded, with nothing to undo.
  void Start(const ship::ShipTable& table);
  // Takes the table as it stands: when it differs from the one last taken, that one can be
  // undone back to, and nothing undone can be redone any more.
  void Take(const ship::ShipTable& table);
  // The table before the last change, or after the last undone; nothing when there is none.
  std::optional<ship::ShipTable> Undo();
  std::optional<ship::ShipTable> Redo();

 private:
  ship::ShipTable present_;
  std::vector<ship::ShipTable> undo_;  // the oldest first
  std::vector<ship::ShipTable> redo_;  // the last undone last
};

}  // namespace editor
