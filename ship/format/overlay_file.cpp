#include "ship/format/overlay_file.h"

#include <algorithm>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_io.h"

namespace ship {

namespace fo = flight_ovl;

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

OverlayContents ReadOverlay(const std::string& path) {
  rt::FileTable files;
  const int number = files.NextFileNumber();
  files.OpenReadOnly(path, number);
  std::optional<OverlayContents> contents = ReadOpenOverlay(files, number);
  files.CloseAllFiles();
  if (!contents) throw rt::RuntimeError(kNoKnownRelease);
  return *contents;
}

std::string ShipsBeyondTheEnd(int entries) {
  const int last = fo::kShips - 1;
  if (entries == last) return "ship " + std::to_string(last) + " lies beyond its end";
  return "ships " + std::to_string(entries) + " to " + std::to_string(last) + " lie beyond its end";
}

}  // namespace ship
