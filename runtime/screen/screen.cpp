#include "runtime/screen/screen.h"

#include "runtime/screen/cp437.h"

namespace rt {

void Screen::PutText(int column, int row, std::string_view bytes, std::uint8_t fg,
                     std::uint8_t bg) {
  for (unsigned char byte : bytes) Put(column++, row, Cell{byte, fg, bg});
}

void Screen::Fill(int column, int row, int width, int height, Cell cell) {
  for (int r = row; r < row + height; ++r)
    for (int c = column; c < column + width; ++c) Put(c, r, cell);
}

std::string Screen::RowText(int row) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) AppendUtf8(text, Cp437ToUnicode(At(c, row).glyph));
  return text;
}

}  // namespace rt
