#include "ship/session/overlay_recovery.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "runtime/base/runtime_error.h"
#include "ship/format/overlay_io.h"
#include "ship/session/save_journal.h"

namespace ship {

namespace {

namespace fs = std::filesystem;

// A journal longer than this is no journal of ours, and is not read whole.
constexpr std::size_t kMostJournalBytes = 4096;

Recovery Left(const std::string& path, const std::string& why) {
  const std::string journal = JournalPathOf(path);
  return {CutSave::Left, journal + " stands beside " + path + ", but " + why +
                             ": nothing was rolled back from it.\rIf " + path +
                             " is not as it should be, restore it from its backup; then remove " +
                             journal + "."};
}

// The journal's bytes, or why they are not read: only a plain file is, never through a link.
std::optional<std::string> ReadJournal(rt::FileTable& files, const std::string& journal,
                                       std::string& why) {
  std::error_code error;
  if (fs::symlink_status(journal, error).type() != fs::file_type::regular) {
    why = "it is not a plain file";
    return std::nullopt;
  }
  int number = 0;
  try {
    number = files.NextFileNumber();
    files.OpenReadOnly(journal, number);
    const std::int64_t size = files.Size(number);
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(size, static_cast<std::int64_t>(kMostJournalBytes)));
    std::string bytes = files.ReadAt(number, 1, count);
    files.Close(number);
    return bytes;
  } catch (const rt::RuntimeError& failure) {
    why = std::string("it cannot be read (") + failure.what() + ")";
  }
  try {
    if (number != 0 && files.IsOpen(number)) files.Close(number);
  } catch (const rt::RuntimeError& failure) {
    why += std::string(", nor closed (") + failure.what() + ")";
  }
  return std::nullopt;
}

bool NamesThisFile(rt::FileTable& files, int number, const Journal& journal) {
  return files.Identity(number) == journal.identity && files.Size(number) == journal.size &&
         MarkerInPlace(files, number, journal.release);
}

Recovery RollBack(rt::FileTable& files, int number, const std::string& path,
                  const Journal& journal) {
  const std::string name = JournalPathOf(path);
  try {
    WriteTableWhole(files, number, journal.release, journal.before,
                    ReadTableToSave(files, number, journal.release));
    RemoveJournal(path);
  } catch (const rt::RuntimeError& failure) {
    return Left(path, std::string("it cannot be applied (") + failure.what() + ")");
  }
  return {CutSave::RolledBack, "A save into " + path + " was cut before it was whole.\r" + path +
                                   " was rolled back from " + name +
                                   " to what it held before that save."};
}

}  // namespace

bool JournalStands(const std::string& path) {
  std::error_code error;
  return fs::symlink_status(JournalPathOf(path), error).type() != fs::file_type::not_found;
}

Recovery RecoverOpen(rt::FileTable& files, int number, const std::string& path, bool roll_back) {
  if (!JournalStands(path)) return {};
  if (!roll_back) {
    return {CutSave::Found, "A save into " + path + " was cut before it was whole (" +
                                JournalPathOf(path) +
                                " stands beside it): its table may mix old and new fields.\r" +
                                "Start the editor, or run --apply, to roll it back."};
  }
  std::string why;
  const std::optional<std::string> bytes = ReadJournal(files, JournalPathOf(path), why);
  if (!bytes) return Left(path, why);
  const std::optional<Journal> journal = DecodeJournal(*bytes);
  if (!journal) return Left(path, "it is not a whole journal");
  try {
    if (!NamesThisFile(files, number, *journal)) {
      return Left(path, "it was written for another file than " + path + " is now");
    }
  } catch (const rt::RuntimeError& failure) {
    return Left(path, path + " cannot be read (" + failure.what() + ")");
  }
  return RollBack(files, number, path, *journal);
}

Recovery RecoverCutSave(rt::FileTable& files, const std::string& path, bool roll_back) {
  if (!JournalStands(path)) return {};
  int number = 0;
  try {
    number = files.NextFileNumber();
    if (roll_back) {
      files.OpenForSave(path, number);
    } else {
      files.OpenReadOnly(path, number);
    }
  } catch (const rt::RuntimeError& failure) {
    return Left(path, path + " cannot be opened (" + failure.what() + ")");
  }
  Recovery recovery;
  try {
    const auto kind = roll_back ? rt::LockKind::Exclusive : rt::LockKind::Shared;
    recovery =
        files.Lock(number, kind, kLockPatience)
            ? RecoverOpen(files, number, path, roll_back)
            : Left(path, "another program holds a lock on " + path + " (which one cannot be told)");
  } catch (const rt::RuntimeError& failure) {
    recovery = Left(path, path + " cannot be locked (" + failure.what() + ")");
  }
  try {
    files.Close(number);
  } catch (const rt::RuntimeError& failure) {
    recovery.message += "\r" + path + ": " + failure.what();
  }
  return recovery;
}

}  // namespace ship
