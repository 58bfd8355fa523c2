/*
 * Checks how a ship table maps to the bytes of the file: the coding of 16-bit numbers, the order
 * and place of the fields, and copying them as bytes. The walk ForEachField is the base of it,
 * giving each field's position along with the member itself. The other tests compare whole tables
 * through TableFieldBytes, which covers just the ships and slots that the file holds.
 */
#include "ship/format/table_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fo = ship::flight_ovl;
using namespace std::string_literals;

TEST(TableFieldsTest, SixteenBitValuesAreLowByteFirstTwosComplement) {
  struct Case {
    std::int16_t value;
    std::string bytes;
  };
  const Case cases[] = {
      {0, "\x00\x00"s},     {1, "\x01\x00"s},      {255, "\xFF\x00"s},
      {256, "\x00\x01"s},   {-1, "\xFF\xFF"s},     {-2, "\xFE\xFF"s},
      {32767, "\xFF\x7F"s}, {-32768, "\x00\x80"s}, {0x1234, "\x34\x12"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ship::EncodeInt16(c.value), c.bytes) << c.value;
    EXPECT_EQ(ship::DecodeInt16(c.bytes), c.value) << c.value;
  }
}

// The walk visits each field of the file's table once, in the file's order, at its place.
TEST(TableFieldsTest, TheWalkVisitsEveryFieldOnceInFileOrder) {
  const ship::ShipTable table;
  std::vector<ship::FieldAt> seen;
  ship::ForEachField(table, [&](const ship::FieldAt& at, const auto& member) {
    EXPECT_EQ(static_cast<std::int64_t>(ship::FieldBytes(member).size()), at.length);
    seen.push_back(at);
  });
  // 17 ships of 40 fields: 8 of the record, then 8 slots of 4.
  ASSERT_EQ(seen.size(), 680u);
  std::int64_t bytes = 0;
  std::int64_t free_from = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const ship::FieldAt& at = seen[i];
    EXPECT_EQ(at.ship, static_cast<int>(i / 40)) << i;
    const std::size_t in_ship = i % 40;
    // Field 8 of a ship is the first of slot 0, and field 39 the last of slot 7.
    EXPECT_EQ(at.slot, in_ship < 8 ? -1 : static_cast<int>((in_ship - 8) / 4)) << i;
    const std::int64_t offset = at.FileOffset(0);
    // Fields may leave gaps between them but not overlap or go back.
    EXPECT_GE(offset, free_from) << i;
    free_from = offset + at.length;
    bytes += at.length;
  }
  EXPECT_EQ(bytes, fo::kShips * fo::KnownBytesPerEntry());
  EXPECT_EQ(seen[8].FileOffset(0), fo::FieldOffset(0, 0, 0, fo::SlotField::XAxis));
  EXPECT_EQ(seen.back().FileOffset(fo::MarkerOf(ship::Release::V1_0).table_base), 0x2C489);
}

TEST(TableFieldsTest, FieldBytesComeBackUnchanged) {
  ship::ShipTable table;
  // 3 + 20 + 1 bytes fill the whole 24-byte name, so no padding hides a lost byte.
  rt::StoreFixedText(table.records[4].LongName, "A\0B"s + std::string(20, '\x7F') + "\xFF");
  table.slots[16][7].ProjCount = -2;
  ship::ShipTable copy;
  ship::ForEachField(copy, [&](const ship::FieldAt& at, auto& member) {
    std::string bytes;
    ship::ForEachFieldOf(table, at.ship, [&](const ship::FieldAt& other, const auto& source) {
      // The inner walk finds the same field in the source by its offset within the ship's entry.
      if (other.entry_offset == at.entry_offset) bytes = ship::FieldBytes(source);
    });
    ship::SetFieldBytes(member, bytes);
  });
  EXPECT_EQ(ship::TableFieldBytes(copy), ship::TableFieldBytes(table));
  EXPECT_EQ(copy.records[4].LongName, table.records[4].LongName);
  EXPECT_EQ(copy.slots[16][7].ProjCount, -2);
}

// Only the file's ships and slots count: the rooms beyond them are not part of the file.
TEST(TableFieldsTest, FieldBytesLeaveOutTheRoomsBeyondTheFile) {
  ship::ShipTable table;
  const std::string blank = ship::TableFieldBytes(table);
  // 106 bytes a ship: 32 for the names, 10 for five numbers, 64 for the slots.
  EXPECT_EQ(blank.size(), 17u * 106u);
  table.records[fo::kShips].Hull = 5;
  table.slots[0][fo::kSlots].XAxis = 5;
  EXPECT_EQ(ship::TableFieldBytes(table), blank);
  // The last slot inside the file does count.
  table.slots[0][fo::kSlots - 1].XAxis = 5;
  EXPECT_NE(ship::TableFieldBytes(table), blank);
}

}  // namespace
