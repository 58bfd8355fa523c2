// --apply's exit status tells a script what became of the file, whatever became of its report.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "ship/mods/table_csv.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using ship::Release;

// A descriptor standard output can be given, closed when the case ends.
struct Output {
  const char* what;
  std::function<int()> open;  // -1 to collect the output as usual
};

// The two outputs fail in different ways: a write to /dev/full gets ENOSPC, while a write to a
// pipe without a reader gets EPIPE and raises SIGPIPE, which kills a process that leaves it at its
// default.
const Output kOutputs[] = {
    {"a full disk", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }},
    {"a pipe nobody reads",
     [] {
       int ends[2];
       if (::pipe(ends) != 0) return -1;
       ::close(ends[0]);
       return ends[1];
     }},
};

TEST(ApplyExitStatus, AWrittenFileWhoseReportCannotBePrintedExitsThree) {
  const std::string sample = tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
  ship::ShipTable table = tools::SampleTable(tools::kDefaultSeed);
  // Taken before the Hull is changed below, so applying this CSV to the sample leaves nothing to
  // write.
  const std::string same = ship::TableToCsv(Release::V1_0, table);
  table.records[3].Hull = 1200;
  // The diff is against a fresh table of the same seed, so it holds the one altered Hull, hence "1
  // field" in the message expected below.
  const std::string change = ship::DiffToCsv(tools::SampleTable(tools::kDefaultSeed), table).csv;
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.what);
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", sample);
    folder.Write("change.csv", change);
    folder.Write("same.csv", same);
    const int descriptor = output.open();
    // A -1 passed on would make RunProgram collect the output as usual, and nothing would fail to
    // print.
    ASSERT_GE(descriptor, 0);

    const tests::ProgramRun changed =
        tests::RunProgram(EDITOR_PROGRAM, {"--apply", "change.csv"}, folder.path(), descriptor);
    EXPECT_EQ(changed.exit_code, 3) << "not killed by the signal of a closed pipe";
    EXPECT_EQ(changed.err,
              "tolvek-ship-editor: FLIGHT.OVL was changed (1 field), but the report of the "
              "change cannot be written\n");
    // Comparing inside EXPECT_FALSE keeps a failure from printing two whole binary files, as
    // EXPECT_NE would.
    EXPECT_FALSE(folder.Read("FLIGHT.OVL") == sample);

    // Nothing to write, and nothing printed: 1, as for every refusal.
    folder.Write("FLIGHT.OVL", sample);
    // The sample was just written back, because same.csv matches that file and not the one changed
    // above.
    const tests::ProgramRun unchanged =
        tests::RunProgram(EDITOR_PROGRAM, {"--apply", "same.csv"}, folder.path(), descriptor);
    EXPECT_EQ(unchanged.exit_code, 1);
    EXPECT_EQ(unchanged.err, "tolvek-ship-editor: cannot write the output\n");
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == sample);
    ::close(descriptor);
  }
}

// --revert writes through the same path, and tells the same way.
TEST(ApplyExitStatus, AWrittenRevertWhoseReportCannotBePrintedExitsThree) {
  const std::string sample = tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
  for (const Output& output : kOutputs) {
    SCOPED_TRACE(output.what);
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", sample);
    folder.Write("mod.csv", "Ship,Hull\n3,1200\n");
    // This run gets no descriptor, so its report is collected and it exits 0; the revert alone
    // meets the failing output.
    ASSERT_EQ(tests::RunProgram(EDITOR_PROGRAM, {"--apply", "mod.csv"}, folder.path()).exit_code,
              0);
    const int descriptor = output.open();
    ASSERT_GE(descriptor, 0);
    const tests::ProgramRun reverted =
        tests::RunProgram(EDITOR_PROGRAM, {"--revert", "mod.csv"}, folder.path(), descriptor);
    EXPECT_EQ(reverted.exit_code, 3);
    EXPECT_EQ(reverted.err,
              "tolvek-ship-editor: FLIGHT.OVL was changed (1 field), but the report of the "
              "change cannot be written\n");
    // The revert restored the file byte for byte although its report was lost.
    EXPECT_TRUE(folder.Read("FLIGHT.OVL") == sample);
    ::close(descriptor);
  }
}

}  // namespace
