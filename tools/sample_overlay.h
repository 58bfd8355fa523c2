#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "ship/format/flight_ovl.h"
#include "ship/format/ship_table.h"

// Synthetic FLIGHT.OVL files for tests and the demo. Everything in them is invented here.
namespace tools {

inline constexpr std::uint64_t kDefaultSeed = 1;

// Every sample has this size: room for the table of any release, with filler after it.
inline constexpr std::int64_t kSampleSize = [] {
  std::int64_t end = 0;
  for (const auto& marker : ship::flight_ovl::kMarkers) {
    end = std::max(end, ship::flight_ovl::TableEnd(marker.table_base));
  }
  return end + 4096;
}();

// The table a sample holds: invented names (one of them with zero bytes) and plausible values,
// some of them 0 or negative. The names are the same for every seed; the numbers follow it.
ship::ShipTable SampleTable(std::uint64_t seed);

// The bytes of a sample: pseudo-random filler from the seed in every byte, then the release's
// marker at its place and SampleTable(seed) at its table base. Without a release: the filler
// alone, with no place holding a marker.
std::string SampleOverlay(std::optional<ship::Release> release, std::uint64_t seed);

}  // namespace tools
