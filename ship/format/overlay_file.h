#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/files.h"
#include "ship/format/ship_table.h"

// FLIGHT.OVL read whole, at once: its release, its table and how much of the table it holds.
namespace ship {

// The number of ship entries, from the first, that a file of `size` bytes holds whole.
int EntriesWithin(Release release, std::int64_t size);

struct OverlayContents {
  Release release{};
  ShipTable table;  // ships from `entries` on hold what lies beyond the end: zero bytes
  int entries = 0;  // as EntriesWithin; flight_ovl::kShips for a file that holds its table whole
};

// Reads the release and the table of the file open under `number`; nullopt when no known
// release's marker is found, and then nothing of the table is read. A file error is let through.
std::optional<OverlayContents> ReadOpenOverlay(rt::FileTable& files, int number);

// The same from the bytes of the whole file, read at once: what lies beyond their end reads as
// zero bytes, as ReadAt gives it.
std::optional<OverlayContents> OverlayOfBytes(std::string_view bytes);
// The release whose marker the bytes hold, tested in order as DetectRelease tests them.
std::optional<Release> ReleaseOfBytes(std::string_view bytes);

inline constexpr const char* kNoKnownRelease = "no version marker of V1.0, V1.1, V1.1a found";

// "ships 12 to 16 lie beyond its end", or "ship 16 lies beyond its end": those from `entries` on.
std::string ShipsBeyondTheEnd(int entries);

}  // namespace ship
