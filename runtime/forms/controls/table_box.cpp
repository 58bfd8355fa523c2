/*
 * Shows a table in a framed box and turns keys and mouse presses into either a row index or
 * kNoRowChosen. The constructor fixes the box's size and place once; afterwards only the highlight
 * and the first row shown change, and both change together in MoveTo. Drawing, the caret and mouse
 * hits share the same row arithmetic, screen row = FirstRowOnScreen() + index - top_, so a change
 * to the layout must reach all three. An empty table is a valid state in which the highlight is
 * kNoRowChosen.
 */
#include "runtime/forms/controls/table_box.h"

#include <algorithm>
#include <string>

#include "runtime/base/ascii_case.h"
#include "runtime/screen/drawing.h"

namespace rt {
namespace {

constexpr Colours kBoxColours{0, 7};
// Headings in the colour of the forms' captions over their boxes.
constexpr std::uint8_t kHeadingFg = 1;
// A marked text: the bright form of black on white, which shows bold without colours.
constexpr std::uint8_t kMarkFg = 9;
constexpr int kColumnGap = 2;
constexpr int kMargin = 2;  // the frame and a blank, each side
constexpr int kChrome = 4;  // title bar, headings, the line of notes and the bottom frame
constexpr int kWheelRows = 3;

// The widest of the columns with their gaps, the notes and the title. Starting at minus one gap
// cancels the gap added after the last column: widths 10 and 5 give -2 + 12 + 7 = 17. The final 0
// keeps a view without columns from giving a negative width.
int TextWidthOf(const TableView& view) {
  int width = -kColumnGap;
  for (const TableColumn& column : view.columns) width += column.width + kColumnGap;
  int note = 0;
  for (const TableText& piece : view.note) note += static_cast<int>(piece.text.size());
  return std::max({width, note, static_cast<int>(view.title.size()) + 2, 0});
}

// The text fitted to its column: cut, and padded on the side away from its alignment.
std::string Fitted(const std::string& text, const TableColumn& column) {
  const auto width = static_cast<std::size_t>(column.width);
  std::string fitted = text.substr(0, width);
  // The cut above comes first, so this subtraction cannot wrap below zero. In a column of 5, "12"
  // aligned right becomes three blanks and "12".
  const std::string pad(width - fitted.size(), ' ');
  return column.right_aligned ? pad + fitted : fitted + pad;
}

}  // namespace

TableBox::TableBox(const TableView& view, const Rect& within) : view_(view) {
  // At least one row is kept, blank for an empty table. With 30 rows in a height of 25, 21 show
  // and the box takes all 25 lines. MoveTo scrolls by this number, so it is set before that call.
  shown_rows_ = std::clamp(Count(), 1, std::max(within.height - kChrome, 1));
  box_.width = std::min(TextWidthOf(view) + 2 * kMargin, within.width);
  box_.height = shown_rows_ + kChrome;
  box_.left = within.left + std::max((within.width - box_.width) / 2, 0);
  box_.top = within.top + std::max((within.height - box_.height) / 2, 0);
  // MoveTo does nothing for an empty table, so the highlight gets its "no row" value here.
  highlighted_ = Count() == 0 ? kNoRowChosen : std::clamp(view.highlighted, 0, Count() - 1);
  MoveTo(highlighted_);
}

// Clamps the index to the table and scrolls no further than needed to show it. With 5 rows shown
// from row 0, moving to row 7 makes row 3 the first shown.
void TableBox::MoveTo(int index) {
  if (Count() == 0) return;
  highlighted_ = std::clamp(index, 0, Count() - 1);
  if (highlighted_ < top_) top_ = highlighted_;
  if (highlighted_ >= top_ + shown_rows_) top_ = highlighted_ - shown_rows_ + 1;
}

// Searches from the row after the highlight and comes to the highlighted row last, so repeating a
// letter cycles through its rows. The letter must be lower case, as only the row's side is
// lowered.
int TableBox::NextStartingWith(char letter) const {
  for (int step = 1; step <= Count(); ++step) {
    const int index = (highlighted_ + step) % Count();
    const auto& row = view_.rows[static_cast<std::size_t>(index)];
    if (!row.empty() && !row[0].text.empty() && AsciiLower(row[0].text[0]) == letter) return index;
  }
  return kNoRowChosen;
}

void TableBox::Draw(Screen& screen, const ColourScheme& scheme) const {
  DrawShadow(screen, box_, scheme);
  DrawBox(screen, box_, kBoxColours);
  DrawTitleBar(screen, box_, view_.title,
               {scheme[Role::ActiveTitleFg], scheme[Role::ActiveTitleBg]}, box_.left + 1);
  int column = TextLeft();
  for (const TableColumn& heading : view_.columns) {
    PutInColumn(screen, column, box_.top + 1, std::string(heading.heading), heading,
                {kHeadingFg, kBoxColours.bg});
    column += heading.width + kColumnGap;
  }
  // The second test stops at the table's end, which leaves the kept row of an empty table blank.
  for (int row = 0; row < shown_rows_ && top_ + row < Count(); ++row)
    DrawRow(screen, scheme, top_ + row);
  column = TextLeft();
  const int note_row = FirstRowOnScreen() + shown_rows_;
  for (const TableText& piece : view_.note) {
    const int room = TextLeft() + TextWidth() - column;
    // A negative room would turn into a huge length in substr and let the text run over the frame.
    if (room <= 0) break;
    screen.PutText(column, note_row, std::string_view(piece.text).substr(0, room),
                   piece.marked ? kMarkFg : kBoxColours.fg, kBoxColours.bg);
    // Advances by the full length even when the piece was cut, so the next piece finds no room and
    // the loop ends.
    column += static_cast<int>(piece.text.size());
  }
}

void TableBox::DrawRow(Screen& screen, const ColourScheme& scheme, int index) const {
  const bool highlight = index == highlighted_;
  const Colours plain =
      highlight ? Colours{scheme[Role::FocusFg], scheme[Role::FocusBg]} : kBoxColours;
  const std::uint8_t mark_fg = highlight ? scheme[Role::HighlightAccessKey] : kMarkFg;
  const int screen_row = FirstRowOnScreen() + index - top_;
  // Filling from frame to frame first gives the margins and column gaps the highlight's colour
  // too.
  screen.Fill(box_.left + 1, screen_row, box_.width - 2, 1, Cell{' ', plain.fg, plain.bg});
  const auto& cells = view_.rows[static_cast<std::size_t>(index)];
  int column = TextLeft();
  // A row may have fewer cells than there are columns; the rest stay blank.
  for (std::size_t i = 0; i < view_.columns.size() && i < cells.size(); ++i) {
    const TableColumn& design = view_.columns[i];
    PutInColumn(screen, column, screen_row, cells[i].text, design,
                {cells[i].marked ? mark_fg : plain.fg, plain.bg});
    column += design.width + kColumnGap;
  }
}

void TableBox::PutInColumn(Screen& screen, int column, int row, const std::string& text,
                           const TableColumn& design, Colours colours) const {
  const int room = TextLeft() + TextWidth() - column;
  if (room <= 0) return;
  // The view points into the temporary from Fitted, which lives until this call has finished.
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
  return {{"Enter", "Choose", {.key = Key::Enter}}, {"Esc", "Close", {.key = Key::Esc}}};
}

std::optional<int> TableBox::OnKey(const KeyEvent& key) {
  if (key.ctrl || key.alt) return std::nullopt;
  // A page is one row less than shown, so one row stays in sight as a guide; a box of one row
  // still moves by 1.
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
      // For an empty table this is kNoRowChosen, the same answer as Esc.
      return highlighted_;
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
    MoveTo(highlighted_ + (mouse.action == MouseAction::WheelUp ? -kWheelRows : kWheelRows));
    return std::nullopt;
  }
  if (mouse.action != MouseAction::Press || mouse.button != 0) return std::nullopt;
  if (mouse.column <= box_.left || mouse.column >= box_.left + box_.width - 1) return std::nullopt;
  const int row = mouse.row - FirstRowOnScreen();
  if (row < 0 || row >= shown_rows_ || top_ + row >= Count()) return std::nullopt;
  const int index = top_ + row;
  // The first press has already moved the highlight here, without scrolling as the row was in
  // view. A double click spread over two rows therefore only moves the highlight.
  if (double_press && index == highlighted_) return index;
  MoveTo(index);
  return std::nullopt;
}

}  // namespace rt
