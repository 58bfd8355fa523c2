// The rollback journal: a save cut at any of its writes is undone by the next start, and a
// journal that is not whole, or not of this file, is never applied.

#include "ship/session/save_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ship/session/overlay_recovery.h"
#include "ship/session/overlay_save.h"
#include "ship/format/table_fields.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using ship::CutSave;
using ship::Release;

constexpr Release kRelease = Release::V1_1a;
constexpr std::uint64_t kSeed = 21;

class SaveJournalTest : public ::testing::Test {
 protected:
  SaveJournalTest() { folder.Write("FLIGHT.OVL", original); }

  // The journal a save of this file would write now.
  ship::Journal JournalOfTheFile() {
    rt::FileTable files;
    files.OpenReadOnly(path, 1);
    return {kRelease, files.Size(1), files.Identity(1), loaded};
  }
  ship::Recovery NextStart() {
    rt::FileTable files;
    return ship::RecoverCutSave(files, path, true);
  }

  tests::ScratchFolder folder;
  const std::string path = folder.PathOf("FLIGHT.OVL");
  const std::string journal_path = folder.PathOf("FLIGHT.OVL.journal");
  const std::string original = tools::SampleOverlay(kRelease, kSeed);
  const ship::ShipTable loaded = tools::SampleTable(kSeed);
  const ship::ShipTable edited = tools::SampleTable(kSeed + 1);
};

TEST_F(SaveJournalTest, AJournalReadsBackAsItWasWrittenAndNotWhenCutOrChanged) {
  const ship::Journal journal = JournalOfTheFile();
  const std::string bytes = ship::EncodeJournal(journal);
  EXPECT_EQ(ship::DecodeJournal(bytes), journal);
  std::string flipped = bytes;
  flipped[bytes.size() / 2] ^= 1;
  const std::string torn[] = {"", bytes.substr(0, bytes.size() - 1), flipped, bytes + "x"};
  for (const std::string& bad : torn) EXPECT_FALSE(ship::DecodeJournal(bad)) << bad.size();
}

// A save killed at each of its writes and flushes in turn (the journal's first), with no
// backup: after each the next start finds the file byte for byte as before the save.
TEST_F(SaveJournalTest, ASaveKilledAtAnyWriteIsRolledBackByTheNextStart) {
  int accesses = 0;
  for (int kill_at = 1;; ++kill_at) {
    SCOPED_TRACE("killed at access " + std::to_string(kill_at));
    const std::string outcome = tests::InChildProcess([&]() -> std::string {
      rt::FileTable files;
      int seen = 0;
      files.SetAccessHook([&](const rt::FileAccess& access) {
        if (access.kind == rt::FileAccess::Kind::Read) return;
        if (++seen == kill_at) ::_exit(0);
      });
      ship::SaveOverlay(files, path, kRelease, edited, loaded, {.backup = false});
      return "saved after " + std::to_string(seen);
    });
    if (outcome.starts_with("saved")) {
      accesses = kill_at - 1;
      EXPECT_EQ(outcome, "saved after " + std::to_string(accesses));
      break;
    }
    const ship::Recovery recovery = NextStart();
    // Killed before the journal's one write, it is empty: not whole, so told and left.
    EXPECT_EQ(recovery.outcome, kill_at == 1 ? CutSave::Left : CutSave::RolledBack)
        << recovery.message;
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
    EXPECT_EQ(folder.Holds("FLIGHT.OVL.journal"), kill_at == 1);
    ::unlink(journal_path.c_str());
  }
  // The journal's write and flush, the reservation, 680 fields and the flush.
  EXPECT_EQ(accesses, 2 + 1 + 680 + 1);
}

// A journal that stands beside the file is applied only when whole and of this very file; any
// other is left as it stands, with the file, and told.
TEST_F(SaveJournalTest, AJournalNotWholeOrOfAnotherFileIsNeverApplied) {
  ship::Journal whole = JournalOfTheFile();
  whole.before = edited;
  const std::string bytes = ship::EncodeJournal(whole);
  std::string flipped = bytes;
  flipped[100] ^= 0x20;
  ship::Journal elsewhere = whole;
  elsewhere.identity.file += 1;
  ship::Journal longer = whole;
  longer.size += 1;
  struct Case {
    const char* what;
    std::function<void()> plant;
    const char* why;
  };
  const Case cases[] = {
      {"its checksum wrong", [&] { folder.Write("FLIGHT.OVL.journal", flipped); },
       "it is not a whole journal"},
      {"cut short", [&] { folder.Write("FLIGHT.OVL.journal", bytes.substr(0, 900)); },
       "it is not a whole journal"},
      {"of another file", [&] { folder.Write("FLIGHT.OVL.journal", EncodeJournal(elsewhere)); },
       "it was written for another file than"},
      {"of another size", [&] { folder.Write("FLIGHT.OVL.journal", EncodeJournal(longer)); },
       "it was written for another file than"},
      {"a link to a whole one",
       [&] {
         folder.Write("elsewhere", bytes);
         ASSERT_EQ(::symlink(folder.PathOf("elsewhere").c_str(), journal_path.c_str()), 0);
       },
       "it is not a plain file"},
      {"a folder", [&] { ASSERT_EQ(::mkdir(journal_path.c_str(), 0755), 0); },
       "it is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const ship::Recovery recovery = NextStart();
    EXPECT_EQ(recovery.outcome, CutSave::Left);
    EXPECT_NE(recovery.message.find(c.why), std::string::npos) << recovery.message;
    EXPECT_NE(recovery.message.find("restore it from its backup; then remove"), std::string::npos);
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
    // Nor does a save write past it.
    rt::FileTable files;
    EXPECT_THROW(ship::SaveOverlay(files, path, kRelease, edited, loaded), ship::SaveFailure);
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
    std::filesystem::remove_all(journal_path);
  }

  folder.Write("FLIGHT.OVL.journal", bytes);
  const ship::Recovery recovery = NextStart();
  EXPECT_EQ(recovery.outcome, CutSave::RolledBack);
  EXPECT_EQ(recovery.message, "A save into " + path + " was cut before it was whole.\r" + path +
                                  " was rolled back from " + journal_path +
                                  " to what it held before that save.");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
  rt::FileTable files;
  files.OpenReadOnly(path, 1);
  ship::ShipTable now;
  ship::LoadTable(files, 1, kRelease, now);
  EXPECT_EQ(ship::TableFieldBytes(now), ship::TableFieldBytes(edited));
}

// Only reading is asked (--dump): the journal is told, and nothing changes.
TEST_F(SaveJournalTest, OnlyReadingTellsOfACutSaveAndChangesNothing) {
  folder.Write("FLIGHT.OVL.journal", ship::EncodeJournal(JournalOfTheFile()));
  rt::FileTable files;
  const ship::Recovery recovery = ship::RecoverCutSave(files, path, false);
  EXPECT_EQ(recovery.outcome, CutSave::Found);
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.journal"));
  EXPECT_EQ(ship::RecoverCutSave(files, folder.PathOf("none"), false).outcome, CutSave::None);
}

// A link planted under the journal's name is never followed: the save is refused, and what it
// leads to stays as it was.
TEST_F(SaveJournalTest, ALinkPlantedAsTheJournalRefusesTheSaveAndIsNotFollowed) {
  folder.Write("victim", "keep");
  ASSERT_EQ(::symlink(folder.PathOf("victim").c_str(), journal_path.c_str()), 0);
  rt::FileTable files;
  EXPECT_THROW(ship::SaveOverlay(files, path, kRelease, edited, loaded), ship::SaveFailure);
  EXPECT_EQ(folder.Read("victim"), "keep");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");

  // Where only the exclusive create stands between them (a link planted after the look).
  ::unlink(journal_path.c_str());
  files.OpenBinary(folder.PathOf("other"), 1);
  ASSERT_EQ(::symlink(folder.PathOf("victim").c_str(), journal_path.c_str()), 0);
  EXPECT_THROW(ship::WriteJournal(files, path, JournalOfTheFile()), rt::RuntimeError);
  EXPECT_EQ(folder.Read("victim"), "keep");
}

// A folder where no journal can be made refuses the save, even without a backup, and leaves the
// file as it was.
TEST_F(SaveJournalTest, AJournalThatCannotBeMadeRefusesTheSave) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  tests::GiveToUnprivilegedUser(path);
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  const std::string outcome = tests::InChildProcess(
      [&]() -> std::string {
        rt::FileTable files;
        try {
          ship::SaveOverlay(files, path, kRelease, edited, loaded, {.backup = false});
        } catch (const ship::SaveFailure& failure) {
          return std::string(failure.what()) + (failure.FileUnchanged() ? ", unchanged" : "");
        }
        return "saved";
      },
      tests::Identity::Unprivileged);
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(outcome, "The journal FLIGHT.OVL.journal cannot be made: Permission denied, unchanged");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), original), "");
}

}  // namespace
