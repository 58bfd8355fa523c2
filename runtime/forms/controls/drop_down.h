#pragma once

#include <vector>

#include "runtime/screen/caption.h"
#include "runtime/screen/colour_scheme.h"
#include "runtime/screen/drawing.h"
#include "runtime/screen/screen.h"

namespace rt {

struct DropDownLine {
  Caption caption;
  int place = 0;  // the menu item's place in its form, or the window menu's command
  bool enabled = true;
  bool checked = false;
  bool separator = false;
};

// A framed column of menu lines under a menu title, drawn in the menu colours with a shadow.
// Lines count from 0; only enabled lines that are not separators can be chosen.
class DropDown {
 public:
  // The frame's top-left corner goes at (column, row), moved left where the screen ends.
  DropDown(std::vector<DropDownLine> lines, int column, int row);

  const Rect& box() const { return box_; }
  const DropDownLine& line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  bool Choosable(int index) const;
  int First() const { return Step(-1, 1); }
  // The next choosable line from `from` in `direction` (+1 or -1), wrapping; -1 when none.
  int Step(int from, int direction) const;
  int LineAt(int column, int row) const;  // -1 outside the lines
  int WithAccessKey(char letter) const;   // -1 when no choosable line has it

  void Draw(Screen& screen, const ColourScheme& scheme, int highlighted) const;

 private:
  int count() const { return static_cast<int>(lines_.size()); }

  std::vector<DropDownLine> lines_;
  Rect box_;
};

}  // namespace rt
