/*
 * Lays out the visible menu titles from left to right and builds the drop-down of a title from the
 * entries whose parent is its place. Titles are copied in the constructor, but LinesOf reads the
 * controls at each call through a stored reference, so the vector must outlive the bar. Index
 * arguments count titles shown, not places in the form.
 */
#include "runtime/forms/controls/menu_bar.h"

#include "runtime/forms/controls/menu_entry.h"

namespace rt {

MenuBar::MenuBar(const std::vector<std::unique_ptr<Control>>& controls, int column, int row,
                 int width)
    : controls_(controls), column_(column), row_(row), width_(width) {
  int next = column + 1;
  // Place 0 is not read here or in LinesOf; every later place must hold a control, since it is
  // dereferenced unchecked.
  for (std::size_t place = 1; place < controls.size(); ++place) {
    const Control& entry = *controls[place];
    if (entry.kind() != Kind::MenuTitle || !entry.visible()) continue;
    Title title{static_cast<int>(place), entry.shown_caption(), entry.enabled(), next, 0};
    // One blank on each side of the caption: on a bar at column 0, titles of 4 and 5 letters start
    // at 1 and 7.
    title.width = static_cast<int>(title.caption.text.size()) + 2;
    next += title.width;
    titles_.push_back(std::move(title));
  }
}

int MenuBar::TitleAt(int column, int row) const {
  for (int index = 0; index < count(); ++index)
    if (Rect{title(index).column, row_, title(index).width, 1}.Contains(column, row)) return index;
  return -1;
}

int MenuBar::WithAccessKey(char letter) const {
  for (int index = 0; index < count(); ++index)
    if (title(index).enabled && title(index).caption.AccessKey() == letter) return index;
  return -1;
}

std::vector<DropDownLine> MenuBar::LinesOf(int index) const {
  std::vector<DropDownLine> lines;
  const int title_place = title(index).place;
  for (std::size_t place = 1; place < controls_.size(); ++place) {
    const Control& entry = *controls_[place];
    if (entry.design().parent != title_place || !entry.visible()) continue;
    // This test has to precede the static_cast, which checks nothing itself: only these kinds are
    // treated as MenuEntry.
    if (entry.kind() != Kind::MenuItem && entry.kind() != Kind::MenuSeparator) continue;
    const auto& item = static_cast<const MenuEntry&>(entry);
    lines.push_back({item.shown_caption(), static_cast<int>(place), item.enabled(), item.checked(),
                     item.separator()});
  }
  return lines;
}

bool MenuBar::HasItems(int index) const {
  // Separators count too, so a menu of nothing else still has items.
  return !LinesOf(index).empty();
}

DropDown MenuBar::DropDownOf(int index) const {
  return DropDown(LinesOf(index), title(index).column, row_ + 1);
}

void MenuBar::Draw(Screen& screen, const ColourScheme& scheme, int highlighted) const {
  const Colours menu{scheme[Role::MenuFg], scheme[Role::MenuBg]};
  screen.Fill(column_, row_, width_, 1, Cell{' ', menu.fg, menu.bg});
  for (int index = 0; index < count(); ++index) {
    const Title& t = title(index);
    Colours colours = index == highlighted
                          ? Colours{scheme[Role::MenuHighlightFg], scheme[Role::MenuHighlightBg]}
                          : menu;
    if (!t.enabled) colours.fg = scheme[Role::DisabledFg];
    const int room = column_ + width_ - t.column;
    // Titles run left to right, so once one starts past the bar's end the rest do too.
    if (room <= 0) break;
    screen.Fill(t.column, row_, std::min(t.width, room), 1, Cell{' ', colours.fg, colours.bg});
    // The caption starts one cell into the title, which leaves one cell less of the room.
    DrawCaption(screen, t.column + 1, row_, t.caption, room - 1, colours,
                t.enabled ? scheme[Role::HighlightAccessKey] : colours.fg);
  }
}

}  // namespace rt
