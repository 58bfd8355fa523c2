#include "editor/table_history.h"

#include <utility>

namespace editor {
namespace {

// Moves the present table onto one stack and the top of the other into its place.
std::optional<ship::ShipTable> Step(ship::ShipTable& present, std::vector<ship::ShipTable>& from,
                                    std::vector<ship::ShipTable>& to) {
  if (from.empty()) return std::nullopt;
  to.push_back(std::exchange(present, std::move(from.back())));
  from.pop_back();
  return present;
}

}  // namespace

void TableHistory::Start(const ship::ShipTable& table) {
  present_ = table;
  undo_.clear();
  redo_.clear();
}

void TableHistory::Take(const ship::ShipTable& table) {
  if (table == present_) return;
  undo_.push_back(std::exchange(present_, table));
  redo_.clear();
}

std::optional<ship::ShipTable> TableHistory::Undo() {
  return Step(present_, undo_, redo_);
}

std::optional<ship::ShipTable> TableHistory::Redo() {
  return Step(present_, redo_, undo_);
}

}  // namespace editor
