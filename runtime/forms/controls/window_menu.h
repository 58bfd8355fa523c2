#pragma once

#include "runtime/forms/controls/drop_down.h"
#include "runtime/forms/form_design.h"

namespace rt {

// What the window menu of a form with a control box offers.
enum class WindowCommand : std::uint8_t { Close };

// The window menu as it drops from the control box of a form at `outer`. Each line's place is
// the WindowCommand it runs.
DropDown WindowMenu(const Rect& outer);

// The cells of the control box on the form's title bar.
Rect ControlBoxCells(const Rect& outer);

}  // namespace rt
