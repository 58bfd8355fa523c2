#pragma once

#include <string_view>

#include "runtime/forms/form_design.h"
#include "runtime/terminal/terminal.h"

namespace tests {

// Where the forms runtime draws a form's controls, worked out from its design: a frame of one
// cell around the form, the title bar on the frame's top row, and the menu bar below it where
// the form has menus.
rt::CellPosition ClientOrigin(const rt::FormDesign& form);

// The first cell of a text box's text, of a label's caption, or of row `item` of a list box.
rt::CellPosition TextCell(const rt::FormDesign& form, std::string_view control, int item = 0);

// A cell of a form's title bar clear of its window menu: the middle of the bar.
rt::CellPosition TitleBarCell(const rt::FormDesign& form);

}  // namespace tests
