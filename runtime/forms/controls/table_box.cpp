/*
 * Shows a table in a modal box, lets keys and mouse highlight, scroll and sort its rows, and
 * answers with the chosen row or kNoRowChosen. Two kinds of index run through the code:
 * highlighted_ and top_ are places in the shown order, while the entries of order_ are rows of the
 * view. Sorting rearranges order_ and leaves the view's rows as they are. After a key, a click or
 * a sort the highlight changes through MoveTo, which keeps it within the table and scrolls it into
 * view. The handlers return nothing while the box is to stay open.
 */
#include "runtime/forms/controls/table_box.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <string>
#include <string_view>

#include "runtime/base/ascii_case.h"
#include "runtime/screen/drawing.h"

namespace rt {
namespace {

constexpr Colours kBoxColours{0, 7};
// Headings in the colour of the forms' captions over their boxes.
constexpr std::uint8_t kHeadingFg = 1;
// A marked text: the bright form of black on white, which shows bold without colours.
constexpr std::uint8_t kMarkFg = 9;
constexpr int kColumnGap = kTableColumnGap;
constexpr int kMargin = 2;  // the frame and a blank, each side
constexpr int kChrome = 4;  // title bar, headings, the line of notes and the bottom frame
constexpr int kWheelRows = 3;

// The text fitted to its column: cut, and padded on the side away from its alignment.
std::string Fitted(const std::string& text, const TableColumn& column) {
  const auto width = static_cast<std::size_t>(column.width);
  std::string fitted = text.substr(0, width);
  // The cut above keeps this subtraction from wrapping below zero: "abc" in a column of 6 gets 3
  // blanks.
  const std::string pad(width - fitted.size(), ' ');
  return column.right_aligned ? pad + fitted : fitted + pad;
}

// The whole number in a cell, with blanks around it skipped. The rest must be digits with at most
// a leading minus: " 42 " gives 42, while "1.5", "+3", an empty cell and a value too large for
// long long give nothing.
std::optional<long long> NumberIn(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  long long value = 0;
  const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || last != text.data() + text.size()) return std::nullopt;
  return value;
}

// Letters whatever their case, as the letter keys find rows.
bool TextBefore(std::string_view a, std::string_view b) {
  // Bytes compare as unsigned, so that those from 0x80 up come after ASCII whether or not char is
  // signed.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(AsciiLower(x)) < static_cast<unsigned char>(AsciiLower(y));
  });
}

}  // namespace

TableBox::TableBox(const TableView& view, const Rect& within) : view_(view) {
  // At least one row is shown, even for an empty table or an area too low for it. In an area 25
  // high, 30 rows give 25 - 4 = 21 shown rows and a box of 25.
  shown_rows_ = std::clamp(Count(), 1, std::max(within.height - kChrome, 1));
  box_.width = std::min(TableTextWidth(view) + 2 * kMargin, within.width);
  box_.height = shown_rows_ + kChrome;
  box_.left = within.left + std::max((within.width - box_.width) / 2, 0);
  box_.top = within.top + std::max((within.height - box_.height) / 2, 0);
  order_.resize(view.rows.size());
  std::iota(order_.begin(), order_.end(), 0);
  // This only marks the column as sorted; order_ keeps the order in which the view brings its
  // rows.
  sort_column_ = view.sorted_by;
  // An empty table is handled apart, since std::clamp must not get an upper bound of -1 under a
  // lower bound of 0.
  highlighted_ = Count() == 0 ? kNoRowChosen : std::clamp(view.highlighted, 0, Count() - 1);
  // Called for its scrolling: a highlight below the first page moves top_.
  MoveTo(highlighted_);
}

// Compares two rows of the view, not places in the shown order, by sort_column_, which must name a
// column by then. A row too short to have that cell counts as having an empty one.
bool TableBox::Before(int a, int b) const {
  const auto cell = [&](int row) -> std::string_view {
    const auto& cells = view_.rows[static_cast<std::size_t>(row)];
    const auto column = static_cast<std::size_t>(sort_column_);
    return column < cells.size() ? std::string_view(cells[column].text) : std::string_view();
  };
  // Two numbers compare by value, so 9 comes before 10, which as text would be the other way
  // round. Two cells without numbers fall through to the text comparison.
  if (view_.columns[static_cast<std::size_t>(sort_column_)].right_aligned) {
    const auto x = NumberIn(cell(a));
    const auto y = NumberIn(cell(b));
    if (x && y) return *x < *y;
    if (x || y) return y.has_value();  // a cell without a number after those with one
  }
  return TextBefore(cell(a), cell(b));
}

void TableBox::SortBy(int column, bool falling) {
  if (view_.columns.empty() || Count() == 0) return;
  // Taken before order_ changes, so that the highlight can follow its row to the new place.
  const int row = highlighted();
  // Set before the sort, because Before reads it.
  sort_column_ = column;
  falling_ = falling;
  // Rows that tie keep the view's order, whichever way the sort goes.
  std::iota(order_.begin(), order_.end(), 0);
  // Falling order swaps the arguments instead of reversing the result, which would also reverse
  // the ties.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return falling ? Before(b, a) : Before(a, b); });
  // The search finds the row, since order_ holds each row of the view once.
  MoveTo(static_cast<int>(std::find(order_.begin(), order_.end(), row) - order_.begin()));
}

// The gaps between columns belong to no column and give -1, as do the cells outside the table's
// text.
int TableBox::ColumnAt(int screen_column) const {
  int left = TextLeft();
  for (std::size_t i = 0; i < view_.columns.size(); ++i) {
    const int width = view_.columns[i].width;
    if (screen_column >= left && screen_column < left + width) return static_cast<int>(i);
    left += width + kColumnGap;
  }
  return -1;
}

// Callers may pass a place beyond either end; it is clamped. The window scrolls no further than
// needed: with 10 rows shown from top_ 0, going to place 12 sets top_ to 12 - 10 + 1 = 3.
void TableBox::MoveTo(int index) {
  if (Count() == 0) return;
  highlighted_ = std::clamp(index, 0, Count() - 1);
  if (highlighted_ < top_) top_ = highlighted_;
  if (highlighted_ >= top_ + shown_rows_) top_ = highlighted_ - shown_rows_ + 1;
}

int TableBox::NextStartingWith(char letter) const {
  // The first column of text, not of numbers, names the rows.
  std::size_t named = 0;
  while (named + 1 < view_.columns.size() && view_.columns[named].right_aligned) ++named;
  // Starts after the highlighted row and wraps, reaching that row itself last, so repeating a
  // letter walks through its matches. The letter must be in lower case, and the result is a place
  // in the shown order.
  for (int step = 1; step <= Count(); ++step) {
    const int index = (highlighted_ + step) % Count();
    const auto& row = view_.rows[static_cast<std::size_t>(order_[index])];
    if (named < row.size() && !row[named].text.empty() && AsciiLower(row[named].text[0]) == letter)
      return index;
  }
  return kNoRowChosen;
}

void TableBox::Draw(Screen& screen, const ColourScheme& scheme) const {
  DrawShadow(screen, box_, scheme);
  DrawBox(screen, box_, kBoxColours);
  DrawTitleBar(screen, box_, view_.title,
               {scheme[Role::ActiveTitleFg], scheme[Role::ActiveTitleBg]}, box_.left + 1);
  DrawHeadings(screen);
  for (int row = 0; row < shown_rows_ && top_ + row < Count(); ++row)
    DrawRow(screen, scheme, top_ + row);
  int column = TextLeft();
  const int note_row = FirstRowOnScreen() + shown_rows_;
  const int row = highlighted();
  // The highlighted row's own note, if it has one, replaces the table's general note; row_notes
  // may be shorter than the rows.
  const bool own_note = row >= 0 && static_cast<std::size_t>(row) < view_.row_notes.size() &&
                        !view_.row_notes[static_cast<std::size_t>(row)].empty();
  for (const TableText& piece :
       own_note ? view_.row_notes[static_cast<std::size_t>(row)] : view_.note) {
    const int room = TextLeft() + TextWidth() - column;
    // A negative room would turn into a huge length in substr and cut nothing.
    if (room <= 0) break;
    screen.PutText(column, note_row, std::string_view(piece.text).substr(0, room),
                   piece.marked ? kMarkFg : kBoxColours.fg, kBoxColours.bg);
    column += static_cast<int>(piece.text.size());
  }
}

void TableBox::DrawHeadings(Screen& screen) const {
  int column = TextLeft();
  for (std::size_t i = 0; i < view_.columns.size(); ++i) {
    const TableColumn& heading = view_.columns[i];
    PutInColumn(screen, column, box_.top + 1, std::string(heading.heading), heading,
                {kHeadingFg, kBoxColours.bg});
    if (static_cast<int>(i) == sort_column_) {
      // Beside the heading's text, in its column or in the gap next to it.
      const int length = std::min(static_cast<int>(heading.heading.size()), heading.width);
      // With a width of 8 and a heading of 4 letters, a right-aligned heading fills cells 4 to 7
      // and the arrow goes to cell 3; a left-aligned one has it in cell 4.
      const int at = heading.right_aligned ? column + heading.width - length - 1 : column + length;
      // A right-aligned first heading that fills its column would put the arrow left of the text
      // area; it is then left out.
      if (at >= TextLeft() && at < TextLeft() + TextWidth())
        screen.Put(
            at, box_.top + 1,
            Cell{falling_ ? glyph::kArrowDown : glyph::kArrowUp, kHeadingFg, kBoxColours.bg});
    }
    column += heading.width + kColumnGap;
  }
}

void TableBox::DrawRow(Screen& screen, const ColourScheme& scheme, int index) const {
  const bool highlight = index == highlighted_;
  const Colours plain =
      highlight ? Colours{scheme[Role::FocusFg], scheme[Role::FocusBg]} : kBoxColours;
  const std::uint8_t mark_fg = highlight ? scheme[Role::HighlightAccessKey] : kMarkFg;
  const int screen_row = FirstRowOnScreen() + index - top_;
  // Filled from frame to frame before the texts, so that the highlight also covers the margins,
  // the gaps and any cells the row lacks.
  screen.Fill(box_.left + 1, screen_row, box_.width - 2, 1, Cell{' ', plain.fg, plain.bg});
  const auto& cells = view_.rows[static_cast<std::size_t>(order_[index])];
  int column = TextLeft();
  for (std::size_t i = 0; i < view_.columns.size() && i < cells.size(); ++i) {
    const TableColumn& design = view_.columns[i];
    PutInColumn(screen, column, screen_row, cells[i].text, design,
                {cells[i].marked ? mark_fg : plain.fg, plain.bg});
    column += design.width + kColumnGap;
  }
}

void TableBox::PutInColumn(Screen& screen, int column, int row, const std::string& text,
                           const TableColumn& design, Colours colours) const {
  // Columns may together be wider than the box, so the text is also cut at the right end of the
  // text area.
  const int room = TextLeft() + TextWidth() - column;
  if (room <= 0) return;
  // The view points into the temporary string from Fitted, which lives only until this statement
  // ends.
  screen.PutText(column, row, std::string_view(Fitted(text, design)).substr(0, room), colours.fg,
                 colours.bg);
}

Rect TableBox::Area() const {
  return WithShadow(box_);
}

std::optional<CellPosition> TableBox::CaretCell() const {
  if (Count() == 0) return std::nullopt;
  return CellPosition{TextLeft(), FirstRowOnScreen() + highlighted_ - top_};
}

std::vector<KeyHint> TableBox::KeyHints() const {
  return {{"Enter", "Choose", {.key = Key::Enter}},
          {"F3", "Sort", {.key = Key::F3}},
          {"Esc", "Close", {.key = Key::Esc}}};
}

std::optional<int> TableBox::OnKey(const KeyEvent& key) {
  if (key.ctrl || key.alt) return std::nullopt;
  const int columns = static_cast<int>(view_.columns.size());
  // One row less than is shown, so that a page step keeps a row in common: 10 shown rows move by
  // 9.
  const int page = std::max(shown_rows_ - 1, 1);
  switch (key.key) {
    case Key::Up:
      MoveTo(highlighted_ - 1);
      break;
    case Key::Down:
      MoveTo(highlighted_ + 1);
      break;
    case Key::PageUp:
      MoveTo(highlighted_ - page);
      break;
    case Key::PageDown:
      MoveTo(highlighted_ + page);
      break;
    case Key::Home:
      MoveTo(0);
      break;
    case Key::End:
      MoveTo(Count() - 1);
      break;
    case Key::Enter:
      return highlighted();
    case Key::F3:
      if (key.shift) {
        // Shift+F3 turns the direction round on the same column, or on the first one when none is
        // sorted yet.
        SortBy(std::max(sort_column_, 0), !falling_);
      } else if (columns > 0) {
        // From -1 this goes to column 0, and from the last column back to 0; the check above keeps
        // the remainder from dividing by zero.
        SortBy((sort_column_ + 1) % columns, false);
      }
      break;
    case Key::Esc:
      return kNoRowChosen;
    case Key::Char:
      if (const char letter = AccessLetter(key.ch)) {
        if (const int index = NextStartingWith(letter); index != kNoRowChosen) MoveTo(index);
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<int> TableBox::OnMouse(const MouseEvent& mouse, bool double_press) {
  if (mouse.action == MouseAction::WheelUp || mouse.action == MouseAction::WheelDown) {
    // The wheel moves the highlight, and the window scrolls only when the highlight would leave
    // it.
    MoveTo(highlighted_ + (mouse.action == MouseAction::WheelUp ? -kWheelRows : kWheelRows));
    return std::nullopt;
  }
  if (mouse.action != MouseAction::Press || mouse.button != 0) return std::nullopt;
  if (mouse.column <= box_.left || mouse.column >= box_.left + box_.width - 1) return std::nullopt;
  if (mouse.row == box_.top + 1) {
    // A press on the column already sorted rising makes it falling; otherwise the column is sorted
    // rising.
    if (const int column = ColumnAt(mouse.column); column >= 0)
      SortBy(column, column == sort_column_ && !falling_);
    return std::nullopt;
  }
  const int row = mouse.row - FirstRowOnScreen();
  if (row < 0 || row >= shown_rows_ || top_ + row >= Count()) return std::nullopt;
  const int index = top_ + row;
  // The first press of a double click has moved the highlight here, so the second one chooses the
  // row. If the first fell on another row, this press only moves the highlight.
  if (double_press && index == highlighted_) return highlighted();
  MoveTo(index);
  return std::nullopt;
}

}  // namespace rt
