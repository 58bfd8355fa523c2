#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/forms/controls/modal_box.h"
#include "runtime/forms/table_view.h"
#include "runtime/screen/drawing.h"

namespace rt {

// A modal box that shows a table: a title bar, the columns' headings, the rows with one of them
// highlighted, and a line of notes; centred in the area it is given, and as tall as its rows
// need, scrolling them where the area is too short. The rows may be sorted by any column, an
// arrow by its heading telling which way. Its answer is the index of the row chosen in the
// view's rows, however they are sorted, or kNoRowChosen.
class TableBox final : public ModalBox {
 public:
  // The view must outlive the box.
  TableBox(const TableView& view, const Rect& within);

  // The highlighted row, as an index of the view's rows.
  int highlighted() const { return highlighted_ < 0 ? kNoRowChosen : order_[highlighted_]; }
  int first_shown() const { return top_; }  // counted down the screen
  int sorted_by() const { return sort_column_; }
  bool falling() const { return falling_; }

  void Draw(Screen& screen, const ColourScheme& scheme) const override;
  Rect Area() const override;
  // On the first cell of the highlighted row.
  std::optional<CellPosition> CaretCell() const override;
  // Enter to choose, F3 to sort, Esc to close.
  std::vector<KeyHint> KeyHints() const override;
  // Up, Down, PgUp, PgDn, Home, End and a letter (the first of a row's first text cell, round
  // from the highlight) move the highlight; Enter chooses it, Esc closes the box unchosen. F3
  // sorts by the next column, rising, and Shift+F3 turns the sort the other way; the same row
  // stays highlighted.
  std::optional<int> OnKey(const KeyEvent& key) override;
  // A press highlights the row under it; the second press of a double click on the highlighted
  // row chooses it; the wheel moves the highlight. A press on a heading sorts by its column,
  // rising, or the other way when the rows are sorted by it already.
  std::optional<int> OnMouse(const MouseEvent& mouse, bool double_press) override;

 private:
  int Count() const { return static_cast<int>(view_.rows.size()); }
  int FirstRowOnScreen() const { return box_.top + 2; }
  int TextLeft() const { return box_.left + 2; }
  int TextWidth() const { return box_.width - 4; }
  void MoveTo(int index);
  void SortBy(int column, bool falling);
  // Whether row a comes before row b by the sort column, rising.
  bool Before(int a, int b) const;
  int ColumnAt(int screen_column) const;
  int NextStartingWith(char letter) const;
  void DrawHeadings(Screen& screen) const;
  void DrawRow(Screen& screen, const ColourScheme& scheme, int index) const;
  // The text fitted to its column from `column` on, clipped at the box's right margin.
  void PutInColumn(Screen& screen, int column, int row, const std::string& text,
                   const TableColumn& design, Colours colours) const;

  const TableView& view_;
  Rect box_;
  int shown_rows_ = 0;
  std::vector<int> order_;  // the rows' indices, from the top down
  int highlighted_ = 0;     // counted down the screen, as top_
  int top_ = 0;             // the first row shown
  int sort_column_ = -1;
  bool falling_ = false;
};

}  // namespace rt
