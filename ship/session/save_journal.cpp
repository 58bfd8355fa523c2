/*
 * Turns a Journal into a byte string of one fixed length and back, and puts that string on disk
 * under a name that must be new. EncodeJournal appends the parts in the layout's order and
 * DecodeJournal reads them at offsets worked out from the same constants, so the two must change
 * together. The release is kept as an index into flight_ovl::kMarkers, so reordering that table
 * would change the meaning of journals already on disk.
 */
#include "ship/session/save_journal.h"

#include <array>
#include <cstddef>

#include "runtime/base/runtime_error.h"
#include "ship/format/flight_ovl.h"
#include "ship/format/table_fields.h"

namespace ship {

namespace {

namespace fo = flight_ovl;

// The journal's layout; every number is 8 bytes, low byte first.
//   bytes  what
//       8  kMagic
//       8  the release: its place in flight_ovl::kMarkers
//       8  the file's size before the save
//      16  the file's identity: device or volume, then inode or file index
//    1802  the table's field bytes before the save, in walk order (TableFieldBytes)
//    1802  the table's field bytes that the save writes, in the same order
//       8  the checksum (FNV-1a, 64 bits) of every byte before it
constexpr std::string_view kMagic = "TVKJRNL2";
constexpr std::size_t kNumber = 8;
constexpr std::size_t kHead = kMagic.size() + 4 * kNumber;
constexpr std::size_t kFieldBytes = kTableFieldByteCount;
constexpr std::size_t kWhole = kHead + 2 * kFieldBytes + kNumber;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char byte : bytes) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and would
    // flip the upper 56 bits of the hash as well.
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3u;
  }
  return hash;
}

void PutNumber(std::string& bytes, std::uint64_t value) {
  for (std::size_t i = 0; i < kNumber; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t NumberAt(std::string_view bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < kNumber; ++i)
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

// The release must stand in kMarkers: the search has no other end.
std::size_t PlaceOf(Release release) {
  std::size_t place = 0;
  while (fo::kMarkers[place].release != release) ++place;
  return place;
}

}  // namespace

std::string JournalPathOf(const std::string& path) {
  return rt::RealNameOf(path) + kJournalSuffix;
}

std::size_t JournalLength() {
  return kWhole;
}

std::string EncodeJournal(const Journal& journal) {
  std::string bytes(kMagic);
  PutNumber(bytes, PlaceOf(journal.release));
  PutNumber(bytes, static_cast<std::uint64_t>(journal.size));
  PutNumber(bytes, journal.identity.device);
  PutNumber(bytes, journal.identity.file);
  bytes += TableFieldBytes(journal.before);
  bytes += TableFieldBytes(journal.after);
  PutNumber(bytes, Checksum(bytes));
  return bytes;
}

std::optional<Journal> DecodeJournal(std::string_view bytes) {
  // The length is tested first because NumberAt checks no bounds; once it holds, every fixed
  // offset below lies inside the bytes.
  if (bytes.size() != kWhole || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  if (NumberAt(bytes, kWhole - kNumber) != Checksum(bytes.substr(0, kWhole - kNumber))) {
    return std::nullopt;
  }
  const std::uint64_t place = NumberAt(bytes, kMagic.size());
  if (place >= std::size(fo::kMarkers)) return std::nullopt;
  Journal journal;
  journal.release = fo::kMarkers[place].release;
  journal.size = static_cast<std::int64_t>(NumberAt(bytes, kMagic.size() + kNumber));
  journal.identity = {NumberAt(bytes, kMagic.size() + 2 * kNumber),
                      NumberAt(bytes, kMagic.size() + 3 * kNumber)};
  journal.before = TableOfFieldBytes(bytes.substr(kHead, kFieldBytes));
  journal.after = TableOfFieldBytes(bytes.substr(kHead + kFieldBytes, kFieldBytes));
  return journal;
}

bool IsCutJournal(std::string_view bytes) {
  // substr takes what is there, so an empty file and the three bytes "TVK" both pass. Bytes of
  // full length are not a cut journal, even when their checksum fails.
  return bytes.size() < kWhole && kMagic.starts_with(bytes.substr(0, kMagic.size()));
}

void WriteJournal(rt::FileTable& files, const std::string& journal_path, const Journal& journal) {
  const int number = files.NextFileNumber();
  // Stands outside the try, so that a name already taken is not removed by the cleaning below.
  files.OpenNew(journal_path, number);
  try {
    files.WriteAt(number, 1, EncodeJournal(journal));
    files.Flush(number);
    files.Close(number);
    files.FlushFolderOf(journal_path);
  } catch (const rt::RuntimeError& error) {
    try {
      // The folder's flush can fail after the file was closed, so the number may no longer be open
      // here.
      if (files.IsOpen(number)) files.Close(number);
      files.RemoveFile(journal_path);
    } catch (const rt::RuntimeError& cleaning) {
      throw rt::RuntimeError(std::string(error.what()) + "\r" + cleaning.what());
    }
    throw;
  }
}

}  // namespace ship
