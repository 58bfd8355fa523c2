/*
 * Gets the release and ship table out of an overlay, either from an open file or from its bytes in
 * memory. Both ways find the release first, since it gives the table base, and return nullopt
 * without one. A file cut short still yields a table, with the count of whole entries beside it.
 */
#include "ship/format/overlay_file.h"

#include <algorithm>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_io.h"
#include "ship/format/table_fields.h"

namespace ship {

namespace fo = flight_ovl;

// A V1.0 table begins at 177633, so a file of 180500 bytes has room for 2867, which is 12 entries
// of 224 and a part that is not counted. The clamp gives 0 when the file ends before the table and
// 17 when it runs on past it.
int EntriesWithin(Release release, std::int64_t size) {
  const std::int64_t room = size - fo::MarkerOf(release).table_base;
  return static_cast<int>(std::clamp<std::int64_t>(room / fo::kEntryStride, 0, fo::kShips));
}

std::optional<OverlayContents> ReadOpenOverlay(rt::FileTable& files, int number) {
  // The size first: a look at the file, which would start the reads after it anew.
  const std::int64_t size = files.Size(number);
  const auto release = DetectRelease(files, number);
  if (!release) return std::nullopt;
  OverlayContents contents{*release, {}, EntriesWithin(*release, size)};
  LoadTable(files, number, *release, contents.table);
  return contents;
}

namespace {

// length bytes from offset, zero bytes for those beyond the end.
std::string BytesAt(std::string_view bytes, std::int64_t offset, std::int64_t length) {
  std::string part(static_cast<std::size_t>(length), '\0');
  const auto from = static_cast<std::size_t>(offset);
  // The test keeps substr from throwing on an offset past the end; a part cut by the end keeps its
  // zero bytes there.
  if (from < bytes.size()) bytes.substr(from, part.size()).copy(part.data(), part.size());
  return part;
}

}  // namespace

std::optional<Release> ReleaseOfBytes(std::string_view bytes) {
  for (const auto& marker : fo::kMarkers) {
    if (HoldsMarker(BytesAt(bytes, marker.read_position - 1, fo::kMarkerReadLength),
                    marker.release)) {
      return marker.release;
    }
  }
  return std::nullopt;
}

std::optional<OverlayContents> OverlayOfBytes(std::string_view bytes) {
  const auto release = ReleaseOfBytes(bytes);
  if (!release) return std::nullopt;
  const std::int32_t base = fo::MarkerOf(*release).table_base;
  OverlayContents contents{
      *release, {}, EntriesWithin(*release, static_cast<std::int64_t>(bytes.size()))};
  ForEachField(contents.table, [&](const FieldAt& at, auto& member) {
    SetFieldBytes(member, BytesAt(bytes, at.FileOffset(base), at.length));
  });
  return contents;
}

// Expects entries below kShips: 16 gives the singular form, while 17 would give "ships 17 to 16".
std::string ShipsBeyondTheEnd(int entries) {
  const int last = fo::kShips - 1;
  if (entries == last) return "ship " + std::to_string(last) + " lies beyond its end";
  return "ships " + std::to_string(entries) + " to " + std::to_string(last) + " lie beyond its end";
}

}  // namespace ship
