/*
 * Settles what becomes of a journal found beside an open game file, by setting the file's present
 * fields against the two tables the journal holds. RecoverOpen reads and decodes the journal,
 * checks the release marker, reads the table and has Compare sort the fields into before, after or
 * neither. From that it picks a helper: Remove when nothing needs undoing, RollBack when the
 * fields are a mix, Left when the journal cannot be used. File errors end as words in the returned
 * Recovery, whose journal_stands later makes SaveLocked refuse to write.
 */
#include "ship/session/overlay_recovery.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_io.h"
#include "ship/format/table_fields.h"
#include "ship/session/save_journal.h"

namespace ship {

namespace {

namespace fs = std::filesystem;

// A journal longer than this is no journal of ours, and is not read whole.
constexpr std::size_t kMostJournalBytes = 8192;
// The fields a message names at most; the rest are counted.
constexpr std::size_t kFieldsNamed = 8;

// `why` is set in after "but", so callers pass a clause without a capital or full stop.
// file_changed keeps its default of false, so this result fits only where the file holds what it
// held before.
Recovery Left(const std::string& path, const std::string& journal, const std::string& why) {
  return {.outcome = CutSave::Left,
          .message = journal + " stands beside " + path + ", but " + why +
                     ": nothing was rolled back from it.\rIf " + path +
                     " is not as it should be, restore it from its backup; then remove " + journal +
                     ".",
          .journal_stands = true};
}

// The journal's bytes, or why they are not read (nothing, when none stands after all): only a
// plain file is, never through a link.
std::optional<std::string> ReadJournal(rt::FileTable& files, const std::string& journal,
                                       std::string& why) {
  std::error_code error;
  const fs::file_type type = fs::symlink_status(journal, error).type();
  // Tested before `error`, because the library may set the error code for a missing name too.
  // `why` stays empty, which RecoverOpen takes as nothing to recover.
  if (type == fs::file_type::not_found) return std::nullopt;
  if (error) {
    why = "it cannot be looked at (" + error.message() + ")";
    return std::nullopt;
  }
  if (type != fs::file_type::regular) {
    why = "it is not a plain file";
    return std::nullopt;
  }
  // Zero means no number was obtained yet; the cleanup after the catch relies on it to know
  // whether there is anything to close.
  int number = 0;
  try {
    number = files.NextFileNumber();
    files.OpenReadOnly(journal, number);
    const std::int64_t size = files.Size(number);
    // A journal of 10000 bytes gives 8192 here, one of 300 gives 300, so a huge file under the
    // journal's name cannot fill memory.
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(size, static_cast<std::int64_t>(kMostJournalBytes)));
    std::string bytes = files.ReadAt(number, 1, count);
    files.Close(number);
    return bytes;
  } catch (const rt::RuntimeError& failure) {
    why = std::string("it cannot be read (") + failure.what() + ")";
  }
  try {
    // Reached only after a failure, which may have come before the open or from the close itself,
    // hence the question whether the number is still open.
    if (number != 0 && files.IsOpen(number)) files.Close(number);
  } catch (const rt::RuntimeError& failure) {
    why += std::string(", nor closed (") + failure.what() + ")";
  }
  return std::nullopt;
}

// Why the file is not the one the journal was written for, as it was then; empty when it is.
std::string NotTheFile(rt::FileTable& files, int number, const Journal& journal) {
  // Identity is asked before size, so a replaced file is told as such even if its size differs
  // too. Errors from these calls go up to RecoverOpen, which turns them into Left.
  if (files.Identity(number) != journal.identity) {
    return "it is another file than the journal was written for";
  }
  if (files.Size(number) != journal.size)
    return "its size is not the one the journal was written for";
  return "";
}

// How the fields of the file stand against the journal's two tables.
struct FieldsAgainst {
  // Both flags can be true at once, when the journal's two tables are equal. Both false with
  // `third` empty is the mix that a cut save leaves.
  bool all_before = true;
  bool all_after = true;
  std::vector<std::string> third;  // the fields that hold neither
};

// A negative slot marks a field of the ship itself: "ship 5 Speed" with slot -1, while slot 2
// would give "ship 5 slot 2 Speed".
std::string FieldName(const FieldAt& at) {
  std::string name = "ship " + std::to_string(at.ship);
  if (at.slot >= 0) name += " slot " + std::to_string(at.slot);
  return name + " " + std::string(at.name);
}

// Walks three byte strings in step, so ForEachField must visit fields in the order and with the
// lengths TableFieldBytes uses. With fields before {5, 10} and after {5, 20}, a file holding {5,
// 20} is all after, and one holding {7, 10} has its first field in `third`.
FieldsAgainst Compare(const ShipTable& now, const Journal& journal) {
  const std::string held = TableFieldBytes(now);
  const std::string before = TableFieldBytes(journal.before);
  const std::string after = TableFieldBytes(journal.after);
  FieldsAgainst against;
  std::size_t from = 0;
  ForEachField(now, [&](const FieldAt& at, const auto&) {
    const auto length = static_cast<std::size_t>(at.length);
    const bool was = held.compare(from, length, before, from, length) == 0;
    const bool is = held.compare(from, length, after, from, length) == 0;
    against.all_before = against.all_before && was;
    against.all_after = against.all_after && is;
    if (!was && !is) against.third.push_back(FieldName(at));
    from += length;
  });
  return against;
}

std::string FieldList(const std::vector<std::string>& fields) {
  std::string list;
  for (std::size_t i = 0; i < fields.size() && i < kFieldsNamed; ++i) {
    list += (i == 0 ? "" : ", ") + fields[i];
  }
  // Ten fields give the first eight names and " and 2 more"; exactly eight give no tail.
  if (fields.size() > kFieldsNamed) {
    list += " and " + std::to_string(fields.size() - kFieldsNamed) + " more";
  }
  return list;
}

// Removes a journal that has nothing to undo; `removed` tells why it may go.
Recovery Remove(rt::FileTable& files, const std::string& path, const std::string& journal,
                PutRight put_right, const std::string& removed) {
  // A session that only reads gets the empty result and the journal stays, since its file needs no
  // rollback.
  if (put_right == PutRight::Tell) return {};
  try {
    files.RemoveFile(journal);
  } catch (const rt::RuntimeError& failure) {
    return {.outcome = CutSave::Left,
            .message = journal + " stands beside " + path + ": " + removed +
                       ", but it cannot be removed (" + failure.what() +
                       ").\rRemove it; nothing needs to be rolled back.",
            .journal_stands = true};
  }
  return {.outcome = CutSave::Removed, .message = journal + " was removed: " + removed + "."};
}

Recovery RollBack(rt::FileTable& files, int number, const std::string& path,
                  const std::string& journal_path, const Journal& journal, const ShipTable& now) {
  try {
    // The last table is what the file holds now, the mix, and not journal.after: a write that
    // fails is undone to that, and FileUnchanged() then holds true.
    WriteTableWhole(files, number, journal.release, journal.before, now);
  } catch (const SaveFailure& failure) {
    if (failure.FileUnchanged()) {
      return Left(path, journal_path, std::string("it cannot be applied (") + failure.what() + ")");
    }
    // What the rollback wrote is of one table or the other: the next start rolls back again.
    return {.outcome = CutSave::RolledBack,
            .message = "A save into " + path + " was cut before it was whole.\r" + path +
                       " was rolled back from " + journal_path + " only in part (" +
                       failure.what() + "); the journal stays, and the next start rolls it " +
                       "back again.",
            .file_changed = true,
            .journal_stands = true};
  }
  Recovery recovery{.outcome = CutSave::RolledBack,
                    .message = "A save into " + path + " was cut before it was whole.\r" + path +
                               " was rolled back from " + journal_path +
                               " to what it held before that save.",
                    .file_changed = true};
  try {
    // Removed only after the old table is written. If the program ends between the two, the next
    // start finds all fields as before and just removes the journal.
    files.RemoveFile(journal_path);
  } catch (const rt::RuntimeError& failure) {
    recovery.message += "\r" + journal_path + " cannot be removed (" + failure.what() +
                        "); the next start removes it.";
    // The outcome stays RolledBack because the file is right again, but saves in this session are
    // still refused.
    recovery.journal_stands = true;
  }
  return recovery;
}

}  // namespace

bool JournalStands(const std::string& journal_path) {
  std::error_code error;
  // The link itself is looked at, so a dangling one counts as standing. An error other than a
  // missing name also gives true, and ReadJournal then finds the words for it.
  return fs::symlink_status(journal_path, error).type() != fs::file_type::not_found;
}

Recovery RecoverOpen(rt::FileTable& files, int number, const std::string& path,
                     const std::string& journal_path, PutRight put_right) {
  if (!JournalStands(journal_path)) return {};
  std::string why;
  const std::optional<std::string> bytes = ReadJournal(files, journal_path, why);
  // The journal went away between the two looks at its name.
  if (!bytes && why.empty()) return {};
  if (!bytes) return Left(path, journal_path, why);
  // Asked before decoding, so that a journal cut short is removed here and does not end as Left,
  // which would block saves.
  if (IsCutJournal(*bytes)) {
    return Remove(files, path, journal_path, put_right,
                  "it was cut while it was written, before the save it began wrote anything");
  }
  const std::optional<Journal> journal = DecodeJournal(*bytes);
  if (!journal) return Left(path, journal_path, "it is not a whole journal");
  // A file of another release, or one too short for the table, has no fields to compare.
  ShipTable now;
  std::string not_the_file;
  try {
    // The marker comes first because the journal's release decides how the table is read below.
    if (!MarkerInPlace(files, number, journal->release)) {
      return Left(path, journal_path, "it was written for another file than " + path + " is now");
    }
    // Kept for later and not returned at once: a file with another identity whose fields are all
    // before or all after still lets the journal go. It only bars the rollback.
    not_the_file = NotTheFile(files, number, *journal);
    now = ReadTableToSave(files, number, journal->release);
  } catch (const rt::RuntimeError& failure) {
    return Left(path, journal_path, path + " cannot be read (" + failure.what() + ")");
  }
  const FieldsAgainst against = Compare(now, *journal);
  // Equal tables set both flags and are answered here; the journal is removed either way.
  if (against.all_before) {
    return Remove(files, path, journal_path, put_right,
                  "the save it was made for was cut before it changed anything");
  }
  if (against.all_after) {
    return Remove(files, path, journal_path, put_right,
                  "the save it was made for was whole; only the journal's removal was cut");
  }
  // Rolled back only into the very file the journal was written for, as it was then.
  if (against.third.empty() && not_the_file.empty()) {
    // KeepFile goes on to the rollback like Roll, as it only matters for a file that cannot be
    // rolled back.
    if (put_right == PutRight::Tell) {
      return {.outcome = CutSave::Found,
              .message = "A save into " + path + " was cut before it was whole (" + journal_path +
                         " stands beside it): its table mixes old and new fields.\r" +
                         "Start the editor, or run --apply, to roll it back.",
              .journal_stands = true};
    }
    return RollBack(files, number, path, journal_path, *journal, now);
  }
  if (put_right == PutRight::KeepFile) {
    Recovery kept =
        Remove(files, path, journal_path, put_right, path + " was kept as it now is, as asked");
    // Only a successful removal gets the new wording; a failed one keeps Remove's message and its
    // Left outcome.
    if (kept.outcome == CutSave::Removed)
      kept.message = journal_path + " was removed, and " + path + " kept as it now is.";
    return kept;
  }
  // A count of zero means a mix of old and new fields in a file of another identity or size, so
  // not_the_file cannot be empty then. Otherwise the fields are named, as in "1 field holds a
  // value".
  const std::size_t count = against.third.size();
  const std::string detail =
      count == 0
          ? not_the_file
          : std::to_string(count) + (count == 1 ? " field holds a value" : " fields hold values") +
                " that save neither found nor wrote (" + FieldList(against.third) + ")";
  // changed_fields carries the full list, while the message names eight at most.
  return {.outcome = CutSave::Changed,
          .message = journal_path + " stands beside " + path +
                     ", left by a save that was cut, but " + path +
                     " was changed since (by a program that did not see the journal, or it was " +
                     "replaced or restored): " + detail + ".\rNothing was rolled back from it.",
          .journal_stands = true,
          .changed_fields = against.third};
}

}  // namespace ship
