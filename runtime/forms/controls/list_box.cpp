/*
 * Keeps a list of texts with two pieces of state, the selected index and the first index shown,
 * and draws the window of items that starts there. Keys, mouse presses and the SelectedIndex
 * property all end in Select, which reports whether the selection changed and so whether a click
 * is due. The wheel and the scroll bar move only the window, so the selected item can lie out of
 * view.
 */
#include "runtime/forms/controls/list_box.h"

#include <algorithm>

#include "runtime/base/runtime_error.h"

namespace rt {
namespace {

constexpr int kWheelRows = 3;

}  // namespace

void ListBox::Insert(int index, std::string_view text) {
  items_.insert(items_.begin() + index, std::string(text));
  // Inserting at 2 while item 2 is selected makes the selection 3. An empty selection, -1, is
  // below every valid index and stays as it is.
  if (selected_ >= index) ++selected_;
}

bool ListBox::Select(int index) {
  if (index == selected_) return false;
  selected_ = index;
  if (index >= 0) {
    if (index < top_) ScrollTo(index);
    // The item becomes the bottom row: with 5 rows, selecting item 9 puts the top at 5.
    if (index >= top_ + Rows()) ScrollTo(index - Rows() + 1);
  }
  return true;
}

std::optional<std::string> ListBox::Get(TextProperty property) const {
  if (property == TextProperty::Text) return selected_ < 0 ? std::string() : item(selected_);
  return Control::Get(property);
}

std::optional<int> ListBox::Get(NumberProperty property) const {
  if (property == NumberProperty::SelectedIndex) return selected_;
  if (property == NumberProperty::ListCount) return count();
  return Control::Get(property);
}

std::optional<Reaction> ListBox::Set(NumberProperty property, int value) {
  if (property != NumberProperty::SelectedIndex) return Control::Set(property, value);
  if (value < -1 || value >= count()) throw RuntimeError("Invalid property value");
  // Select runs first, so -1 does clear the selection, but it asks for no click.
  return Select(value) && value >= 0 ? Reaction::Click : Reaction::Handled;
}

void ListBox::ScrollTo(int top) {
  // Keeps the last page full: 10 items in 4 rows scroll no further than top 6, and a list that
  // fits stays at 0.
  top_ = std::clamp(top, 0, std::max(count() - Rows(), 0));
}

Reaction ListBox::MoveTo(int index) {
  // An empty list would give std::clamp an upper bound of -1, below its lower one, which it does
  // not allow.
  if (count() == 0) return Reaction::Handled;
  return Select(std::clamp(index, 0, count() - 1)) ? Reaction::Click : Reaction::Handled;
}

int ListBox::NextStartingWith(char letter) const {
  for (int step = 1; step <= count(); ++step) {
    // The search starts after the selection and comes back to it last, so typing a letter again
    // goes round the matching items. With nothing selected it starts at item 0.
    const int index = (std::max(selected_, -1) + step) % count();
    const std::string& text = item(index);
    if (!text.empty() && AsciiLower(text[0]) == letter) return index;
  }
  return -1;
}

void ListBox::Draw(const Paint& p) const {
  const Colours colours = ColoursIn(p.scheme);
  DrawBox(p.screen, p.rect, colours);
  const int width = p.rect.width - 2 - (HasScrollBar() ? 1 : 0);
  for (int row = 0; row < Rows(); ++row) {
    const int index = top_ + row;
    Colours line = colours;
    // A disabled list shows no highlight, though the selection is kept.
    if (index == selected_ && enabled()) {
      line = p.focused ? Colours{p.scheme[Role::FocusFg], p.scheme[Role::FocusBg]}
                       : Colours{p.scheme[Role::SelectionFg], p.scheme[Role::SelectionBg]};
    }
    const int screen_row = p.rect.top + 1 + row;
    // Blanks show only their background: in the list's own foreground they stay the same cells
    // whether or not the list has the focus.
    p.screen.Fill(p.rect.left + 1, screen_row, width, 1, Cell{' ', colours.fg, line.bg});
    // One blank before the text keeps the highlight bar off the frame.
    if (index < count())
      p.screen.PutText(p.rect.left + 2, screen_row,
                       std::string_view(item(index)).substr(0, std::max(width - 1, 0)), line.fg,
                       line.bg);
  }
  if (HasScrollBar()) DrawScrollBar(p, colours);
}

std::optional<CellPosition> ListBox::CaretCell(const Rect& rect) const {
  // Covers both a selection scrolled out of view and -1, which is below every top.
  if (selected_ < top_ || selected_ >= top_ + Rows()) return std::nullopt;
  return CellPosition{std::min(rect.left + 2, rect.left + rect.width - 2),
                      rect.top + 1 + selected_ - top_};
}

void ListBox::DrawScrollBar(const Paint& p, Colours colours) const {
  const int column = p.rect.left + ScrollBarColumn();
  const int first = p.rect.top + 1;
  const int rows = Rows();
  p.screen.Fill(column, first, 1, rows, Cell{glyph::kLightShade, colours.fg, colours.bg});
  // The arrows overwrite the ends of the shaded track, and the thumb is put on what remains
  // between them.
  p.screen.Put(column, first, Cell{glyph::kArrowUp, colours.fg, colours.bg});
  p.screen.Put(column, first + rows - 1, Cell{glyph::kArrowDown, colours.fg, colours.bg});
  const int thumb = ThumbRow();
  if (thumb > 0) p.screen.Put(column, first + thumb, Cell{glyph::kBlock, colours.fg, colours.bg});
}

int ListBox::ThumbRow() const {
  const int track = Rows() - 2;
  if (track <= 0) return -1;
  const int span = count() - Rows();
  if (span <= 0) return -1;
  // Scales the top onto the track, rounded to the nearest row. With 20 items in 8 rows the track
  // is 6 and the span 12, so top 6 gives 1 + (30 + 6) / 12 = 4; tops 0 and 12 give the end rows 1
  // and 6.
  return 1 + (top_ * (track - 1) + span / 2) / span;
}

Reaction ListBox::OnKey(const KeyEvent& key) {
  if (key.ctrl || key.alt) return Reaction::Ignored;
  const int page = std::max(Rows() - 1, 1);
  switch (key.key) {
    case Key::Up:
      return MoveTo(selected_ < 0 ? 0 : selected_ - 1);
    case Key::Down:
      return MoveTo(selected_ + 1);
    case Key::PageUp:
      return MoveTo(selected_ - page);
    case Key::PageDown:
      // Counts from item 0 when nothing is selected; starting from -1 would land one item short.
      return MoveTo(std::max(selected_, 0) + page);
    case Key::Home:
      return MoveTo(0);
    case Key::End:
      return MoveTo(count() - 1);
    case Key::Char:
      if (const char letter = AccessLetter(key.ch)) {
        const int index = NextStartingWith(letter);
        if (index >= 0) return MoveTo(index);
      }
      // A character without a match still stops here and does not reach the form.
      return Reaction::Handled;
    default:
      return Reaction::Ignored;
  }
}

Reaction ListBox::OnMouse(const ControlMouse& m) {
  if (m.action == MouseAction::WheelUp || m.action == MouseAction::WheelDown) {
    ScrollTo(top_ + (m.action == MouseAction::WheelUp ? -kWheelRows : kWheelRows));
    return Reaction::Handled;
  }
  // The press has already selected the item, so the release asks for nothing.
  if (m.action == MouseAction::Release) return Reaction::Handled;
  const int row = m.row - 1;
  if (HasScrollBar() && m.column == ScrollBarColumn() && m.action == MouseAction::Press) {
    if (row == 0) {
      ScrollTo(top_ - 1);
    } else if (row == Rows() - 1) {
      ScrollTo(top_ + 1);
    } else if (row > 0 && row < Rows() - 1 && row != ThumbRow()) {
      // One row less than the window, so at least one item shown before stays in view. A press on
      // the thumb itself does not scroll.
      const int page = std::max(Rows() - 1, 1);
      ScrollTo(top_ + (row < ThumbRow() ? -page : page));
    }
    return Reaction::Handled;
  }
  if (row < 0 || row >= Rows()) return Reaction::Handled;
  const int index = top_ + row;
  if (index >= count()) return Reaction::Handled;
  // The first press has normally selected the item already. A second press on another item is
  // treated as a plain selection.
  if (m.double_press && index == selected_) return Reaction::DoubleClick;
  return Select(index) ? Reaction::Click : Reaction::Handled;
}

}  // namespace rt
