/*
 * Runs the built editor as a separate process, once for each row of a table, in a fresh scratch
 * folder that holds a sample overlay or none. A row gives the arguments, the exit code and how the
 * two output streams begin. After the run the folder is looked at again, so a run that makes,
 * alters or removes FLIGHT.OVL fails its row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ship/table_csv.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using ship::Release;

// A failing row prints these as numbers, from 0 for Missing to 3 for Unrecognised.
enum class Overlay { Missing, V1_0, V1_1, Unrecognised };

struct Case {
  std::vector<std::string> arguments;
  Overlay overlay;
  int exit_code;
  std::string out_starts;  // what standard output begins with
  std::string err_starts;  // what standard error begins with
};

std::string SampleFor(Overlay overlay) {
  switch (overlay) {
    case Overlay::V1_0:
      return tools::SampleOverlay(Release::V1_0, tools::kDefaultSeed);
    case Overlay::V1_1:
      return tools::SampleOverlay(Release::V1_1, tools::kDefaultSeed);
    case Overlay::Unrecognised:
      return tools::SampleOverlay(std::nullopt, tools::kDefaultSeed);
    case Overlay::Missing:
      break;
  }
  return "";
}

TEST(CommandLine, AnswersEachOptionAndLeavesTheFileAsItWas) {
  // The overlay for this row is built from kDefaultSeed, so the row holds only while that seed
  // gives the same table as seed 1.
  const std::string v1_1_csv = ship::TableToCsv(Release::V1_1, tools::SampleTable(1));
  const Case cases[] = {
      {{"--help"}, Overlay::Missing, 0, "usage: tolvek-ship-editor", ""},
      {{"--version"}, Overlay::Missing, 0, "tolvek-ship-editor 1.", ""},
      {{"--dump"}, Overlay::V1_1, 0, v1_1_csv, ""},
      {{"--dump"}, Overlay::Missing, 1, "", "tolvek-ship-editor: FLIGHT.OVL: File not found\n"},
      {{"--dump"}, Overlay::Unrecognised, 1, "", "tolvek-ship-editor: FLIGHT.OVL: no version"},
      // The editor needs a terminal, and without one opens nothing.
      {{}, Overlay::V1_0, 1, "", "tolvek-ship-editor: Tolvek Ship Editor needs a terminal\n"},
      {{}, Overlay::Missing, 1, "", "tolvek-ship-editor: Tolvek Ship Editor needs a terminal\n"},
      {{"--bogus"}, Overlay::Missing, 2, "", "usage: tolvek-ship-editor"},
      {{"--dump", "--help"}, Overlay::V1_0, 2, "", "usage: tolvek-ship-editor"},
      {{"FLIGHT.OVL"}, Overlay::V1_0, 2, "", "usage: tolvek-ship-editor"},
  };
  for (const auto& c : cases) {
    // front() on an empty vector is undefined, so the rows without arguments get a name of their
    // own.
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    SCOPED_TRACE(what + " with overlay " + std::to_string(static_cast<int>(c.overlay)));
    tests::ScratchFolder folder;
    const std::string sample = SampleFor(c.overlay);
    if (c.overlay != Overlay::Missing) folder.Write("FLIGHT.OVL", sample);

    const tests::ProgramRun run = tests::RunProgram(EDITOR_PROGRAM, c.arguments, folder.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    // An empty expected start matches any output, as substr(0, 0) is empty; text on the wrong
    // stream is caught by the check below that one of the two is empty.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    EXPECT_EQ(run.err.substr(0, c.err_starts.size()), c.err_starts);
    EXPECT_TRUE(run.out.empty() || run.err.empty()) << run.err;
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), c.exit_code == 1 ? 1 : 99);

    if (c.overlay == Overlay::Missing) {
      EXPECT_FALSE(folder.Holds("FLIGHT.OVL"));
    } else {
      EXPECT_EQ(folder.Read("FLIGHT.OVL"), sample);
    }
  }
}

}  // namespace
