/*
 * Holds the words of the help box and builds the key hints for the terminal's last row. In the
 * pages, adjacent string literals run together into one string, \r parts the lines, and only a
 * comma starts the next page, so a dropped or stray comma joins or splits pages. KeyHints pairs
 * each label with the key event it stands for, and names a form where the hint belongs to that
 * form alone.
 */
#include "editor/key_help.h"

#include "editor/ship_form.h"
#include "editor/weapons_form.h"

namespace editor {

// Each page at most nine lines, so that its box, as every other, fits in the rows of the forms.
const std::vector<std::string_view> kHelpPages = {
    "Tab, Shift+Tab  next / previous box      F10        the menu bar\r"
    "Up, Down, PgUp  pick a ship in the list  Alt+F      File: Save, Exit\r"
    "typing          replaces the selection   Alt+W      Weapons\r"
    "Shift+arrows    select text              Alt+A      About\r"
    "Enter, Space    press the button         F6         the other form\r"
    "Y, N, Esc       answer a box             F2         all ships; F3 sorts\r"
    "Esc, a letter   the same as Alt+letter   Alt+Space  the window menu\r"
    "Ctrl+U or Alt+Backspace undo, Ctrl+Y redo; Ctrl+R: the backup's value\r"
    "F5 the file's changes; Ctrl+L redraws; Ctrl+Z suspends; F1: more help",

    "Mouse: click a ship, a box, a button, a menu or a key on the last row.\r"
    "Modified (on the last row): there are edits not yet saved.\r"
    "Changed on disk: another program has written the file since.\r"
    "The first save that changes the file keeps it as it was in a backup,\r"
    "its name with .orig added (FLIGHT.OVL.orig), made once, never replaced.\r"
    "F2 marks (bright, or bold) each value that differs from the backup's.\r"
    "A ship value outside 1..31999, or a box without a number, is stored\r"
    "as 32000; a projectile count above 255 as 255. After Ctrl+Z, fg resumes.",
};
const std::string_view kHelpTitle = "Keys and mouse";

namespace {

// Takes the letter in lower case, as the calls below pass it; the members not named here keep
// their defaults.
constexpr rt::KeyEvent Alt(char32_t letter) {
  return {.key = rt::Key::Char, .ch = letter, .alt = true};
}

}  // namespace

// The Weapons form has no menu bar: in front, it offers its buttons instead.
std::vector<rt::KeyHint> KeyHints() {
  // F1 and F6 name no form, so they are tied to neither. F5 and F2 take their events from the
  // header's constants: a key changed there needs its label changed here by hand.
  return {
      {"F1", "Help", {.key = rt::Key::F1}},
      {"F10", "Menu", {.key = rt::Key::F10}, &kShipForm},
      {"Alt+F", "File", Alt(U'f'), &kShipForm},
      {"Alt+W", "Weapons", Alt(U'w'), &kShipForm},
      {"Alt+P", "Prev", Alt(U'p'), &kWeaponsForm},
      {"Alt+N", "Next", Alt(U'n'), &kWeaponsForm},
      {"Alt+D", "Done", Alt(U'd'), &kWeaponsForm},
      {"F5", "Reload", kReloadKey, &kShipForm},
      {"F2", "Ships", kShipsKey, &kShipForm},
      {"F6", "Next form", {.key = rt::Key::F6}},
  };
}

}  // namespace editor
