#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/files.h"
#include "ship/format/ship_table.h"

// The rollback journal of a save: what the save is about to overwrite, kept in a file beside the
// game file until the save is whole, so that a save cut by a kill or a power cut is undone by
// the next program of ours that opens the file (see overlay_recovery.h).
namespace ship {

inline constexpr const char* kJournalSuffix = ".journal";

// Where the journal of the file at path stands: "FLIGHT.OVL" gives "FLIGHT.OVL.journal".
std::string JournalPathOf(const std::string& path);

// What a journal holds: enough to tell the file it belongs to, and its table's field bytes as
// they were before the save.
struct Journal {
  Release release{};
  std::int64_t size = 0;  // of the file before the save
  rt::FileIdentity identity;
  ShipTable before;

  friend bool operator==(const Journal&, const Journal&) = default;
};

std::string EncodeJournal(const Journal& journal);
// nullopt unless the bytes are one whole journal whose checksum holds: a journal cut while it
// was written, damaged since, or anything else is never taken for one.
std::optional<Journal> DecodeJournal(std::string_view bytes);

// Writes the journal into a new file beside the game file at path, through `files` (so that its
// access hook sees the writes), flushes it and then its folder. The journal's name is taken
// only by a new file: a name that stands (a file, a link planted there) is refused as
// rt::RuntimeError ("File already exists"), and nothing is followed or overwritten. A failure
// removes what was made.
void WriteJournal(rt::FileTable& files, const std::string& path, const Journal& journal);

// Removes the journal of the file at path, and flushes its folder.
void RemoveJournal(const std::string& path);

}  // namespace ship
