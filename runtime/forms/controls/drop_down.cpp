/*
 * Sizes and places a framed list of menu lines, finds lines by position, direction or letter, and
 * draws them. The box is fixed in the constructor and both LineAt and Draw count rows from it, so
 * what is hit matches what is shown.
 */
#include "runtime/forms/controls/drop_down.h"

#include <algorithm>

namespace rt {

DropDown::DropDown(std::vector<DropDownLine> lines, int column, int row)
    : lines_(std::move(lines)) {
  int widest = 0;
  for (const DropDownLine& line : lines_)
    widest = std::max(widest, static_cast<int>(line.caption.text.size()));
  // A column for the check mark, the caption, a blank, and the frame.
  box_.width = widest + 4;
  box_.height = count() + 2;
  // The outer max wins, so a box wider than the screen starts at column 0.
  box_.left = std::max(std::min(column, kScreenColumns - box_.width), 0);
  box_.top = row;
}

bool DropDown::Choosable(int index) const {
  return index >= 0 && index < count() && line(index).enabled && !line(index).separator;
}

int DropDown::Step(int from, int direction) const {
  // When `from` is a line, the last step comes back to it, so a sole choosable line finds itself.
  // With no lines the loop is skipped and nothing is divided by zero.
  for (int step = 1; step <= count(); ++step) {
    const int index = ((from + step * direction) % count() + count()) % count();
    if (Choosable(index)) return index;
  }
  return -1;
}

int DropDown::LineAt(int column, int row) const {
  const Rect lines{box_.left + 1, box_.top + 1, box_.width - 2, count()};
  return lines.Contains(column, row) ? row - lines.top : -1;
}

int DropDown::WithAccessKey(char letter) const {
  for (int index = 0; index < count(); ++index)
    if (Choosable(index) && line(index).caption.AccessKey() == letter) return index;
  return -1;
}

void DropDown::Draw(Screen& screen, const ColourScheme& scheme, int highlighted) const {
  const Colours menu{scheme[Role::MenuFg], scheme[Role::MenuBg]};
  DrawShadow(screen, box_, scheme);
  DrawBox(screen, box_, menu);
  const int inner = box_.width - 2;
  for (int index = 0; index < count(); ++index) {
    const DropDownLine& l = line(index);
    const int row = box_.top + 1 + index;
    if (l.separator) {
      // The tees replace cells of the side frame, so this has to come after DrawBox.
      screen.Fill(box_.left + 1, row, inner, 1, Cell{glyph::kHorizontal, menu.fg, menu.bg});
      screen.Put(box_.left, row, Cell{glyph::kTeeRight, menu.fg, menu.bg});
      screen.Put(box_.left + box_.width - 1, row, Cell{glyph::kTeeLeft, menu.fg, menu.bg});
      continue;
    }
    Colours colours = index == highlighted
                          ? Colours{scheme[Role::MenuHighlightFg], scheme[Role::MenuHighlightBg]}
                          : menu;
    // Only the foreground changes, so a disabled line can still show the highlight bar.
    if (!l.enabled) colours.fg = scheme[Role::DisabledFg];
    screen.Fill(box_.left + 1, row, inner, 1, Cell{' ', colours.fg, colours.bg});
    if (l.checked) screen.Put(box_.left + 1, row, Cell{glyph::kCheck, colours.fg, colours.bg});
    DrawCaption(screen, box_.left + 2, row, l.caption, inner - 1, colours,
                l.enabled ? scheme[Role::HighlightAccessKey] : colours.fg);
  }
}

}  // namespace rt
