#include "ship/format/overlay_io.h"

#include <cstddef>

#include "runtime/base/values.h"
#include "ship/format/table_fields.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

// Writes the first `count` fields of the table, in walk order.
void WriteFields(rt::FileTable& files, int number, std::int32_t base, const ShipTable& table,
                 std::size_t count) {
  std::size_t index = 0;
  ForEachField(table, [&](const FieldAt& at, const auto& member) {
    if (index++ < count) {
      files.WriteAt(number, fo::PositionOf(at.FileOffset(base)), FieldBytes(member));
    }
  });
}

}  // namespace

bool HoldsMarker(std::string_view read, Release release) {
  const fo::Marker& marker = fo::MarkerOf(release);
  return rt::TextEqual(read.substr(fo::kMarkerIndex, marker.text.size()), marker.text);
}

bool MarkerInPlace(rt::FileTable& files, int number, Release release) {
  const fo::Marker& marker = fo::MarkerOf(release);
  return HoldsMarker(files.ReadAt(number, marker.read_position, fo::kMarkerReadLength), release);
}

std::optional<Release> DetectRelease(rt::FileTable& files, int number) {
  for (const auto& marker : fo::kMarkers) {
    if (MarkerInPlace(files, number, marker.release)) return marker.release;
  }
  return std::nullopt;
}

void LoadTable(rt::FileTable& files, int number, Release release, ShipTable& table) {
  const std::int32_t base = fo::MarkerOf(release).table_base;
  ForEachField(table, [&](const FieldAt& at, auto& member) {
    SetFieldBytes(member, files.ReadAt(number, fo::PositionOf(at.FileOffset(base)),
                                       static_cast<std::size_t>(at.length)));
  });
}

ShipTable ReadTableToSave(rt::FileTable& files, int number, Release release) {
  // The marker read lies before the table, so a file that reaches the table's end holds it whole.
  if (files.Size(number) < fo::TableEnd(fo::MarkerOf(release).table_base)) {
    throw rt::RuntimeError(kTableCut);
  }
  if (!MarkerInPlace(files, number, release)) throw rt::RuntimeError(kMarkerMissing);
  ShipTable found;
  LoadTable(files, number, release, found);
  return found;
}

void WriteTableWhole(rt::FileTable& files, int number, Release release, const ShipTable& table,
                     const ShipTable& before) {
  const std::int32_t base = fo::MarkerOf(release).table_base;
  try {
    files.Reserve(number, fo::PositionOf(fo::EntryOffset(base, 0)),
                  fo::TableEnd(base) - fo::EntryOffset(base, 0));
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(error.what(), true);
  }

  // Counts the fields whose write has been started, so that a failure knows what to put back.
  std::size_t started = 0;
  std::string failure;
  try {
    ForEachField(table, [&](const FieldAt& at, const auto& member) {
      ++started;
      files.WriteAt(number, fo::PositionOf(at.FileOffset(base)), FieldBytes(member));
    });
    files.Flush(number);
    return;
  } catch (const rt::RuntimeError& error) {
    failure = error.what();
  }
  // After a failed flush nobody knows what reached the disk, and every field goes back.
  try {
    WriteFields(files, number, base, before, started);
    files.Flush(number);
  } catch (const rt::RuntimeError& error) {
    throw SaveFailure(failure + "\r" + error.what(), false);
  }
  throw SaveFailure(failure, true);
}

}  // namespace ship
