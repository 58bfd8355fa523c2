#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ship/format/ship_table.h"

// The columns of the ship table's CSV form, shared by what writes it and what reads it back.
namespace ship {

enum class ColumnKind : std::uint8_t {
  Release,   // the release the row was read from; describes, never changes
  Ship,      // the ship index, 0..16, which names the row
  ListText,  // the program's own list text of the ship; never changes
  ShipField,
  SlotField,
};

struct Column {
  std::string name;
  ColumnKind kind;
  ShipField ship_field = ShipField::ShortName;  // for ColumnKind::ShipField
  int slot = 0;                                 // for ColumnKind::SlotField
  SlotField slot_field = SlotField::XAxis;      // for ColumnKind::SlotField

  bool IsField() const { return kind == ColumnKind::ShipField || kind == ColumnKind::SlotField; }
};

// In the order they are written: Release, Ship, ListText, the record's fields in layout order,
// then for each slot N from 0 to 7 SlotN.XAxis, SlotN.YAxis, SlotN.ZAxis, SlotN.ProjCount.
const std::vector<Column>& TableColumns();

// The index in TableColumns of the column of that name; nullopt for no such column.
std::optional<std::size_t> ColumnNamed(std::string_view name);

// The column whose name is one or two letters from `name` (a letter added, left out or changed),
// the nearest first; nullopt when none is that near.
std::optional<std::size_t> ColumnNear(std::string_view name);

// A field's value: the bytes of a text field, or a number.
struct FieldValue {
  std::string bytes;
  std::int16_t number = 0;
  bool is_text = false;

  friend bool operator==(const FieldValue&, const FieldValue&) = default;
};

// The value of the column's field for the ship; column.IsField() must hold.
FieldValue ValueOf(const ShipTable& table, int ship, const Column& column);
// Stores the value into the column's field for the ship: a text padded with spaces to the
// field's width (it must not be wider), a number as it is.
void Store(ShipTable& table, int ship, const Column& column, const FieldValue& value);

// The field's width in characters, for a text column.
std::size_t TextWidth(const Column& column);

}  // namespace ship
