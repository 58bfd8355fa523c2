/*
 * Moves the ship table between an open overlay file and a ShipTable in memory, one field at a
 * time, and tells a file's release by the marker text in it. Loading and saving share one walk,
 * ForEachField, which pairs a field with its offset in the file, so both directions follow the
 * same layout. The release fixes where the table starts. A save checks the file's size and marker
 * before its first write.
 */
#include "ship/overlay_io.h"

#include <algorithm>
#include <string>
#include <type_traits>

#include "runtime/base/runtime_error.h"
#include "runtime/base/values.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

// The low byte comes first: 2C 01 gives 0x2C | 0x100, which is 300, and FF FF gives 65535, which
// becomes -1. Going through uint8_t keeps a char of 0x80 or more from spreading its sign over the
// high byte. The string must hold two bytes.
std::int16_t DecodeInt16(const std::string& bytes) {
  const auto low = static_cast<std::uint8_t>(bytes[0]);
  const auto high = static_cast<std::uint8_t>(bytes[1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

std::string EncodeInt16(std::int16_t value) {
  // Made unsigned first, so that the shift below brings in zeros: -2 becomes 0xFFFE and is stored
  // as FE FF.
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

template <class Member>
void ReadInto(rt::FileTable& files, int number, std::int64_t offset, Member& member) {
  // The choice is made at compile time, since an int16_t has no kWidth or bytes for the other
  // branch to compile against.
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    member = DecodeInt16(files.ReadAt(number, fo::PositionOf(offset), sizeof member));
  } else {
    const std::string bytes = files.ReadAt(number, fo::PositionOf(offset), Member::kWidth);
    std::copy(bytes.begin(), bytes.end(), member.bytes.begin());
  }
}

template <class Member>
void WriteFrom(rt::FileTable& files, int number, std::int64_t offset, const Member& member) {
  if constexpr (std::is_same_v<Member, std::int16_t>) {
    files.WriteAt(number, fo::PositionOf(offset), EncodeInt16(member));
  } else {
    files.WriteAt(number, fo::PositionOf(offset), rt::ReadFixedText(member));
  }
}

// Runs access(offset, member) for every field of the table, in the order of the file's layout.
template <class Table, class Access>
void ForEachField(Table& table, std::int32_t base, Access&& access) {
  // A ship's own fields come first, then its slots, then the next ship. Table is deduced const in
  // a save and plain in a load, so the same walk hands out members to read or to fill.
  for (int ship = 0; ship < fo::kShips; ++ship) {
    auto& record = table.records[ship];
    for (const auto& place : fo::kShipFields) {
      VisitField(record, place.field,
                 [&](auto& member) { access(fo::FieldOffset(base, ship, place.field), member); });
    }
    for (int slot = 0; slot < fo::kSlots; ++slot) {
      for (const auto& place : fo::kSlotFields) {
        access(fo::FieldOffset(base, ship, slot, place.field),
               SlotValue(table.slots[ship][slot], place.field));
      }
    }
  }
}

}  // namespace

bool MarkerInPlace(rt::FileTable& files, int number, Release release) {
  const fo::Marker& marker = fo::MarkerOf(release);
  const std::string read = files.ReadAt(number, marker.read_position, fo::kMarkerReadLength);
  // Only as many characters as the marker has are compared; what else the read brought in is
  // ignored.
  return rt::TextEqual(read.substr(fo::kMarkerIndex, marker.text.size()), marker.text);
}

std::optional<Release> DetectRelease(rt::FileTable& files, int number) {
  // The first marker that matches decides, so the order of kMarkers counts if a file could match
  // two.
  for (const auto& marker : fo::kMarkers) {
    if (MarkerInPlace(files, number, marker.release)) return marker.release;
  }
  return std::nullopt;
}

void LoadTable(rt::FileTable& files, int number, Release release, ShipTable& table) {
  // Fields go straight into the caller's table: an error raised midway leaves the earlier ones
  // replaced and the later ones as they were.
  ForEachField(table, fo::MarkerOf(release).table_base,
               [&](std::int64_t offset, auto& member) { ReadInto(files, number, offset, member); });
}

void SaveTable(rt::FileTable& files, int number, Release release, const ShipTable& table) {
  const std::int32_t base = fo::MarkerOf(release).table_base;
  // The marker read lies before the table, so a file that reaches the table's end holds it whole.
  if (files.Size(number) < fo::TableEnd(base)) throw rt::RuntimeError(kTableCut);
  // Both checks stand before the walk, so a file refused here has not been written to.
  if (!MarkerInPlace(files, number, release)) throw rt::RuntimeError(kMarkerMissing);
  ForEachField(table, base, [&](std::int64_t offset, const auto& member) {
    WriteFrom(files, number, offset, member);
  });
}

}  // namespace ship
