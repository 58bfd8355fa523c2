#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// A table that Runtime::ChooseRow shows in a modal box: columns under their headings, rows of
// cells, and a line under the rows. A marked text is drawn bright, and bold where there are no
// colours, so that it stands out from the rest of its row. The user may sort the rows by any
// column; the row chosen is still told by its index in `rows`.
struct TableColumn {
  std::string_view heading;
  int width = 0;               // cells; a longer text is cut
  bool right_aligned = false;  // for numbers, which sort by their value
};

struct TableText {
  std::string text;
  bool marked = false;
};

struct TableView {
  std::string_view title;
  std::vector<TableColumn> columns;
  std::vector<std::vector<TableText>> rows;  // a cell for each column
  std::vector<TableText> note;               // the pieces of the line under the rows
  // What that line says instead while a row is highlighted, for the rows that have something
  // to say of their own; it does not widen the box.
  std::vector<std::vector<TableText>> row_notes;
  int highlighted = 0;  // the row highlighted at first
  int sorted_by = -1;   // the column by which the rows come sorted, rising; -1 none
};

// The blank cells between two columns.
inline constexpr int kTableColumnGap = 2;

// The cells across which the rows and the line under them are drawn.
int TableTextWidth(const TableView& view);

// What ChooseRow returns when the box is closed without a choice.
inline constexpr int kNoRowChosen = -1;

}  // namespace rt
