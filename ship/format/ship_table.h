#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "runtime/base/values.h"
#include "ship/format/flight_ovl.h"

// The ship table in memory: what the whole editor exists to change.
namespace ship {

using flight_ovl::Release;
using flight_ovl::ShipField;
using flight_ovl::SlotField;

// The ship list texts, by ship index. They are the program's own and never change; the names the
// file holds are ShortName and LongName.
inline constexpr std::array<std::string_view, flight_ovl::kShips> kShipListTexts = {
    "Tolvek",          "Harrow",       "Sellet",    "ZOR Fighter", "ZOR Interceptor",
    "ZOR Bomber",      "Gunboat",      "Transport", "Shuttle",     "Tug",
    "Container",       "Freighter",    "Cruiser",   "Frigate",     "Corvette",
    "Dread Destroyer", "Advanced ZOR",
};

template <ShipField field>
using TextField = rt::FixedText<static_cast<std::size_t>(flight_ovl::SpanOf(field).length)>;

struct ShipRecord {
  TextField<ShipField::ShortName> ShortName;
  TextField<ShipField::LongName> LongName;
  rt::FixedText<2> Unused1;  // declared by the record; nothing reads or writes it
  std::int16_t EnginePower = 0;
  std::int16_t FwdShield = 0;
  std::int16_t RearShield = 0;
  std::int16_t Hull = 0;
  std::int16_t Speed = 0;
  TextField<ShipField::CPFileName> CPFileName;
  std::array<std::uint8_t, 4> Unused2{};  // declared by the record; nothing reads or writes it

  friend bool operator==(const ShipRecord&, const ShipRecord&) = default;
};

struct WeaponSlot {
  std::int16_t XAxis = 0;
  std::int16_t YAxis = 0;
  std::int16_t ZAxis = 0;
  std::int16_t ProjCount = 0;

  friend bool operator==(const WeaponSlot&, const WeaponSlot&) = default;
};

// By ship index, then slot index; held apart from the ship records.
using WeaponSlotTable =
    std::array<std::array<WeaponSlot, flight_ovl::kSlotRoom>, flight_ovl::kShipRoom>;

struct ShipTable {
  std::array<ShipRecord, flight_ovl::kShipRoom> records;
  WeaponSlotTable slots;

  friend bool operator==(const ShipTable&, const ShipTable&) = default;
};

// Calls visit with the record's member that holds the field: a fixed-length text or an
// std::int16_t. Record is ShipRecord or const ShipRecord.
template <class Record, class Visit>
constexpr decltype(auto) VisitField(Record& record, ShipField field, Visit&& visit) {
  switch (field) {
    case ShipField::ShortName:
      return visit(record.ShortName);
    case ShipField::LongName:
      return visit(record.LongName);
    case ShipField::EnginePower:
      return visit(record.EnginePower);
    case ShipField::FwdShield:
      return visit(record.FwdShield);
    case ShipField::RearShield:
      return visit(record.RearShield);
    case ShipField::Hull:
      return visit(record.Hull);
    case ShipField::Speed:
      return visit(record.Speed);
    case ShipField::CPFileName:
      break;
  }
  return visit(record.CPFileName);
}

// The slot's member that holds the field. Slot is WeaponSlot or const WeaponSlot.
template <class Slot>
constexpr auto& SlotValue(Slot& slot, SlotField field) {
  switch (field) {
    case SlotField::XAxis:
      return slot.XAxis;
    case SlotField::YAxis:
      return slot.YAxis;
    case SlotField::ZAxis:
      return slot.ZAxis;
    case SlotField::ProjCount:
      break;
  }
  return slot.ProjCount;
}

// A ship table and the release of the file it came from.
struct ShipData {
  ShipTable table;
  std::optional<Release> release;  // set by version detection; empty while none is recognised
};

namespace checks {

template <class Member>
constexpr std::int64_t WidthOf(const Member&) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    return sizeof(std::int16_t);
  } else {
    return Member::kWidth;
  }
}

// Every member that holds a field is exactly as wide as the field in the file.
constexpr bool MembersAsWideAsTheirFields() {
  const ShipRecord record;
  for (const auto& place : flight_ovl::kShipFields) {
    const auto width = VisitField(record, place.field, [](const auto& m) { return WidthOf(m); });
    if (width != place.span.length) return false;
  }
  const WeaponSlot slot;
  for (const auto& place : flight_ovl::kSlotFields) {
    if (WidthOf(SlotValue(slot, place.field)) != place.span.length) return false;
  }
  return true;
}
static_assert(MembersAsWideAsTheirFields());

}  // namespace checks

}  // namespace ship
