#include "editor/unsaved_changes.h"

#include "editor/editor_data.h"
#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "ship/format/flight_ovl.h"

namespace editor {

bool HasUnsavedChanges(rt::Runtime& runtime) {
  const EditorData& data = Data(runtime);
  const int current = data.current_ship;
  const ship::ShipTable& table = data.ship.table;
  const ship::ShipTable& saved = data.as_saved;
  for (int i = 0; i < ship::flight_ovl::kShips; ++i) {
    const ship::ShipRecord record = i == current ? CommittedShip(runtime) : table.records[i];
    if (record != saved.records[i]) return true;
  }
  const int slot_shown = data.current_slot;
  for (int i = 0; i < ship::flight_ovl::kShips; ++i) {
    for (int slot = 0; slot < ship::flight_ovl::kSlots; ++slot) {
      const bool shown = i == current && slot == slot_shown;
      const ship::WeaponSlot value = shown ? CommittedSlot(runtime) : table.slots[i][slot];
      if (value != saved.slots[i][slot]) return true;
    }
  }
  return false;
}

}  // namespace editor
