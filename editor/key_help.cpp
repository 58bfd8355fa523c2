#include "editor/key_help.h"

#include "editor/ship_form.h"
#include "editor/weapons_form.h"

namespace editor {

// At most nine lines, so that the box, as every other, fits in the rows of the forms.
const std::string_view kHelpText =
    "Tab, Shift+Tab  next / previous box      F10        the menu bar\r"
    "Up, Down, PgUp  pick a ship in the list  Alt+F      File: Save, Exit\r"
    "typing          replaces the selection   Alt+W      Weapons\r"
    "Shift+arrows    select text              Alt+A      About\r"
    "Enter, Space    press the button         F6         the other form\r"
    "Y, N, Esc       answer a box             Alt+Space  the window menu\r"
    "Esc, a letter   the same as Alt+letter   F2         all ships at a glance\r"
    "F5 takes the file's changes; Ctrl+L redraws; Ctrl+Z suspends (fg resumes)\r"
    "Mouse: click a ship, a box, a button, a menu or a key on the last row";
const std::string_view kHelpTitle = "Keys and mouse";

namespace {

constexpr rt::KeyEvent Alt(char32_t letter) {
  return {.key = rt::Key::Char, .ch = letter, .alt = true};
}

}  // namespace

// The Weapons form has no menu bar: in front, it offers its buttons instead.
std::vector<rt::KeyHint> KeyHints() {
  return {
      {"F1", "Help", {.key = rt::Key::F1}},
      {"F10", "Menu", {.key = rt::Key::F10}, &kShipForm},
      {"Alt+F", "File", Alt(U'f'), &kShipForm},
      {"Alt+W", "Weapons", Alt(U'w'), &kShipForm},
      {"Alt+P", "Prev", Alt(U'p'), &kWeaponsForm},
      {"Alt+N", "Next", Alt(U'n'), &kWeaponsForm},
      {"Alt+D", "Done", Alt(U'd'), &kWeaponsForm},
      {"F6", "Next form", {.key = rt::Key::F6}},
      {"F2", "Ships", kShipsKey, &kShipForm},
      {"F5", "Reload", kReloadKey, &kShipForm},
  };
}

}  // namespace editor
