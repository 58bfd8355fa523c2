#include "ship/session/overlay_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/base/files.h"
#include "ship/format/table_fields.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

constexpr std::uint64_t kSeed = 11;
constexpr Release kRelease = Release::V1_1;

class OverlaySaveTest : public ::testing::Test {
 protected:
  OverlaySaveTest() { folder.Write("FLIGHT.OVL", original); }

  // The sample with ship's Hull set to value.
  static std::string WithHull(std::string bytes, int ship, std::int16_t value) {
    const auto at = static_cast<std::size_t>(
        fo::FieldOffset(fo::MarkerOf(kRelease).table_base, ship, fo::ShipField::Hull));
    bytes.replace(at, 2, ship::EncodeInt16(value));
    return bytes;
  }
  static ship::ShipTable TableWithHull(int ship, std::int16_t value) {
    ship::ShipTable table = tools::SampleTable(kSeed);
    table.records[ship].Hull = value;
    return table;
  }
  ship::SaveResult Save(const ship::ShipTable& table,
                        const std::optional<ship::ShipTable>& expected,
                        ship::SaveOptions options = {}) {
    return ship::SaveOverlay(files, path, kRelease, table, expected, options);
  }
  // Saves the table in a forked child whose file accesses go through hook, with SIGUSR1 at its
  // default (it ends the program); gives how the child ended, as waitpid tells it.
  int SaveInChild(const ship::ShipTable& table, rt::AccessHook hook) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGUSR1, SIG_DFL);
      files.SetAccessHook(std::move(hook));
      try {
        Save(table, loaded);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child ? status : -1;
  }
  std::vector<std::string> Names() const { return folder.Names(); }

  tests::ScratchFolder folder;
  const std::string path = folder.PathOf("FLIGHT.OVL");
  const std::string original = tools::SampleOverlay(kRelease, kSeed);
  const ship::ShipTable loaded = tools::SampleTable(kSeed);
  rt::FileTable files;
  // The save opens the game file first, under the lowest free number; its journal comes after.
  static constexpr int kGameFile = 1;
};

// Another program changed ship 1 since the table was loaded: nothing is written until the
// caller says to write over that change.
TEST_F(OverlaySaveTest, AFileChangedSinceItWasLoadedIsNotWrittenUntilToldTo) {
  const std::string changed = WithHull(original, 1, 777);
  folder.Write("FLIGHT.OVL", changed);
  const ship::ShipTable edited = TableWithHull(0, 555);

  const ship::SaveResult refused = Save(edited, loaded);
  EXPECT_FALSE(refused.saved);
  EXPECT_EQ(refused.on_disk.records[1].Hull, 777);
  EXPECT_EQ(ship::TableFieldBytes(refused.on_disk), ship::TableFieldBytes(TableWithHull(1, 777)));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == changed);
  EXPECT_EQ(Names(), std::vector<std::string>{"FLIGHT.OVL"}) << "no backup for nothing written";
  EXPECT_FALSE(files.IsOpen(1));

  EXPECT_TRUE(Save(edited, refused.on_disk).saved);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 0, 555)) << "the whole table";
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == changed);

  // Without what was loaded, the file is written whatever it holds.
  folder.Write("FLIGHT.OVL", changed);
  EXPECT_TRUE(Save(edited, std::nullopt).saved);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 0, 555));
}

// The backup is the file as it was before its first change, made before the first write and
// never changed after; it is made only when a save changes the file.
TEST_F(OverlaySaveTest, TheFileIsCopiedWholeBeforeItsFirstChangeAndOnlyThen) {
  EXPECT_TRUE(Save(loaded, loaded).saved);
  EXPECT_EQ(Names(), std::vector<std::string>{"FLIGHT.OVL"}) << "a save that changes nothing";

  std::string backup_at_first_write;
  files.SetAccessHook([&](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Write && backup_at_first_write.empty())
      backup_at_first_write =
          folder.Holds("FLIGHT.OVL.orig") ? folder.Read("FLIGHT.OVL.orig") : "no backup";
  });
  const ship::ShipTable first = TableWithHull(2, 1000);
  EXPECT_TRUE(Save(first, loaded).saved);
  EXPECT_TRUE(backup_at_first_write == original);
  const ship::ShipTable second = TableWithHull(2, 2000);
  EXPECT_TRUE(Save(second, first).saved);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 2, 2000));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == original) << "the backup never changes";
  EXPECT_EQ(Names(), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
}

TEST_F(OverlaySaveTest, NoBackupWhenToldNotTo) {
  EXPECT_TRUE(Save(TableWithHull(2, 1000), loaded, {.backup = false}).saved);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 2, 1000));
  EXPECT_EQ(Names(), std::vector<std::string>{"FLIGHT.OVL"});
}

// A backup that cannot be made, here for a file-size limit below the file's size, stops the
// save before anything is written; a leftover it removed first is told after the cause.
TEST_F(OverlaySaveTest, ABackupThatCannotBeMadeStopsTheSave) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "The backup FLIGHT.OVL.orig cannot be made: File size limit exceeded, unchanged"},
      {"tolvek-copy-Ab12Cz.tmp",
       "The backup FLIGHT.OVL.orig cannot be made: File size limit exceeded\r"
       "Removed tolvek-copy-Ab12Cz.tmp, left by a backup cut short., unchanged"},
  };
  for (const auto& [leftover, told] : cases) {
    if (!leftover.empty()) folder.Write(leftover, "a copy cut short");
    const std::string outcome = tests::InChildProcess([&]() -> std::string {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{original.size() - 1, RLIM_INFINITY};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
      try {
        Save(TableWithHull(2, 1000), loaded);
      } catch (const ship::SaveFailure& failure) {
        return std::string(failure.what()) + (failure.FileUnchanged() ? ", unchanged" : "");
      }
      return "saved";
    });
    EXPECT_EQ(outcome, told);
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == original);
    EXPECT_EQ(Names(), std::vector<std::string>{"FLIGHT.OVL"});
  }
}

// A limit that lets the backup through but ends inside the table is found before any write.
TEST_F(OverlaySaveTest, AFileSizeLimitInsideTheTableIsFoundBeforeTheFirstWrite) {
  folder.Write("FLIGHT.OVL.orig", original);
  const std::string outcome = tests::InChildProcess([&]() -> std::string {
    ::signal(SIGXFSZ, SIG_IGN);
    const auto inside = static_cast<rlim_t>(fo::EntryOffset(fo::MarkerOf(kRelease).table_base, 9));
    const rlimit limit{inside, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
    int writes = 0;
    files.SetAccessHook([&](const rt::FileAccess& access) {
      writes += access.kind == rt::FileAccess::Kind::Write && access.number == kGameFile;
    });
    try {
      Save(TableWithHull(2, 1000), loaded);
    } catch (const ship::SaveFailure& failure) {
      return std::string(failure.what()) + (failure.FileUnchanged() ? ", unchanged, " : ", ") +
             std::to_string(writes) + " writes";
    }
    return "saved";
  });
  EXPECT_EQ(outcome, "File size limit exceeded, unchanged, 0 writes");
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == original);
}

// SIGUSR1 ends the program by default; raised in the middle of the writes, it waits until the
// table is written and flushed.
TEST_F(OverlaySaveTest, ASignalDuringTheWritesWaitsForTheirEnd) {
  int writes = 0;
  const int status = SaveInChild(TableWithHull(16, 4321), [&](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Write && ++writes == 100) ::raise(SIGUSR1);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << "status " << status;
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 16, 4321)) << "the save is whole";
}

// SIGUSR1 raised in the middle of the backup copy waits until the backup is whole and the table
// written: no temporary of the copy is left behind.
TEST_F(OverlaySaveTest, ASignalDuringTheBackupWaitsForTheSaveToEnd) {
  const int status = SaveInChild(TableWithHull(16, 4321), [](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Copy) ::raise(SIGUSR1);
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR1) << "status " << status;
  EXPECT_EQ(Names(), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.orig") && folder.Read("FLIGHT.OVL.orig") == original);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == WithHull(original, 16, 4321)) << "the save is whole";
}

// A save killed during its backup copy leaves the copy's temporary; the next save removes it
// before it makes the backup, and says so.
TEST_F(OverlaySaveTest, WhatABackupCutShortLeftIsRemovedByTheNextAndTold) {
  const ship::ShipTable edited = TableWithHull(3, 1200);
  const int status = SaveInChild(edited, [](const rt::FileAccess& access) {
    if (access.kind == rt::FileAccess::Kind::Copy) ::raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  const std::vector<std::string> left = Names();
  ASSERT_EQ(left.size(), 2u);
  ASSERT_TRUE(rt::IsCopyTemporaryName(left[1])) << left[1];

  const ship::SaveResult saved = Save(edited, loaded);
  EXPECT_TRUE(saved.saved);
  EXPECT_EQ(saved.notes,
            std::vector<std::string>{"Removed " + left[1] + ", left by a backup cut short."});
  EXPECT_EQ(Names(), (std::vector<std::string>{"FLIGHT.OVL", "FLIGHT.OVL.orig"}));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == original);
  EXPECT_TRUE(Save(TableWithHull(3, 1300), edited).notes.empty()) << "told once";
}

}  // namespace
