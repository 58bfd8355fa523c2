/*
 * Checks the offset arithmetic of ship/format/flight_ovl.h for three releases: a release's marker
 * gives the base of its table, and the entry, field and slot offsets are counted on from there.
 */
#include "ship/format/flight_ovl.h"

#include <gtest/gtest.h>

namespace {

namespace fo = ship::flight_ovl;
using fo::Release;

std::int32_t BaseOf(Release release) {
  return fo::MarkerOf(release).table_base;
}

TEST(FlightOvlLayout, PlacesFieldsWhereTheReleasesKeepThem) {
  struct Case {
    const char* what;
    std::int64_t offset;
    std::int64_t expected;
  };
  // Entries lie 224 bytes apart. For ship 3, slot 5, ZAxis: 3 entries, then 106 bytes to the first
  // slot, 5 slots of 8 bytes (40), and 4 within the slot.
  const Case cases[] = {
      {"V1.1 ship 2 Hull", fo::FieldOffset(BaseOf(Release::V1_1), 2, fo::ShipField::Hull), 178959},
      {"V1.0 first byte of entry 0", fo::EntryOffset(BaseOf(Release::V1_0), 0), 0x2B5E1},
      {"V1.0 last byte touched",
       fo::FieldOffset(BaseOf(Release::V1_0), 16, 7, fo::SlotField::ProjCount) + 1, 0x2C48A},
      {"V1.1a ship 16 CPFileName",
       fo::FieldOffset(BaseOf(Release::V1_1a), 16, fo::ShipField::CPFileName),
       0x2B931 + 224 * 16 + 68},
      {"V1.0 ship 3 slot 5 ZAxis",
       fo::FieldOffset(BaseOf(Release::V1_0), 3, 5, fo::SlotField::ZAxis),
       0x2B5E1 + 224 * 3 + 106 + 40 + 4},
  };
  for (const auto& c : cases) EXPECT_EQ(c.offset, c.expected) << c.what;
  EXPECT_EQ(fo::PositionOf(178959), 178960);
}

TEST(FlightOvlLayout, TouchesOnly106BytesOfEachEntry) {
  // A count of bytes, not an extent: ProjCount of slot 7 above ends at byte 169 of its entry. The
  // 3808 below is 17 entries of 224.
  EXPECT_EQ(fo::KnownBytesPerEntry(), 106);
  EXPECT_EQ(fo::TableEnd(0) - fo::EntryOffset(0, 0), 3808);
}

TEST(FlightOvlMarkers, AreNamedAndTestedInReleaseOrder) {
  ASSERT_EQ(std::size(fo::kMarkers), 3u);
  EXPECT_EQ(fo::kMarkers[0].release, Release::V1_0);
  EXPECT_EQ(fo::kMarkers[1].release, Release::V1_1);
  EXPECT_EQ(fo::kMarkers[2].release, Release::V1_1a);
  EXPECT_EQ(fo::ReleaseNamed("V1.1a"), Release::V1_1a);
  EXPECT_EQ(fo::ReleaseNamed("v1.1a"), std::nullopt);
  EXPECT_EQ(fo::ReleaseNamed("V1.2"), std::nullopt);
}

}  // namespace
