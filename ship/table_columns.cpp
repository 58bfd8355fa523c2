/*
 * Gives the table's data as a flat list of named columns, and reads or writes one ship's value
 * through such a column. The list is built once, from the same walk over the fields that other
 * code uses, and an index into it serves as a column's identity. ValueOf and Store pick the slot
 * or the record by the column's kind, and expect a column that stands for a field.
 */
#include "ship/table_columns.h"

#include "ship/table_fields.h"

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
  // Only the names and places are wanted, so the values of any_table are ignored and ship 0 stands
  // for every ship.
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

}  // namespace

const std::vector<Column>& TableColumns() {
  static const std::vector<Column> columns = MakeColumns();
  return columns;
}

// The match is exact, case and spaces included. The index returned stays good for the whole run,
// since the list does not change.
std::optional<std::size_t> ColumnNamed(std::string_view name) {
  const auto& columns = TableColumns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return std::nullopt;
}

FieldValue ValueOf(const ShipTable& table, int ship, const Column& column) {
  if (column.kind == ColumnKind::SlotField) {
    return {.number = SlotValue(table.slots[ship][column.slot], column.slot_field)};
  }
  // The member's type decides between number and text, so a new 16-bit field needs no case of its
  // own here.
  return VisitField(table.records[ship], column.ship_field, [](const auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>) {
      return FieldValue{.number = member};
    } else {
      return FieldValue{.bytes = rt::ReadFixedText(member), .is_text = true};
    }
  });
}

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

// Looks at ship_field without testing the kind, so the answer means something only for a ShipField
// column.
std::size_t TextWidth(const Column& column) {
  return static_cast<std::size_t>(fo::SpanOf(column.ship_field).length);
}

}  // namespace ship
