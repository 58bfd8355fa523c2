#pragma once

#include "runtime/forms/form_design.h"

namespace editor {

// The editor's main window and start form: the ship list, the eight boxes of the current
// ship, the Weapons button and the File and About menus.
extern const rt::FormDesign kShipForm;

// The exit box; Yes ends the program at once, without saving.
void AskExit(rt::Runtime& runtime);

}  // namespace editor
