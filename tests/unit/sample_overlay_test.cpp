/*
 * Checks the generator of sample overlays in two ways: by calling it directly, and by running the
 * program built on it. Bytes made for a release and a seed go through a scratch folder to the
 * release detector, which must name the same release. The program's output files are compared with
 * what the direct call returns for the same arguments, so the two cannot drift apart.
 */
#include "tools/sample_overlay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ship/format/overlay_io.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

std::optional<Release> Detect(const tests::ScratchFolder& folder, const std::string& name) {
  rt::FileTable files;
  files.OpenReadOnly(folder.PathOf(name), 1);
  return ship::DetectRelease(files, 1);
}

TEST(SampleOverlay, IsRecognisedAsTheReleaseAskedFor) {
  tests::ScratchFolder folder;
  // nullopt asks for an overlay of no known release, and detection must then answer nullopt too,
  // not a near match.
  const std::optional<Release> releases[] = {Release::V1_0, Release::V1_1, Release::V1_1a,
                                             std::nullopt};
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    for (const auto& release : releases) {
      const std::string bytes = tools::SampleOverlay(release, seed);
      ASSERT_EQ(bytes.size(), static_cast<std::size_t>(tools::kSampleSize));
      folder.Write("FLIGHT.OVL", bytes);
      EXPECT_EQ(Detect(folder, "FLIGHT.OVL"), release) << "seed " << seed;
    }
  }
}

TEST(SampleOverlay, FollowsItsSeed) {
  EXPECT_EQ(tools::SampleOverlay(Release::V1_1, 3), tools::SampleOverlay(Release::V1_1, 3));
  EXPECT_NE(tools::SampleOverlay(Release::V1_1, 3), tools::SampleOverlay(Release::V1_1, 4));
  EXPECT_NE(tools::SampleTable(3), tools::SampleTable(4));
}

TEST(SampleOverlay, HoldsTheEdgesThatTestsNeed) {
  const ship::ShipTable table = tools::SampleTable(tools::kDefaultSeed);
  // Each flag gathers over the whole table, so one ship anywhere with the edge is enough.
  bool zero_byte_in_a_name = false;
  bool value_of_zero = false;
  bool negative_value = false;
  for (int s = 0; s < fo::kShips; ++s) {
    const ship::ShipRecord& r = table.records[s];
    for (const std::string& name : {rt::ReadFixedText(r.ShortName), rt::ReadFixedText(r.LongName),
                                    rt::ReadFixedText(r.CPFileName)}) {
      // A std::string carries its length, so find sees a zero byte inside the name where a C
      // string would end.
      zero_byte_in_a_name |= name.find('\0') != std::string::npos;
    }
    for (const int value : {r.EnginePower, r.FwdShield, r.RearShield, r.Hull, r.Speed}) {
      value_of_zero |= value == 0;
      negative_value |= value < 0;
    }
  }
  EXPECT_TRUE(zero_byte_in_a_name);
  EXPECT_TRUE(value_of_zero);
  EXPECT_TRUE(negative_value);
}

TEST(MakeSampleOverlay, WritesANewFileAndNeverOverwrites) {
  tests::ScratchFolder folder;
  // Runs in the scratch folder, so the bare file names below land where folder.Read looks.
  const auto run = [&](std::vector<std::string> arguments) {
    return tests::RunProgram(SAMPLE_PROGRAM, arguments, folder.path());
  };
  EXPECT_EQ(run({"V1.1a", "a.ovl", "--seed", "9"}).exit_code, 0);
  EXPECT_EQ(folder.Read("a.ovl"), tools::SampleOverlay(Release::V1_1a, 9));
  EXPECT_EQ(run({"none", "b.ovl"}).exit_code, 0);
  EXPECT_EQ(folder.Read("b.ovl"), tools::SampleOverlay(std::nullopt, tools::kDefaultSeed));

  folder.Write("kept.ovl", "mine");
  const tests::ProgramRun refused = run({"V1.0", "kept.ovl"});
  // Exit code 1 is a refusal to write; wrong arguments give 2.
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("not overwritten"), std::string::npos) << refused.err;
  EXPECT_EQ(folder.Read("kept.ovl"), "mine");

  const std::vector<std::string> misuses[] = {
      {},
      {"V1.2", "c.ovl"},
      {"V1.0"},
      {"V1.0", "c.ovl", "--seed"},
      {"V1.0", "c.ovl", "--seed", "x"},
      {"V1.0", "c.ovl", "--sed", "1"},
  };
  for (const auto& arguments : misuses) {
    const tests::ProgramRun misuse = run(arguments);
    EXPECT_EQ(misuse.exit_code, 2) << arguments.size();
    // rfind from position 0 can match only at the start, so 0 means the text begins with "usage:".
    EXPECT_EQ(misuse.err.rfind("usage:", 0), 0u);
  }
  // Four of the misuses name c.ovl, and none may leave it behind.
  EXPECT_FALSE(folder.Holds("c.ovl"));
}

}  // namespace
