/*
 * Judges whether one file is a backup of another by size, then release, then the bytes that a save
 * leaves alone. The byte comparison needs the other two tests first: equal sizes keep its indexes
 * inside both files, and the release tells where the table lies. The first difference found
 * becomes the answer.
 */
#include "ship/backup_match.h"

#include <cstdint>
#include <vector>

#include "runtime/base/files.h"
#include "ship/overlay_io.h"
#include "ship/table_fields.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

std::string ReleaseText(const std::optional<Release>& release) {
  return release ? std::string(fo::MarkerOf(*release).text) : "no known release";
}

// Which bytes of a file of `size` bytes a save of the release may write.
std::vector<bool> FieldBytesOf(Release release, std::int64_t size) {
  std::vector<bool> in_field(static_cast<std::size_t>(size), false);
  const std::int32_t base = fo::MarkerOf(release).table_base;
  // Serves only to walk the fields for their places; its values are not looked at.
  const ShipTable any;
  ForEachField(any, [&](const FieldAt& at, const auto&) {
    for (std::int64_t at_byte = at.FileOffset(base); at_byte < at.FileOffset(base) + at.length;
         ++at_byte) {
      // A file may end inside the table, so field bytes past its end are left out of the mask.
      if (at_byte < size) in_field[static_cast<std::size_t>(at_byte)] = true;
    }
  });
  return in_field;
}

std::optional<std::string> Mismatch(rt::FileTable& files, int file, int backup) {
  const std::int64_t size = files.Size(file);
  const std::int64_t backup_size = files.Size(backup);
  if (backup_size != size) {
    return "it is " + std::to_string(backup_size) + " bytes long, this file " +
           std::to_string(size);
  }
  const auto release = DetectRelease(files, file);
  const auto backup_release = DetectRelease(files, backup);
  // Two files without a known release would compare equal as nullopt, so the first is also tested
  // by itself; FieldBytesOf needs its value below.
  if (!release || backup_release != release) {
    return "it is of " + ReleaseText(backup_release) + ", this file of " + ReleaseText(release);
  }
  const auto count = static_cast<std::size_t>(size);
  const std::string bytes = files.ReadAt(file, 1, count);
  const std::string backup_bytes = files.ReadAt(backup, 1, count);
  const std::vector<bool> in_field = FieldBytesOf(*release, size);
  for (std::size_t at = 0; at < count; ++at) {
    // Gaps between fields are compared too, such as bytes 3 to 9 of an entry, between ShortName
    // and LongName. Index 0 is reported as byte 1.
    if (!in_field[at] && bytes[at] != backup_bytes[at]) {
      return "it differs from this file at byte " + std::to_string(fo::PositionOf(at)) +
             ", outside the ship table";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> NotBackupBecause(const std::string& path,
                                            const std::string& backup_path) {
  rt::FileTable files;
  const int file = files.NextFileNumber();
  files.OpenReadOnly(path, file);
  const int backup = files.NextFileNumber();
  files.OpenReadOnly(backup_path, backup);
  auto reason = Mismatch(files, file, backup);
  files.CloseAllFiles();
  return reason;
}

}  // namespace ship
