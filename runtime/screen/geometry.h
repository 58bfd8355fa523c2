#pragma once

namespace rt {

// Cells of the text screen, counted from 0.
struct CellPosition {
  int column = 0;
  int row = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

}  // namespace rt
