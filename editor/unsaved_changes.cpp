/*
 * Puts the boxes of both forms, as a commit would leave them, into a copy of the held table, and
 * compares its field bytes with those of the table as saved.
 */
#include "editor/unsaved_changes.h"

#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "ship/format/table_fields.h"

namespace editor {

ship::ShipTable CommittedTable(rt::Runtime& runtime) {
  const EditorData& data = Data(runtime);
  ship::ShipTable table = data.ship.table;
  table.records[data.current_ship] = CommittedShip(runtime);
  table.slots[data.current_ship][data.current_slot] = CommittedSlot(runtime);
  return table;
}

bool HasUnsavedChanges(rt::Runtime& runtime) {
  return ship::TableFieldBytes(CommittedTable(runtime)) !=
         ship::TableFieldBytes(Data(runtime).as_saved);
}

}  // namespace editor
