#pragma once

namespace rt {

// Cells of the text screen, counted from 0.
struct CellPosition {
  int column = 0;
  int row = 0;
};

// A width and a height in cells.
struct ScreenSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  // Whether the cell lies in the rectangle; an empty rectangle holds none.
  constexpr bool Contains(int column, int row) const {
    return column >= left && column < left + width && row >= top && row < top + height;
  }
};

}  // namespace rt
