#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/files.h"
#include "ship/format/ship_table.h"

// The rollback journal of a save: the table's fields as the save found them and as it is about
// to write them, kept in a file beside the game file until the save is whole, so that a save cut
// by a kill or a power cut is put right by the next program of ours that opens the file (see
// cut_save.h).
namespace ship {

inline constexpr const char* kJournalSuffix = ".journal";

// Where the journal of the file at path stands: beside the name the file has once its links are
// followed (rt::RealNameOf), so that every name that reaches it through symbolic links finds the
// same journal. "FLIGHT.OVL" gives "FLIGHT.OVL.journal".
std::string JournalPathOf(const std::string& path);

// What a journal holds: enough to tell the file it belongs to, and its table's field bytes as
// they were before the save and as the save writes them.
struct Journal {
  Release release{};
  std::int64_t size = 0;  // of the file before the save
  rt::FileIdentity identity;
  ShipTable before;
  ShipTable after;

  friend bool operator==(const Journal&, const Journal&) = default;
};

// How many bytes a whole journal takes.
std::size_t JournalLength();

std::string EncodeJournal(const Journal& journal);
// nullopt unless the bytes are one whole journal whose checksum holds: a journal cut while it
// was written, damaged since, or anything else is never taken for one.
std::optional<Journal> DecodeJournal(std::string_view bytes);
// Whether the bytes are the start of a journal cut while it was written (none at all among
// them): shorter than a whole one, and beginning as every journal does.
bool IsCutJournal(std::string_view bytes);

// Writes the journal into a new file named journal_path, through `files` (so that its access
// hook sees every call), flushes it and then its folder. The name is taken only by a new file: a
// name that stands (a file, a link planted there) is refused as rt::RuntimeError ("File already
// exists"), and nothing is followed or overwritten. A failure removes what was made.
void WriteJournal(rt::FileTable& files, const std::string& journal_path, const Journal& journal);

}  // namespace ship
