// The command line meets a save that was cut: --apply rolls it back first, or refuses while a
// journal it cannot use stands; --dump only tells.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/base/files.h"
#include "ship/format/overlay_io.h"
#include "ship/format/table_fields.h"
#include "ship/mods/table_csv.h"
#include "ship/session/save_journal.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

// The overlay, the field offsets and the journal must all be of one release, or the bytes changed
// by hand would fall on other fields.
constexpr Release kRelease = Release::V1_0;

// Sets up a folder holding a half-saved FLIGHT.OVL and a change.csv that alters only ship 5's
// Speed, to 77. The journal is left to the tests, which put a whole one, a torn one or a folder in
// its place. GoogleTest builds the fixture anew for each test, so nothing carries over.
class CutSaveCliTest : public ::testing::Test {
 protected:
  // The files are written in the body, when the members below are already initialised; Cut() reads
  // the sample, so it could not be used before that.
  CutSaveCliTest() {
    folder.Write("FLIGHT.OVL", Cut());
    ship::ShipTable changed = before;
    changed.records[5].Speed = 77;
    folder.Write("change.csv", ship::DiffToCsv(before, changed).csv);
  }
  // The sample as a save cut half-way left it: ship 3's hull written, ship 5's not yet.
  std::string Cut() const {
    std::string bytes = sample;
    const auto at = static_cast<std::size_t>(
        fo::FieldOffset(fo::MarkerOf(kRelease).table_base, 3, fo::ShipField::Hull));
    // Puts two bytes in the place of two, so the file keeps its length and the other fields their
    // offsets.
    bytes.replace(at, 2, ship::EncodeInt16(4321));
    return bytes;
  }
  // What the cut save was writing.
  ship::ShipTable Writing() const {
    // Has both changes, while Cut() has only the first. The file is thus a mixture: ship 3 as in
    // this table, ship 5 still as in the one before.
    ship::ShipTable table = before;
    table.records[3].Hull = 4321;
    table.records[5].Speed = 1;
    return table;
  }
  // Needs FLIGHT.OVL in place, because the journal records the size and identity of the very file
  // it belongs to, along with the tables before and after the save.
  void PutJournal() {
    rt::FileTable files;
    files.OpenReadOnly(folder.PathOf("FLIGHT.OVL"), 1);
    folder.Write("FLIGHT.OVL.journal", ship::EncodeJournal({kRelease, files.Size(1),
                                                            files.Identity(1), before, Writing()}));
  }
  tests::ProgramRun Run(const std::vector<std::string>& arguments) {
    return tests::RunProgram(EDITOR_PROGRAM, arguments, folder.path());
  }

  tests::ScratchFolder folder;
  // Made from the same seed as the table below, so that table is what the overlay held before the
  // cut save.
  const std::string sample = tools::SampleOverlay(kRelease, tools::kDefaultSeed);
  const ship::ShipTable before = tools::SampleTable(tools::kDefaultSeed);
};

TEST_F(CutSaveCliTest, ApplyRollsACutSaveBackThenApplies) {
  PutJournal();
  const tests::ProgramRun run = Run({"--apply", "change.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(
      run.err,
      "tolvek-ship-editor: A save into FLIGHT.OVL was cut before it was whole. FLIGHT.OVL was "
      "rolled back from FLIGHT.OVL.journal to what it held before that save.\n");
  // Starts from the table before the save, not from the cut one. The change file does not name
  // ship 3, so without the rollback its Hull would still be 4321 and the comparison would fail.
  ship::ShipTable expected = before;
  expected.records[5].Speed = 77;
  rt::FileTable files;
  files.OpenReadOnly(folder.PathOf("FLIGHT.OVL"), 1);
  ship::ShipTable now;
  ship::LoadTable(files, 1, kRelease, now);
  EXPECT_EQ(ship::TableFieldBytes(now), ship::TableFieldBytes(expected)) << "ship 3 rolled back";
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
}

TEST_F(CutSaveCliTest, ApplyRefusesWhileAJournalItCannotUseStands) {
  folder.Write("FLIGHT.OVL.journal", "torn");
  const tests::ProgramRun run = Run({"--apply", "change.csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: FLIGHT.OVL.journal stands beside FLIGHT.OVL, but it is not a "
            "whole journal: nothing was rolled back from it. If FLIGHT.OVL is not as it should "
            "be, restore it from its backup; then remove FLIGHT.OVL.journal. Nothing was "
            "written.\n");
  // The refusal must leave both files byte for byte: the overlay still half-saved and the journal
  // still there for the user to judge.
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), Cut()), "");
  EXPECT_EQ(folder.Read("FLIGHT.OVL.journal"), "torn");
}

TEST_F(CutSaveCliTest, DumpTellsOfACutSaveAndChangesNothing) {
  PutJournal();
  const tests::ProgramRun run = Run({"--dump"});
  EXPECT_EQ(run.exit_code, 0);
  // Position 0 means the message opens the output, ahead of any other line.
  EXPECT_EQ(run.err.find("tolvek-ship-editor: A save into FLIGHT.OVL was cut before it was whole"),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("Start the editor, or run --apply, to roll it back."), std::string::npos);
  // The table is still printed, since a cut save does not stop a dump.
  EXPECT_FALSE(run.out.empty());
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), Cut()), "");
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.journal"));
}

// Changed since the cut save by a program that did not see the journal: nothing is rolled back
// and nothing written, and the line says how to keep the file as it is; --keep-file does so.
TEST_F(CutSaveCliTest, AFileChangedSinceTheCutSaveIsKeptOnlyWhenAsked) {
  PutJournal();
  std::string changed = Cut();
  const auto at = static_cast<std::size_t>(
      fo::FieldOffset(fo::MarkerOf(kRelease).table_base, 7, fo::ShipField::Hull));
  // Ship 7 was not part of the cut save, so its Hull is the same in both tables of the journal. A
  // value that is in neither can only have come from elsewhere, and the message names that field.
  changed.replace(at, 2, ship::EncodeInt16(777));
  folder.Write("FLIGHT.OVL", changed);
  const tests::ProgramRun refused = Run({"--apply", "change.csv"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("(ship 7 Hull)"), std::string::npos) << refused.err;
  EXPECT_TRUE(refused.err.ends_with(
      "Nothing was rolled back from it. Nothing was written. To keep FLIGHT.OVL as it now is and "
      "remove the journal, run again with --keep-file.\n"))
      << refused.err;
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), changed), "");
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.journal"));

  // The same command with one more option, run on the files the refusal left untouched.
  const tests::ProgramRun kept = Run({"--apply", "change.csv", "--keep-file"});
  EXPECT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_EQ(kept.err,
            "tolvek-ship-editor: FLIGHT.OVL.journal was removed, and FLIGHT.OVL kept as it now "
            "is.\n");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.journal"));
  rt::FileTable files;
  files.OpenReadOnly(folder.PathOf("FLIGHT.OVL"), 1);
  ship::ShipTable now;
  ship::LoadTable(files, 1, kRelease, now);
  // Three sources meet in the file: 777 from the other program, 4321 from the cut save, which is
  // kept and not rolled back, and 77 from the change just applied.
  EXPECT_EQ(now.records[7].Hull, 777);
  EXPECT_EQ(now.records[3].Hull, 4321);
  EXPECT_EQ(now.records[5].Speed, 77);
}

// Only a journal that --apply would roll back from is told as one to roll back.
TEST_F(CutSaveCliTest, DumpSaysRunApplyOnlyOfAJournalApplyWouldUse) {
  // A folder under the journal's name can't be read as a journal at all. The dump still succeeds
  // and tells of it, but must not advise --apply.
  ASSERT_TRUE(std::filesystem::create_directory(folder.PathOf("FLIGHT.OVL.journal")));
  const tests::ProgramRun run = Run({"--dump"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.err.find("it is not a plain file"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("--apply"), std::string::npos) << run.err;
}

}  // namespace
