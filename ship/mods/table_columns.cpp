/*
 * Gives the CSV form its list of columns and moves values between a column and the ship table.
 * MakeColumns builds the list from a walk over the table's fields, and the patch code names a
 * column by its index there. ColumnNamed and ColumnNear look up a header's name; ValueOf and Store
 * then go by the column's kind to reach either a slot or the ship's record.
 */
#include "ship/mods/table_columns.h"

#include "ship/format/table_fields.h"

#include <algorithm>
#include <type_traits>

namespace ship {

namespace fo = flight_ovl;

namespace {

std::vector<Column> MakeColumns() {
  std::vector<Column> columns = {
      {.name = "Release", .kind = ColumnKind::Release},
      {.name = "Ship", .kind = ColumnKind::Ship},
      {.name = "ListText", .kind = ColumnKind::ListText},
  };
  // The fields' columns in the order of the one walk over the fields, named as the layout names
  // them; a slot's with its slot's number in front.
  const ShipTable any_table;
  // The table is there for its shape, and the values met on the walk are ignored. A slot below 0
  // marks a field of the record itself.
  ForEachFieldOf(any_table, 0, [&](const FieldAt& at, const auto&) {
    if (at.slot < 0) {
      columns.push_back({.name = std::string(at.name),
                         .kind = ColumnKind::ShipField,
                         .ship_field = at.ship_field});
    } else {
      columns.push_back({.name = "Slot" + std::to_string(at.slot) + "." + std::string(at.name),
                         .kind = ColumnKind::SlotField,
                         .slot = at.slot,
                         .slot_field = at.slot_field});
    }
  });
  return columns;
}

// The fewest letters added, left out or changed that make one text the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row is enough: row[j] is the distance from the first i letters of a to the first j of b,
  // and diagonal keeps what the row before held at j - 1, which has been overwritten by then.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

constexpr std::size_t kNearLetters = 2;

}  // namespace

const std::vector<Column>& TableColumns() {
  // Built on first use and never changed after, so indexes into it and pointers to its columns
  // stay valid.
  static const std::vector<Column> columns = MakeColumns();
  return columns;
}

std::optional<std::size_t> ColumnNamed(std::string_view name) {
  const auto& columns = TableColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ColumnNear(std::string_view name) {
  const auto& columns = TableColumns();
  std::optional<std::size_t> nearest;
  // One past the limit, so a column must come within kNearLetters to be taken; on a tie the
  // earlier column stays.
  std::size_t nearest_distance = kNearLetters + 1;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::size_t longer = std::max(name.size(), columns[i].name.size());
    const std::size_t shorter = std::min(name.size(), columns[i].name.size());
    // Two texts are at least as far apart as their lengths, so this spares the full comparison.
    if (longer - shorter > kNearLetters) continue;
    const std::size_t distance = EditDistance(name, columns[i].name);
    if (distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  return nearest;
}

// The part of the value that does not apply keeps its default, so that == on two values of one
// column compares just what the field holds.
FieldValue ValueOf(const ShipTable& table, int ship, const Column& column) {
  if (column.kind == ColumnKind::SlotField) {
    return {.number = SlotValue(table.slots[ship][column.slot], column.slot_field)};
  }
  return VisitField(table.records[ship], column.ship_field, [](const auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>) {
      return FieldValue{.number = member};
    } else {
      return FieldValue{.bytes = rt::ReadFixedText(member), .is_text = true};
    }
  });
}

// The type of the member, not value.is_text, decides which part of the value is stored.
void Store(ShipTable& table, int ship, const Column& column, const FieldValue& value) {
  if (column.kind == ColumnKind::SlotField) {
    SlotValue(table.slots[ship][column.slot], column.slot_field) = value.number;
    return;
  }
  VisitField(table.records[ship], column.ship_field, [&](auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>) {
      member = value.number;
    } else {
      rt::StoreFixedText(member, value.bytes);
    }
  });
}

std::size_t TextWidth(const Column& column) {
  return static_cast<std::size_t>(fo::SpanOf(column.ship_field).length);
}

}  // namespace ship
