#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/screen/screen.h"

namespace rt::console {

// The renderer's UTF-8 as the UTF-16 that the console's wide-character output takes; what is not
// well-formed UTF-8 becomes U+FFFD, one for each piece the decoder drops.
std::u16string Utf8ToUtf16(std::string_view utf8);

// A cell as the console's cell interface takes it (CHAR_INFO): a UTF-16 character and the
// attributes, foreground in the low four bits and background in the next four, in the same
// order of colours as the screen's palette.
struct ConsoleCell {
  char16_t ch = u' ';
  std::uint16_t attributes = 0x07;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// The cells of rows first_row..last_row of the screen, row by row. Monochrome: light grey on
// black, reverse video as black on light grey, bold as bright, underline as the console's.
std::vector<ConsoleCell> ConsoleCells(const Screen& screen, int first_row, int last_row,
                                      bool monochrome = false);

}  // namespace rt::console
