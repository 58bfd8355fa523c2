#include "editor/key_help.h"

namespace editor {

// At most nine lines, so that the box, as every other, fits in the rows of the forms.
const std::string_view kHelpText =
    "Tab, Shift+Tab  next / previous box      F10        the menu bar\r"
    "Up, Down, PgUp  pick a ship in the list  Alt+F      File: Save, Exit\r"
    "typing          replaces the selection   Alt+W      Weapons\r"
    "Shift+arrows    select text              Alt+A      About\r"
    "Enter, Space    press the button         F6         the other form\r"
    "Y, N, Esc       answer a box             Alt+Space  the window menu\r"
    "Esc, then a letter: the same as Alt and that letter\r"
    "Ctrl+L redraws the screen; Ctrl+Z suspends, fg brings the editor back\r"
    "Mouse: click a ship, a box, a button, a menu or a key on the last row";
const std::string_view kHelpTitle = "Keys and mouse";

std::vector<rt::KeyHint> KeyHints() {
  return {
      {"F1", "Help", {.key = rt::Key::F1}},
      {"F10", "Menu", {.key = rt::Key::F10}},
      {"Alt+F", "File", {.key = rt::Key::Char, .ch = U'f', .alt = true}},
      {"Alt+W", "Weapons", {.key = rt::Key::Char, .ch = U'w', .alt = true}},
      {"F6", "Next form", {.key = rt::Key::F6}},
  };
}

}  // namespace editor
