#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/geometry.h"

namespace rt {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr Rect kScreenRect{0, 0, kScreenColumns, kScreenRows};
// The largest screen: far beyond any real terminal, and small enough that its cells fit in memory
// and their count in an int. A larger terminal shows a screen of this size at its top-left.
inline constexpr int kMaxScreenColumns = 1000;
inline constexpr int kMaxScreenRows = 1000;

// A size held to 0..the largest screen.
constexpr ScreenSize CappedScreenSize(ScreenSize size) {
  const auto hold = [](int n, int most) { return n < 0 ? 0 : n > most ? most : n; };
  return {hold(size.columns, kMaxScreenColumns), hold(size.rows, kMaxScreenRows)};
}

// One character cell: a code page 437 byte, two colours of the 16-colour palette, and whether it
// is plain text, never an access key, which a terminal without colour then shows without the
// underline that the access keys' colours stand for. Cells compare by glyph and colours: the
// mark changes only how a colour shows, and renderers compare cells by how they show.
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool plain = false;
  friend bool operator==(const Cell& a, const Cell& b) {
    return a.glyph == b.glyph && a.fg == b.fg && a.bg == b.bg;
  }
};

// The text screen that everything draws into and the terminal driver shows: the 80x25 of the
// forms, or as large as the terminal. Writes outside the screen are clipped.
class Screen {
 public:
  Screen() : Screen(kScreenColumns, kScreenRows) {}
  // A size beyond the largest screen's is held to it.
  Screen(int columns, int rows) : Screen(CappedScreenSize({columns, rows})) {}

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
  void Put(int column, int row, Cell cell) {
    if (Inside(column, row)) cells_[Index(column, row)] = cell;
  }
  // Writes the bytes of a text from (column, row) rightwards, one cell each.
  void PutText(int column, int row, std::string_view bytes, std::uint8_t fg, std::uint8_t bg);
  void Fill(int column, int row, int width, int height, Cell cell);

  // The glyphs of a row as UTF-8, for tests and screenshots.
  std::string RowText(int row) const;

  bool Inside(int column, int row) const {
    return Rect{0, 0, columns_, rows_}.Contains(column, row);
  }
  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  explicit Screen(ScreenSize capped)
      : columns_(capped.columns),
        rows_(capped.rows),
        cells_(static_cast<std::size_t>(capped.columns) * static_cast<std::size_t>(capped.rows)) {}
  int Index(int column, int row) const { return row * columns_ + column; }
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace rt
