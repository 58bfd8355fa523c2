#include "ship/table_columns.h"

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
  for (const auto& place : fo::kShipFields) {
    columns.push_back({.name = std::string(place.name),
                       .kind = ColumnKind::ShipField,
                       .ship_field = place.field});
  }
  for (int slot = 0; slot < fo::kSlots; ++slot) {
    for (const auto& place : fo::kSlotFields) {
      columns.push_back({.name = "Slot" + std::to_string(slot) + "." + std::string(place.name),
                         .kind = ColumnKind::SlotField,
                         .slot = slot,
                         .slot_field = place.field});
    }
  }
  return columns;
}

}  // namespace

const std::vector<Column>& TableColumns() {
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
