#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// A table that Runtime::ChooseRow shows in a modal box: columns under their headings, rows of
// cells, and a line under the rows. A marked text is drawn bright, and bold where there are no
// colours, so that it stands out from the rest of its row.
struct TableColumn {
  std::string_view heading;
  int width = 0;               // cells; a longer text is cut
  bool right_aligned = false;  // for numbers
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
  int highlighted = 0;                       // the row highlighted at first
};

// What ChooseRow returns when the box is closed without a choice.
inline constexpr int kNoRowChosen = -1;

}  // namespace rt
