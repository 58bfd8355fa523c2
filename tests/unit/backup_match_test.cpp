/*
 * Checks which files a session takes for the backup of a game file: one of the same length and
 * known release whose bytes differ only in the ship table's fields. Each case puts a candidate
 * under the name FLIGHT.OVL.orig beside FLIGHT.OVL, opens the latter afresh through GameFile, and
 * compares the status with the expected reason, or with none. Most candidates are made from one
 * constant sample by flipping a byte or changing the length; the last test puts links and a
 * directory under the name instead.
 */
#include "ship/session/backup_match.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "ship/session/game_file.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

constexpr Release kRelease = Release::V1_1a;
constexpr std::uint64_t kSeed = 5;

// Must stay above kCases, whose initializers read its size: globals of one source file are
// initialized in the order they are defined.
const std::string kFile = tools::SampleOverlay(kRelease, kSeed);

// The offset in the file of a byte of ship's entry.
std::size_t EntryByte(int ship, std::int64_t offset) {
  // The sum is made signed and converted last, so offset -1 with ship 0 gives the byte just before
  // the table.
  return static_cast<std::size_t>(fo::EntryOffset(fo::MarkerOf(kRelease).table_base, ship) +
                                  offset);
}

std::string Flipped(std::string bytes, std::size_t at) {
  // Inverting all the bits gives a different byte whatever it was, and at() throws if the position
  // lies outside the file.
  bytes.at(at) = static_cast<char>(~bytes.at(at));
  return bytes;
}

std::string Position(std::size_t at) {
  return std::to_string(fo::PositionOf(static_cast<std::int64_t>(at)));
}

struct Case {
  const char* what;
  // A function, so the candidate is built when its case runs; a reason of nullopt means that it is
  // accepted.
  std::function<std::string()> backup;
  std::optional<std::string> reason;
};

// Only the bytes a save writes may differ: the first and last byte of the fields, and nothing
// beside them, before the table, in the gap between two fields or at an entry's unused end.
const Case kCases[] = {
    {"the same bytes", [] { return kFile; }, std::nullopt},
    {"the table's first and last field bytes changed",
     [] {
       // The last byte of the last slot, counted from the start of an entry: the end of the slots
       // less one.
       const std::int64_t last = fo::kSlotsOffset + fo::kSlotStride * fo::kSlots - 1;
       return Flipped(Flipped(kFile, EntryByte(0, 0)), EntryByte(fo::kShips - 1, last));
     },
     std::nullopt},
    {"a whole other table", [] { return tools::SampleOverlay(kRelease, kSeed + 1); },
     "it differs from this file at byte 1, outside the ship table"},
    {"one byte longer", [] { return kFile + '\0'; },
     "it is " + std::to_string(kFile.size() + 1) + " bytes long, this file " +
         std::to_string(kFile.size())},
    {"one byte shorter", [] { return kFile.substr(1); },
     "it is " + std::to_string(kFile.size() - 1) + " bytes long, this file " +
         std::to_string(kFile.size())},
    {"another release", [] { return tools::SampleOverlay(Release::V1_1, kSeed); },
     "it is of V1.1, this file of V1.1a"},
    {"no release", [] { return tools::SampleOverlay(std::nullopt, kSeed); },
     "it is of no known release, this file of V1.1a"},
    {"the byte before the table", [] { return Flipped(kFile, EntryByte(0, -1)); },
     "it differs from this file at byte " + Position(EntryByte(0, -1)) +
         ", outside the ship table"},
    {"the byte after a short name", [] { return Flipped(kFile, EntryByte(4, 3)); },
     "it differs from this file at byte " + Position(EntryByte(4, 3)) + ", outside the ship table"},
    {"the unused end of the last entry",
     [] { return Flipped(kFile, EntryByte(fo::kShips - 1, fo::kEntryStride - 1)); },
     "it differs from this file at byte " +
         Position(EntryByte(fo::kShips - 1, fo::kEntryStride - 1)) + ", outside the ship table"},
};

// What the session says of the file under the backup's name beside folder's FLIGHT.OVL.
ship::BackupStatus BackupIn(const tests::ScratchFolder& folder) {
  // Declared before the GameFile that uses it, so it is destroyed after it.
  rt::FileTable files;
  ship::GameFile file(files, folder.PathOf("FLIGHT.OVL"), ship::FileUse::Read);
  return file.Backup();
}

TEST(BackupMatchTest, ABackupDiffersOnlyInTheTablesFields) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", kFile);
  for (const Case& c : kCases) {
    folder.Write("FLIGHT.OVL.orig", c.backup());
    const ship::BackupStatus backup = BackupIn(folder);
    EXPECT_EQ(backup.not_backup, c.reason) << c.what;
    // A table comes with the status exactly when there is no reason against the backup.
    EXPECT_EQ(backup.table.has_value(), !c.reason) << c.what;
  }
}

TEST(BackupMatchTest, AGameFileOfNoReleaseHasNoBackup) {
  tests::ScratchFolder folder;
  // Both files get these same bytes, so the refusal comes from the unknown release and not from a
  // difference.
  const std::string none = tools::SampleOverlay(std::nullopt, kSeed);
  folder.Write("FLIGHT.OVL", none);
  folder.Write("FLIGHT.OVL.orig", none);
  EXPECT_EQ(BackupIn(folder).not_backup,
            "it is of no known release, this file of no known release");
}

// Whatever stands under the name and is no copy of the file gets one answer, which every part
// of the program gives: not a backup, and why.
TEST(BackupMatchTest, WhatStandsUnderTheNameAndIsNoCopyIsNotABackup) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", kFile);
  const std::string backup = folder.PathOf("FLIGHT.OVL.orig");
  EXPECT_FALSE(BackupIn(folder).Stands());

  // Nothing creates "gone", so the link dangles. It is unlinked afterwards because link() fails
  // with EEXIST on a name already taken, as mkdir() does.
  ASSERT_EQ(::symlink(folder.PathOf("gone").c_str(), backup.c_str()), 0);
  EXPECT_EQ(BackupIn(folder).not_backup, "it is a link to a file that does not exist");
  ::unlink(backup.c_str());

  // A hard link gives equal bytes, but both names lead to one file, so a write to the game file
  // would change its supposed backup too.
  ASSERT_EQ(::link(folder.PathOf("FLIGHT.OVL").c_str(), backup.c_str()), 0);
  EXPECT_EQ(BackupIn(folder).not_backup, rt::kSameFileNoCopy);
  ::unlink(backup.c_str());

  // The directory comes last, since unlink() could not clear it away for another step.
  ASSERT_EQ(::mkdir(backup.c_str(), 0755), 0);
  EXPECT_EQ(BackupIn(folder).not_backup, "it cannot be read: Path/File access error");
  EXPECT_FALSE(BackupIn(folder).table);
}

}  // namespace
