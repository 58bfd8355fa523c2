/*
 * Decides whether what stands under the backup's name is a backup of the open game file, and if so
 * reads its table. LookAtBackup sorts out missing names, dead links and the file itself, then
 * reads the candidate whole. Mismatch compares size, then release, then the bytes between the
 * table's fields, and gives the first reason found. The result holds a table or a reason, or
 * neither when nothing stands there.
 */
#include "ship/session/backup_match.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "runtime/base/files.h"
#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_file.h"
#include "ship/format/table_fields.h"

namespace ship {

namespace fo = flight_ovl;

namespace {

std::string ReleaseText(const std::optional<Release>& release) {
  return release ? std::string(fo::MarkerOf(*release).text) : "no known release";
}

// Where the fields of the release's table lie in the file, in the order of the file.
std::vector<fo::Span> FieldSpans(Release release) {
  std::vector<fo::Span> spans;
  const std::int32_t base = fo::MarkerOf(release).table_base;
  // Only the layout is wanted from the walk, so the values in this table do not matter.
  const ShipTable any;
  ForEachField(any, [&](const FieldAt& at, const auto&) {
    spans.push_back({at.FileOffset(base), at.length});
  });
  return spans;
}

// The offset of the first byte outside the fields where the two differ, if any.
std::optional<std::size_t> FirstDifferenceOutside(const std::vector<fo::Span>& fields,
                                                  std::string_view a, std::string_view b) {
  // The start of the gap now compared; a gap runs from the end of one field to the start of the
  // next. With fields at 10 to 12 and 12 to 14 in 20 bytes, 0 to 10 is compared, then an empty
  // gap, then 14 to 20. The spans must come in file order, and b must be at least as long as a.
  std::size_t from = 0;
  const auto compare = [&](std::size_t to) -> std::optional<std::size_t> {
    // Keeps the comparison inside the bytes when a field lies past their end.
    to = std::min(to, a.size());
    if (from >= to) return std::nullopt;
    // memcmp compares a word at a time; the byte that differs is looked for only where one does.
    if (std::memcmp(a.data() + from, b.data() + from, to - from) == 0) return std::nullopt;
    const auto at = std::mismatch(a.begin() + static_cast<std::ptrdiff_t>(from),
                                  a.begin() + static_cast<std::ptrdiff_t>(to),
                                  b.begin() + static_cast<std::ptrdiff_t>(from))
                        .first;
    if (at == a.begin() + static_cast<std::ptrdiff_t>(to)) return std::nullopt;
    return static_cast<std::size_t>(at - a.begin());
  };
  for (const fo::Span& field : fields) {
    if (const auto at = compare(static_cast<std::size_t>(field.offset))) return at;
    // The larger of the two, so that a field ending earlier never moves the start back over bytes
    // already passed.
    from = std::max(from, static_cast<std::size_t>(field.End()));
  }
  return compare(a.size());
}

// Why the backup's bytes are not those of a backup of the file's; nullopt when they are.
std::optional<std::string> Mismatch(std::string_view bytes, std::string_view backup_bytes) {
  // Sizes come first because the byte comparison further down reads both files over the same
  // length.
  if (backup_bytes.size() != bytes.size()) {
    return "it is " + std::to_string(backup_bytes.size()) + " bytes long, this file " +
           std::to_string(bytes.size());
  }
  const auto release = ReleaseOfBytes(bytes);
  const auto backup_release = ReleaseOfBytes(backup_bytes);
  // Two files of no known release would compare equal as empty optionals, so the file's own
  // release is tested by itself; it is also used unchecked below.
  if (!release || backup_release != release) {
    return "it is of " + ReleaseText(backup_release) + ", this file of " + ReleaseText(release);
  }
  const auto at = FirstDifferenceOutside(FieldSpans(*release), bytes, backup_bytes);
  if (!at) return std::nullopt;
  return "it differs from this file at byte " +
         std::to_string(fo::PositionOf(static_cast<std::int64_t>(*at))) +
         ", outside the ship table";
}

}  // namespace

BackupStatus LookAtBackup(rt::FileTable& files, int number, std::string_view bytes,
                          const std::string& backup_path) {
  namespace fs = std::filesystem;
  BackupStatus status{.path = backup_path};
  std::error_code error;
  // Does not follow a link, so a link to nothing is not taken for an empty place. With nothing
  // there, table and reason both stay empty and Stands() is false.
  const fs::file_status stands = fs::symlink_status(backup_path, error);
  if (stands.type() == fs::file_type::not_found) return status;
  if (fs::is_symlink(stands) && !fs::exists(fs::status(backup_path, error))) {
    status.not_backup = "it is a link to a file that does not exist";
    return status;
  }
  // Stays 0 until a number is taken, which the closing step below relies on.
  int backup = 0;
  try {
    backup = files.NextFileNumber();
    files.OpenReadOnly(backup_path, backup);
    // A link to the game file would pass the comparison byte for byte, yet holds no second copy,
    // so identity is asked before the contents.
    if (files.Identity(backup) == files.Identity(number)) {
      status.not_backup = rt::kSameFileNoCopy;
    } else {
      const std::string backup_bytes =
          files.ReadAt(backup, 1, static_cast<std::size_t>(files.Size(backup)));
      status.not_backup = Mismatch(bytes, backup_bytes);
      // Reached only when Mismatch has found a known release in these bytes.
      if (!status.not_backup) status.table = OverlayOfBytes(backup_bytes)->table;
    }
  } catch (const rt::RuntimeError& failure) {
    // The table may already be set when an error comes; it is dropped so that a reason and a table
    // never stand together.
    status.table.reset();
    status.not_backup = std::string("it cannot be read: ") + failure.what();
  }
  try {
    // Runs whether the look succeeded or failed. IsOpen covers a number taken for an open that
    // then failed.
    if (backup != 0 && files.IsOpen(backup)) files.Close(backup);
  } catch (const rt::RuntimeError& failure) {
    status.table.reset();
    status.not_backup = std::string("it cannot be closed: ") + failure.what();
  }
  return status;
}

}  // namespace ship
