#include "runtime/screen/screen.h"

#include <algorithm>

#include "runtime/base/cp437.h"

namespace rt {

void Screen::PutText(int column, int row, std::string_view bytes, std::uint8_t fg,
                     std::uint8_t bg) {
  for (unsigned char byte : bytes) Put(column++, row, Cell{byte, fg, bg});
}

void Screen::Fill(int column, int row, int width, int height, Cell cell) {
  // Clipped once, then filled a row at a time: the desktop and every frame go through here.
  const int left = std::max(column, 0);
  const int right = std::min(column + width, columns_);
  const int top = std::max(row, 0);
  const int bottom = std::min(row + height, rows_);
  if (left >= right) return;
  for (int r = top; r < bottom; ++r) {
    const auto start = cells_.begin() + Index(left, r);
    std::fill(start, start + (right - left), cell);
  }
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) AppendUtf8(text, Cp437ToUnicode(At(c, row).glyph));
  return text;
}

}  // namespace rt
