#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The ship table inside FLIGHT.OVL: how each release is recognised, where it keeps the table, and
// the layout of a ship entry. Every count, offset, length and stride of the file is here.
// Offsets count from 0; the file operations take positions counted from 1 (PositionOf).
namespace ship::flight_ovl {

inline constexpr int kShips = 17;
inline constexpr int kSlots = 8;  // weapon slots per ship
// The table in memory is declared one larger in each direction than the file's.
inline constexpr int kShipRoom = kShips + 1;
inline constexpr int kSlotRoom = kSlots + 1;

// A run of bytes by its offset within what holds it.
struct Span {
  std::int64_t offset;
  std::int64_t length;
  constexpr std::int64_t End() const { return offset + length; }
};

inline constexpr std::int64_t kEntryStride = 224;  // ship entries follow one another, no gaps
inline constexpr std::int64_t kSlotsOffset = 106;  // weapon slot 0 within an entry
inline constexpr std::int64_t kSlotStride = 8;

enum class ShipField : std::uint8_t {
  ShortName,
  LongName,
  EnginePower,
  FwdShield,
  RearShield,
  Hull,
  Speed,
  CPFileName,
};
enum class SlotField : std::uint8_t { XAxis, YAxis, ZAxis, ProjCount };

// Texts are raw bytes with no terminator; numbers are 16-bit two's complement, low byte first.
template <class Field>
struct FieldPlace {
  Field field;
  std::string_view name;
  Span span;
};

// The fields of a ship entry, by offset within the entry, in the order they are read and written.
inline constexpr FieldPlace<ShipField> kShipFields[] = {
    {ShipField::ShortName, "ShortName", {0, 3}},
    {ShipField::LongName, "LongName", {10, 24}},
    {ShipField::EnginePower, "EnginePower", {38, 2}},
    {ShipField::FwdShield, "FwdShield", {40, 2}},
    {ShipField::RearShield, "RearShield", {42, 2}},
    {ShipField::Hull, "Hull", {46, 2}},
    {ShipField::Speed, "Speed", {50, 2}},
    {ShipField::CPFileName, "CPFileName", {68, 5}},
};

// The fields of a weapon slot, by offset within the slot, in the order they are read and written.
inline constexpr FieldPlace<SlotField> kSlotFields[] = {
    {SlotField::XAxis, "XAxis", {0, 2}},
    {SlotField::YAxis, "YAxis", {2, 2}},
    {SlotField::ZAxis, "ZAxis", {4, 2}},
    {SlotField::ProjCount, "ProjCount", {6, 2}},
};

template <class Field, std::size_t N>
constexpr const FieldPlace<Field>& PlaceOf(const FieldPlace<Field> (&places)[N], Field field) {
  for (const auto& place : places) {
    if (place.field == field) return place;
  }
  throw "field missing from its layout table";  // a compile error where used in constexpr
}
constexpr Span SpanOf(ShipField field) {
  return PlaceOf(kShipFields, field).span;
}
constexpr Span SpanOf(SlotField field) {
  return PlaceOf(kSlotFields, field).span;
}

// Offsets in the file, counted from 0, for the table that begins at table_base.
constexpr std::int64_t EntryOffset(std::int32_t table_base, int ship) {
  return table_base + kEntryStride * ship;
}
constexpr std::int64_t FieldOffset(std::int32_t table_base, int ship, ShipField field) {
  return EntryOffset(table_base, ship) + SpanOf(field).offset;
}
constexpr std::int64_t FieldOffset(std::int32_t table_base, int ship, int slot, SlotField field) {
  return EntryOffset(table_base, ship) + kSlotsOffset + kSlotStride * slot + SpanOf(field).offset;
}
// One past the last byte of the last entry.
constexpr std::int64_t TableEnd(std::int32_t table_base) {
  return EntryOffset(table_base, kShips);
}
constexpr std::int64_t PositionOf(std::int64_t offset) {
  return offset + 1;
}

// The releases the editor knows, each recognised by a marker text at a place of its own: 13
// bytes are read there, and those from kMarkerIndex on are compared with the marker, byte for byte.
enum class Release : std::uint8_t { V1_0, V1_1, V1_1a };

inline constexpr std::int64_t kMarkerReadLength = 13;
inline constexpr std::size_t kMarkerIndex = 7;

struct Marker {
  Release release;
  std::string_view text;          // the marker, which is also the release's name
  std::int64_t read_position;     // of the 13 bytes, counted from 1
  std::int32_t table_base;        // offset of ship entry 0, counted from 0
  std::string_view found_text;    // what the version box says of the release
  std::string_view edition_text;  // and of its edition
};

// In test order: the first match wins, and a place is read only if every earlier test failed.
inline constexpr Marker kMarkers[] = {
    {Release::V1_0, "V1.0", 0x298B0, 0x2B5E1, "Found FLIGHT.OVL V1.0...",
     "(Original TOLVEK version)"},
    {Release::V1_1, "V1.1", 0x29BF0, 0x2B921, "Found FLIGHT.OVL V1.1...", "(Cinder Reach version)"},
    {Release::V1_1a, "V1.1a", 0x29C00, 0x2B931, "Found FLIGHT.OVL V1.1a...",
     "(Cinder Reach 'patched' version)"},
};

constexpr const Marker& MarkerOf(Release release) {
  for (const auto& marker : kMarkers) {
    if (marker.release == release) return marker;
  }
  throw "release missing from the marker table";
}
constexpr std::optional<Release> ReleaseNamed(std::string_view name) {
  for (const auto& marker : kMarkers) {
    if (marker.text == name) return marker.release;
  }
  return std::nullopt;
}

// The bytes of one entry that are read and written; the other bytes of its 224 never are.
constexpr std::int64_t KnownBytesPerEntry() {
  std::int64_t bytes = 0;
  for (const auto& place : kShipFields) bytes += place.span.length;
  for (const auto& place : kSlotFields) bytes += kSlots * place.span.length;
  return bytes;
}

// Checks that the tables above cannot contradict one another.
namespace checks {

template <class Field, std::size_t N>
constexpr bool InOrderWithoutOverlap(const FieldPlace<Field> (&places)[N], std::int64_t room) {
  std::int64_t free_from = 0;
  for (const auto& place : places) {
    if (place.span.length <= 0 || place.span.offset < free_from) return false;
    free_from = place.span.End();
  }
  return free_from <= room;
}

constexpr bool MarkersFitTheirRead() {
  for (const auto& marker : kMarkers) {
    if (kMarkerIndex + marker.text.size() > kMarkerReadLength) return false;
  }
  return true;
}

// In every release the table lies this far after the first byte of the marker read.
inline constexpr std::int64_t kTableAfterMarkerRead = 7474;

constexpr bool TablesWhereReleasesKeepThem() {
  for (const auto& marker : kMarkers) {
    if (marker.table_base - (marker.read_position - 1) != kTableAfterMarkerRead) return false;
  }
  return true;
}

// Saving can never write over any release's marker place.
constexpr bool MarkersApartFromTables() {
  for (const auto& marker : kMarkers) {
    const std::int64_t read_end = marker.read_position - 1 + kMarkerReadLength;
    for (const auto& other : kMarkers) {
      if (read_end > other.table_base && marker.read_position - 1 < TableEnd(other.table_base)) {
        return false;
      }
    }
  }
  return true;
}

static_assert(InOrderWithoutOverlap(kShipFields, kSlotsOffset),
              "ship fields in read order, apart, and before the weapon slots");
static_assert(InOrderWithoutOverlap(kSlotFields, kSlotStride),
              "slot fields in read order, apart, and inside their slot");
static_assert(kSlotsOffset + kSlots * kSlotStride <= kEntryStride, "the slots fit in the entry");
static_assert(MarkersFitTheirRead(), "every marker lies inside its 13-byte read");
static_assert(TablesWhereReleasesKeepThem(), "table bases agree with the marker places");
static_assert(MarkersApartFromTables(), "no table overlaps a marker place");
static_assert(kTableAfterMarkerRead >= kMarkerReadLength,
              "a release's marker read ends before its table begins");

}  // namespace checks

}  // namespace ship::flight_ovl
