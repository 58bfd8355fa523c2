/*
 * Works out screen cells from a form's design, so tests can click or read without fixed
 * coordinates.
 */
#include "tests/support/form_geometry.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tests {

rt::CellPosition ClientOrigin(const rt::FormDesign& form) {
  const bool has_menu = std::any_of(form.controls.begin(), form.controls.end(),
                                    [](const auto& c) { return c.kind == rt::Kind::MenuTitle; });
  // A form at column 10, row 4 gives 11, 5 without menus and 11, 6 with them.
  return {form.form.outer.left + 1, form.form.outer.top + 1 + (has_menu ? 1 : 0)};
}

rt::CellPosition TextCell(const rt::FormDesign& form, std::string_view control, int item) {
  const int place = rt::PlaceOf(form, control);
  // Controls have places from 1 up, so anything lower is refused before At is reached.
  if (place <= 0) throw std::invalid_argument("no control " + std::string(control));
  const rt::ControlDesign& design = form.At(place);
  const rt::CellPosition origin = ClientOrigin(form);
  const int inside = design.kind == rt::Kind::Label ? 0 : 1;  // within the control's frame
  return {origin.column + design.rect.left + inside, origin.row + design.rect.top + inside + item};
}

rt::CellPosition TitleBarCell(const rt::FormDesign& form) {
  // Left 10 and width 30 give column 25.
  return {form.form.outer.left + form.form.outer.width / 2, form.form.outer.top};
}

}  // namespace tests
