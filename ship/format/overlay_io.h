#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/ship_table.h"

// Recognising the release of an open FLIGHT.OVL, reading its ship table and writing it back.
// Each function works on the file open under `number` in `files`, touches nothing else of the
// file than it says, and lets a file error through as rt::RuntimeError.
namespace ship {

// Tests the marker places in order and returns the first release whose marker matches. A place
// is read only if every earlier test failed; nullopt when none matches.
std::optional<Release> DetectRelease(rt::FileTable& files, int number);

// True when the release's marker still stands at its place (one 13-byte read).
bool MarkerInPlace(rt::FileTable& files, int number, Release release);
// Whether the 13 bytes read at the release's marker place hold its marker.
bool HoldsMarker(std::string_view read, Release release);

// Reads the 17 ship entries and their weapon slots at the release's table base: for each ship its
// record fields in layout order, then its 8 slots in order, each slot's fields in layout order.
// Every byte goes into memory unchanged.
void LoadTable(rt::FileTable& files, int number, Release release, ShipTable& table);

// Checks that the file still is one of the release, then reads what its fields hold now (as
// LoadTable does). If it ends before the end of the release's table (it was cut short, and
// writing would fill what it lost with zero bytes) or its marker is no longer in place (it was
// replaced), rt::RuntimeError is raised with kTableCut or kMarkerMissing.
ShipTable ReadTableToSave(rt::FileTable& files, int number, Release release);

// A save that failed, and whether the file was left exactly as it was.
class SaveFailure : public rt::RuntimeError {
 public:
  SaveFailure(const std::string& message, bool file_unchanged)
      : rt::RuntimeError(message), file_unchanged_(file_unchanged) {}
  bool FileUnchanged() const { return file_unchanged_; }

 private:
  bool file_unchanged_;
};

// Writes what LoadTable reads, in the same order, each field's bytes as they stand in memory,
// and nothing else, all or nothing: first makes sure the disk has room for the table and that
// the file-size limit lets it be written, then writes, then flushes the file to its device. If
// a write or the flush fails, the fields written so far are written back from `before` (what
// ReadTableToSave found), and flushed. Raises SaveFailure, telling whether the file holds what
// it held before.
void WriteTableWhole(rt::FileTable& files, int number, Release release, const ShipTable& table,
                     const ShipTable& before);

inline constexpr const char* kTableCut = "File too short for its ship table: nothing was saved";
inline constexpr const char* kMarkerMissing = "Version marker no longer found: nothing was saved";

}  // namespace ship
