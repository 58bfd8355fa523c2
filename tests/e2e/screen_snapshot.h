#pragma once

#include <string>
#include <vector>

#include "tests/harness/vt_screen.h"

namespace e2e {

// The whole emulated screen, a row a text of each cell's glyph and colours, for comparing one
// screen with another. A blank's foreground cannot be seen, so it is left out.
inline std::vector<std::string> Snapshot(const harness::VtScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 0; row < screen.Rows(); ++row) {
    std::string cells;
    for (int column = 0; column < screen.Columns(); ++column) {
      const harness::VtCell cell = screen.At(column, row);
      const int fg = cell.text == " " ? harness::kDefaultColour : cell.fg;
      cells += cell.text + ' ' + std::to_string(fg) + '/' + std::to_string(cell.bg) + ' ';
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace e2e
