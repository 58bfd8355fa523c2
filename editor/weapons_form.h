#pragma once

#include "runtime/forms/form_design.h"
#include "ship/ship_table.h"

namespace rt {
class Runtime;
}

namespace editor {

// One weapon slot of the current ship, with buttons to step through the slots; modeless.
extern const rt::FormDesign kWeaponsForm;

// Shows slot 0 of the current ship in the Weapons form (loading it, unshown, if needed) and
// leaves the form's visibility as it was.
void ShowFirstSlot(rt::Runtime& runtime);

// Opens the Weapons form on slot 0 of the current ship.
void OpenWeapons(rt::Runtime& runtime);

// The shown slot as committing the Weapons form's boxes would leave it; changes nothing, and
// loads no form.
ship::WeaponSlot CommittedSlot(rt::Runtime& runtime);

}  // namespace editor
