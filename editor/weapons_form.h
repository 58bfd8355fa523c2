#pragma once

#include <optional>
#include <string>

#include "runtime/forms/form_design.h"
#include "ship/format/ship_table.h"

namespace rt {
class Runtime;
}

namespace editor {

// One weapon slot of the current ship, with buttons to step through the slots; modeless.
extern const rt::FormDesign kWeaponsForm;

// Stores the boxes the user has edited into the slot they show, of the current ship; a box that
// still holds what the program last put into it leaves its field as it stands, so that stepping
// through the slots never changes a value nobody typed (a stored projectile count above the
// cap, for one). Does nothing while the form is not loaded.
void CommitShownSlot(rt::Runtime& runtime);

// Shows slot 0 of the current ship in the Weapons form (loading it, unshown, if needed) and
// leaves the form's visibility as it was.
void ShowFirstSlot(rt::Runtime& runtime);

// Shows the slot of the current ship in the Weapons form, if it is loaded; what its boxes held
// must have been committed.
void ShowSlot(rt::Runtime& runtime, int slot);

// The text the box at the place shows of the slot's field; nothing for a place that is not one
// of the four boxes.
std::optional<std::string> SlotBoxText(int place, const ship::WeaponSlot& slot);

// Opens the Weapons form on slot 0 of the current ship, after committing the slot it showed.
void OpenWeapons(rt::Runtime& runtime);

// The boxes of the shown slot that the user has not edited show it anew where it differs from
// `before`; does nothing while the form is not loaded.
void ShowHeldSlot(rt::Runtime& runtime, const ship::WeaponSlot& before);

// The shown slot as committing the Weapons form's boxes would leave it; changes nothing, and
// loads no form.
ship::WeaponSlot CommittedSlot(rt::Runtime& runtime);

}  // namespace editor
