#include "runtime/forms/table_view.h"

#include <algorithm>

namespace rt {

int TableTextWidth(const TableView& view) {
  int width = -kTableColumnGap;
  for (const TableColumn& column : view.columns) width += column.width + kTableColumnGap;
  int note = 0;
  for (const TableText& piece : view.note) note += static_cast<int>(piece.text.size());
  return std::max({width, note, static_cast<int>(view.title.size()) + 2, 0});
}

}  // namespace rt
