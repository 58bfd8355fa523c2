#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/base/values.h"
#include "ship/format/flight_ovl.h"
#include "ship/format/ship_table.h"

// One walk over the fields of the ship table, and the one way their bytes stand in FLIGHT.OVL.
// Loading, saving, the CSV output and the sample files all go through these.
namespace ship {

// A 16-bit value as the file holds it: two's complement, low byte first.
std::string EncodeInt16(std::int16_t value);
// The value of the first two bytes.
std::int16_t DecodeInt16(std::string_view bytes);

// The bytes of a field's member as the file holds them: a text whole, padding included.
template <class Member>
std::string FieldBytes(const Member& member) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    return EncodeInt16(member);
  } else {
    return rt::ReadFixedText(member);
  }
}

// Puts the file's bytes of a field into its member, unchanged; bytes is as long as the field.
template <class Member>
void SetFieldBytes(Member& member, std::string_view bytes) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    member = DecodeInt16(bytes);
  } else {
    std::copy_n(bytes.begin(), Member::kWidth, member.bytes.begin());
  }
}

// Where one field of the table lies.
struct FieldAt {
  int ship;
  int slot;                   // -1 for a field of the ship record
  std::int64_t entry_offset;  // within the ship's entry
  std::int64_t length;
  std::string_view name;  // the layout's name of the field: "ShortName", "XAxis"
  ShipField ship_field = ShipField::ShortName;  // which field, for one of the ship record
  SlotField slot_field = SlotField::XAxis;      // which field, for one of a slot
  std::int64_t FileOffset(std::int32_t table_base) const {
    return flight_ovl::EntryOffset(table_base, ship) + entry_offset;
  }
};

// Runs access(at, member) for every field of one ship in the order of the file's layout: the
// record's fields, then the 8 slots in order, each slot's fields in order. Table is ShipTable or
// const ShipTable.
template <class Table, class Access>
void ForEachFieldOf(Table& table, int ship, Access&& access) {
  namespace fo = flight_ovl;
  for (const auto& place : fo::kShipFields) {
    VisitField(table.records[ship], place.field, [&](auto& member) {
      access(FieldAt{.ship = ship,
                     .slot = -1,
                     .entry_offset = place.span.offset,
                     .length = place.span.length,
                     .name = place.name,
                     .ship_field = place.field},
             member);
    });
  }
  for (int slot = 0; slot < fo::kSlots; ++slot) {
    for (const auto& place : fo::kSlotFields) {
      access(FieldAt{.ship = ship,
                     .slot = slot,
                     .entry_offset = fo::kSlotsOffset + fo::kSlotStride * slot + place.span.offset,
                     .length = place.span.length,
                     .name = place.name,
                     .slot_field = place.field},
             SlotValue(table.slots[ship][slot], place.field));
    }
  }
}

// The same for the 17 ships in order: 680 fields, the order in which the file is read and written.
template <class Table, class Access>
void ForEachField(Table& table, Access&& access) {
  for (int ship = 0; ship < flight_ovl::kShips; ++ship) ForEachFieldOf(table, ship, access);
}

// The bytes of every field, in walk order: two tables with the same field bytes put the same
// bytes into the file, whatever their rooms beyond the file's 17 ships and 8 slots hold.
std::string TableFieldBytes(const ShipTable& table);

// How many bytes the fields of the whole table take in the file.
inline constexpr std::size_t kTableFieldByteCount =
    static_cast<std::size_t>(flight_ovl::kShips * flight_ovl::KnownBytesPerEntry());
static_assert(flight_ovl::KnownBytesPerEntry() == 106);

// The table whose TableFieldBytes are `bytes` (kTableFieldByteCount of them); its rooms beyond
// the file's ships and slots stay blank.
ShipTable TableOfFieldBytes(std::string_view bytes);

}  // namespace ship
