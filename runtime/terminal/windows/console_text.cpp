/*
 * Turns what is to be shown into the two forms a Windows console takes: UTF-16 text for stream
 * output, and character-and-attribute cells for block output. The functions only build their
 * results in memory; the caller does the writing.
 */
#include "runtime/terminal/windows/console_text.h"

#include <algorithm>

#include "runtime/base/cp437.h"
#include "runtime/base/utf8.h"
#include "runtime/screen/monochrome.h"

namespace rt::console {
namespace {

constexpr char16_t kReplacement = 0xfffd;
constexpr std::uint16_t kUnderscore = 0x8000;  // COMMON_LVB_UNDERSCORE

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    if (step.status != Utf8Step::Status::Complete) {
      out += kReplacement;
    } else if (step.code_point >= 0x10000) {
      // A code point past 0xFFFF takes a surrogate pair: U+1F600 leaves 0xF600, whose top ten bits
      // give 0xD83D and low ten 0xDE00.
      out += char16_t(0xd800 + ((step.code_point - 0x10000) >> 10));
      out += char16_t(0xdc00 + ((step.code_point - 0x10000) & 0x3ff));
    } else {
      out += char16_t(step.code_point);
    }
    // At least one byte goes each time, so a step of length 0 cannot loop forever.
    utf8.remove_prefix(std::max<std::size_t>(step.length, 1));
  }
  return out;
}

std::vector<ConsoleCell> ConsoleCells(const Screen& screen, int first_row, int last_row,
                                      bool monochrome) {
  std::vector<ConsoleCell> cells;
  cells.reserve(static_cast<std::size_t>((last_row - first_row + 1) * screen.columns()));
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = 0; column < screen.columns(); ++column) {
      const Cell& cell = screen.At(column, row);
      // Foreground 14 on background 1 gives 0x1E.
      std::uint16_t attributes = (cell.fg & 0x0f) | ((cell.bg & 0x0f) << 4);
      if (monochrome) {
        const MonochromeLook look = MonochromeOf(cell);
        attributes = look.reverse ? 0x70 : 0x07;
        if (look.bold) attributes |= 0x08;
        if (look.underline) attributes |= kUnderscore;
      }
      cells.push_back(
          {.ch = static_cast<char16_t>(Cp437ToUnicode(cell.glyph)), .attributes = attributes});
    }
  }
  return cells;
}

}  // namespace rt::console
