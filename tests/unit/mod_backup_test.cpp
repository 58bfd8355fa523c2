// Mods measured against the backup, as a player runs them: --apply marks what another change
// made before, --revert takes one mod off, and a .orig that is no backup of the file is refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "ship/format/table_fields.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

constexpr Release kRelease = Release::V1_1;

tests::ProgramRun Editor(const tests::ScratchFolder& folder, const std::vector<std::string>& args) {
  return tests::RunProgram(EDITOR_PROGRAM, args, folder.path());
}

std::string WithValue(std::string bytes, int ship, fo::ShipField field, std::int16_t value) {
  bytes.replace(fo::FieldOffset(fo::MarkerOf(kRelease).table_base, ship, field), 2,
                ship::EncodeInt16(value));
  return bytes;
}

// The sample's values of the fields the mods below touch (SampleTable(1)).
const ship::ShipTable kStock = tools::SampleTable(1);
const std::string kHull3 = std::to_string(kStock.records[3].Hull);
const std::string kSpeed4 = std::to_string(kStock.records[4].Speed);
const std::string kRear6 = std::to_string(kStock.records[6].RearShield);

// Mod a: ship 3's hull and ship 4's speed; mod b, applied after it: ship 3's hull again and ship
// 6's rear shield, with values the editor's range rule would replace.
class ModBackupTest : public ::testing::Test {
 protected:
  ModBackupTest() {
    folder.Write("FLIGHT.OVL", stock);
    folder.Write("a.csv", "Ship,Hull,Speed\n3,1500,\n4,,0\n");
    folder.Write("b.csv", "Ship,ListText,Hull,RearShield\n3,ZOR Fighter,1200,\n6,Gunboat,,-250\n");
  }
  void ApplyBoth() {
    ASSERT_EQ(Editor(folder, {"--apply", "a.csv"}).exit_code, 0);
    ASSERT_EQ(Editor(folder, {"--apply", "b.csv"}).exit_code, 0);
  }

  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(kRelease, 1);
  const std::string after_a =
      WithValue(WithValue(stock, 3, fo::ShipField::Hull, 1500), 4, fo::ShipField::Speed, 0);
  const std::string after_b = WithValue(WithValue(after_a, 3, fo::ShipField::Hull, 1200), 6,
                                        fo::ShipField::RearShield, -250);
};

TEST_F(ModBackupTest, AChangeOfAFieldChangedBeforeIsMarkedWithTheBackupsValue) {
  ASSERT_EQ(Editor(folder, {"--apply", "a.csv"}).exit_code, 0);
  const std::string changes =
      "ship 3 (ZOR Fighter) Hull: 1500 -> 1200 [changed before; the backup holds " + kHull3 +
      "]\n"
      "ship 6 (Gunboat) RearShield: " +
      kRear6 + " -> -250\n";
  const tests::ProgramRun dry = Editor(folder, {"--apply", "b.csv", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, changes +
                         "2 fields would change; nothing was written (--dry-run)\n"
                         "1 of the 2 fields that would change had been changed before: ship 3 "
                         "Hull\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_a), "");

  const tests::ProgramRun run = Editor(folder, {"--apply", "b.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, changes +
                         "2 fields of FLIGHT.OVL changed\n"
                         "1 of the 2 fields changed had been changed before: ship 3 Hull\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_b), "");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), stock), "");
}

TEST_F(ModBackupTest, WithoutABackupNothingIsMarked) {
  folder.Write("FLIGHT.OVL", after_a);
  const tests::ProgramRun run = Editor(folder, {"--apply", "b.csv", "--no-backup"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "ship 3 (ZOR Fighter) Hull: 1500 -> 1200\n"
            "ship 6 (Gunboat) RearShield: " +
                kRear6 + " -> -250\n2 fields of FLIGHT.OVL changed\n");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));
}

// Mod a taken off after b: its speed goes back, its hull (which b set since) stays and is told;
// then b taken off gives the stock file back, byte for byte.
TEST_F(ModBackupTest, RevertTakesOneModOffAndLeavesWhatALaterModChanged) {
  ApplyBoth();
  const tests::ProgramRun dry = Editor(folder, {"--revert", "a.csv", "--dry-run"});
  const std::string lines = "ship 4 (ZOR Interceptor) Speed: 0 -> " + kSpeed4 +
                            "\n"
                            "ship 3 (ZOR Fighter) Hull: left at 1200, which a later change made "
                            "(the mod set 1500, the backup holds " +
                            kHull3 + ")\n";
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, lines +
                         "1 field would be put back; nothing was written (--dry-run)\n"
                         "1 field left as a later change made it\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_b), "");

  const tests::ProgramRun a = Editor(folder, {"--revert", "a.csv"});
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(a.out, lines +
                       "1 field of FLIGHT.OVL put back as FLIGHT.OVL.orig holds them\n"
                       "1 field left as a later change made it\n");
  EXPECT_EQ(
      tests::FirstDifference(folder.Read("FLIGHT.OVL"),
                             WithValue(after_b, 4, fo::ShipField::Speed, kStock.records[4].Speed)),
      "");

  const tests::ProgramRun b = Editor(folder, {"--revert", "b.csv"});
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
  const tests::ProgramRun again = Editor(folder, {"--revert", "b.csv"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, "FLIGHT.OVL holds none of the values b.csv sets; nothing was written\n");
}

// --revert without a backup of this file, and --apply with a .orig that is not one: refused,
// the cause and the way out told, nothing written; --no-backup lets --apply go on.
TEST_F(ModBackupTest, ABackupOfAnotherFileIsRefusedWithTheWayOut) {
  const tests::ProgramRun none = Editor(folder, {"--revert", "a.csv"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err,
            "tolvek-ship-editor: FLIGHT.OVL has no backup FLIGHT.OVL.orig to take the values "
            "back from; nothing was written\n");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));

  const std::string other = tools::SampleOverlay(Release::V1_1a, 1);
  folder.Write("FLIGHT.OVL.orig", other);
  const std::string why =
      "FLIGHT.OVL.orig is not a backup of FLIGHT.OVL (it is of V1.1a, this file of V1.1)";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--revert", "a.csv"},
       why + "; nothing was written: --revert takes values back only from a backup of this file"},
      {{"--apply", "a.csv"},
       why + "; nothing was written. Move it away, and the first change "
             "makes a new one; or apply with --no-backup"},
      {{"--apply", "a.csv", "--dry-run"},
       why + "; nothing was written. Move it away, and the first change makes a new one; or "
             "apply with --no-backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const tests::ProgramRun run = Editor(folder, c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tolvek-ship-editor: " + c.err + "\n");
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
  }
  const tests::ProgramRun own = Editor(folder, {"--apply", "a.csv", "--no-backup"});
  EXPECT_EQ(own.exit_code, 0) << own.err;
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_a), "");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), other), "") << "left alone";
}

TEST_F(ModBackupTest, APatchOfAnotherReleaseIsAppliedWithOneNote) {
  folder.Write("mod.csv", "Release,Ship,Hull\nV1.0,3,1500\nV1.0,4,\nV1.1a,5,\nV1.1,6,\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: mod.csv was made from V1.0 and V1.1a, FLIGHT.OVL is V1.1: the "
            "fields mean the same in every release, so it applies all the same\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"),
                                   WithValue(stock, 3, fo::ShipField::Hull, 1500)),
            "");
}

}  // namespace
