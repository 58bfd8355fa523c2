#pragma once

#include "ship/format/ship_table.h"

namespace rt {
class Runtime;
}

namespace editor {

// The table as the editor holds it, the current ship and the slot shown as committing the
// edited boxes of either form would leave them; changes nothing, and loads no form.
ship::ShipTable CommittedTable(rt::Runtime& runtime);

// Whether what the user sees differs from FLIGHT.OVL as last loaded or saved: the table in
// memory, or what committing the edited boxes of either form would make of it. Only the fields
// that a save writes count.
bool HasUnsavedChanges(rt::Runtime& runtime);

}  // namespace editor
