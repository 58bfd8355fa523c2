#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/forms/form_design.h"
#include "ship/format/ship_table.h"

namespace editor {

// The editor's main window and start form: the ship list, the eight boxes of the current
// ship, the Weapons button and the File and About menus.
extern const rt::FormDesign kShipForm;

// The About box, the tallest box of the Ship form's procedures.
inline constexpr std::string_view kAboutMessage =
    "   Tolvek Ship Editor  \r"
    "         v 1.0         \r\r"
    " By the Tolvek Ship Editor project \r\r"
    "   Send comments to:   \r"
    " the project's issue tracker ";
inline constexpr std::string_view kAboutTitle = "About...";

// The exit box; Yes ends the program at once, without saving. It says first when there are
// unsaved changes.
void AskExit(rt::Runtime& runtime);

// The boxes of the current ship that the user has not edited show its record anew where it
// differs from `before`.
void ShowHeldShip(rt::Runtime& runtime, const ship::ShipRecord& before);

// F5: commits the boxes of both forms, then merges the file's changes into the table
// (ReloadGameFile).
void ReloadChanges(rt::Runtime& runtime);

// The current ship's record as committing the Ship form's boxes would leave it; changes
// nothing, and loads no form.
ship::ShipRecord CommittedShip(rt::Runtime& runtime);

// Stores the boxes the user has edited into the current ship's record.
void CommitShip(rt::Runtime& runtime);

// Shows the ship in the list and in the boxes, as a pick in the list does; what the boxes held
// must have been committed.
void ShowShip(rt::Runtime& runtime, int ship);

// The text the box at the place shows of the record's field; nothing for a place that is not
// one of the eight boxes.
std::optional<std::string> ShipBoxText(int place, const ship::ShipRecord& record);

}  // namespace editor
