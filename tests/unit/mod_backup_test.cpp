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

// The offsets in WithValue and the sample files follow this, but the expected messages below spell
// out V1.1 and have to be changed along with it.
constexpr Release kRelease = Release::V1_1;

// The editor is given the scratch folder, so that arguments and expected messages can use bare
// file names.
tests::ProgramRun Editor(const tests::ScratchFolder& folder, const std::vector<std::string>& args) {
  return tests::RunProgram(EDITOR_PROGRAM, args, folder.path());
}

// Works on a copy, so stock and the other images stay as they are and calls can be nested. The two
// bytes of the field are replaced by the two of the encoded value; the length must not change, or
// the offsets of later fields would shift.
std::string WithValue(std::string bytes, int ship, fo::ShipField field, std::int16_t value) {
  bytes.replace(fo::FieldOffset(fo::MarkerOf(kRelease).table_base, ship, field), 2,
                ship::EncodeInt16(value));
  return bytes;
}

// The sample's values of the fields the mods below touch (SampleTable(1)).
const ship::ShipTable kStock = tools::SampleTable(1);
// Taken from the sample rather than written out, so that the expected messages follow it. Objects
// at namespace scope are initialized in the order they are defined, so kStock has to stay above
// these.
const std::string kHull3 = std::to_string(kStock.records[3].Hull);
const std::string kSpeed4 = std::to_string(kStock.records[4].Speed);
const std::string kRear6 = std::to_string(kStock.records[6].RearShield);

// Mod a: ship 3's hull and ship 4's speed; mod b, applied after it: ship 3's hull again and ship
// 6's rear shield, with values the editor's range rule would replace.
class ModBackupTest : public ::testing::Test {
 protected:
  // An empty cell leaves its field alone: a.csv sets only the hull of ship 3 and only the speed of
  // ship 4. The ListText cells of b.csv repeat the names the ships already have, so they add no
  // change and b.csv counts two fields.
  ModBackupTest() {
    folder.Write("FLIGHT.OVL", stock);
    folder.Write("a.csv", "Ship,Hull,Speed\n3,1500,\n4,,0\n");
    folder.Write("b.csv", "Ship,ListText,Hull,RearShield\n3,ZOR Fighter,1200,\n6,Gunboat,,-250\n");
  }
  // The first run makes FLIGHT.OVL.orig from the stock file and the second leaves it as it is.
  // Tests that need the file before or between the two mods don't call this.
  void ApplyBoth() {
    ASSERT_EQ(Editor(folder, {"--apply", "a.csv"}).exit_code, 0);
    ASSERT_EQ(Editor(folder, {"--apply", "b.csv"}).exit_code, 0);
  }

  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(kRelease, 1);
  // Members are initialized in the order declared: after_a needs stock, and after_b needs after_a.
  const std::string after_a =
      WithValue(WithValue(stock, 3, fo::ShipField::Hull, 1500), 4, fo::ShipField::Speed, 0);
  const std::string after_b = WithValue(WithValue(after_a, 3, fo::ShipField::Hull, 1200), 6,
                                        fo::ShipField::RearShield, -250);
};

TEST_F(ModBackupTest, AChangeOfAFieldChangedBeforeIsMarkedWithTheBackupsValue) {
  ASSERT_EQ(Editor(folder, {"--apply", "a.csv"}).exit_code, 0);
  // The hull is marked because it holds 1500 and the backup does not; the rear shield still equals
  // the backup, so its line has no mark. Both runs below must print these same lines.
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
  // Still as mod a left it: the dry run told the changes without making them.
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_a), "");

  const tests::ProgramRun run = Editor(folder, {"--apply", "b.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, changes +
                         "2 fields of FLIGHT.OVL changed\n"
                         "1 of the 2 fields changed had been changed before: ship 3 Hull\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_b), "");
  // The backup holds the stock file, not the state after mod a, so a second --apply must not renew
  // it.
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), stock), "");
}

TEST_F(ModBackupTest, WithoutABackupNothingIsMarked) {
  // Mod a's result is written straight into the folder, not applied, so that no .orig comes into
  // being. The hull is 1500 as in the test above, yet there is nothing to compare it with.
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
  // Fields put back are listed before fields left, so ship 4 comes ahead of ship 3. The speed
  // still holds the 0 that mod a set; the hull holds 1200 and not its 1500. A field left alone is
  // no error, and the exit code stays 0.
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

  // Values come from the backup and not from the state before the mod, so the hull goes from 1200
  // to the stock value and not to mod a's 1500. With the speed already back, the whole file is
  // stock again.
  const tests::ProgramRun b = Editor(folder, {"--revert", "b.csv"});
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
  // Taking the same mod off twice does no harm: no field holds b's values any more, and the run
  // still ends with 0.
  const tests::ProgramRun again = Editor(folder, {"--revert", "b.csv"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, "FLIGHT.OVL holds none of the values b.csv sets; nothing was written\n");
}

// --revert without a backup of this file, and --apply with a .orig that is not one: refused,
// the cause and the way out told, nothing written; --no-backup lets --apply go on.
TEST_F(ModBackupTest, ABackupOfAnotherFileIsRefusedWithTheWayOut) {
  // The fixture writes no .orig, so this run meets a folder without any backup; it must not make
  // one either.
  const tests::ProgramRun none = Editor(folder, {"--revert", "a.csv"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err,
            "tolvek-ship-editor: FLIGHT.OVL has no backup FLIGHT.OVL.orig to take the values "
            "back from; nothing was written\n");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));

  // Made with the same sample number but for another release, which is what the message names as
  // the reason.
  const std::string other = tools::SampleOverlay(Release::V1_1a, 1);
  folder.Write("FLIGHT.OVL.orig", other);
  const std::string why =
      "FLIGHT.OVL.orig is not a backup of FLIGHT.OVL (it is of V1.1a, this file of V1.1)";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A dry run of --apply is refused just as the real one is, so that it does not promise a change
  // that would then fail. Each case leaves FLIGHT.OVL as it was, which lets them share one folder.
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
  // With --no-backup the foreign .orig is neither asked nor replaced.
  const tests::ProgramRun own = Editor(folder, {"--apply", "a.csv", "--no-backup"});
  EXPECT_EQ(own.exit_code, 0) << own.err;
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), after_a), "");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), other), "") << "left alone";
}

TEST_F(ModBackupTest, APatchOfAnotherReleaseIsAppliedWithOneNote) {
  // Only the first row changes a field. The rows with an empty Hull still count for the note:
  // V1.1a appears in one of them alone. V1.0 stands in two rows but is named once, and V1.1, the
  // file's own release, is not named as a source.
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

// A relative mod changes the values it finds; its dry run shows each value it computes; taken
// off, each field that still holds what the mod makes of the backup's value gets that back.
TEST(RelativeMods, ApplyComputesFromTheFileAndRevertFromTheBackup) {
  tests::ScratchFolder folder;
  std::string stock = tools::SampleOverlay(kRelease, 1);
  // For ships 3 to 7: two that give halves or signs to round, a zero that no factor changes, one
  // that lands exactly on the highest value, and one already there.
  const std::int16_t speeds[] = {15, 0, -25, 32000, 32767};
  for (int i = 0; i < 5; ++i) stock = WithValue(stock, 3 + i, fo::ShipField::Speed, speeds[i]);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("faster.csv", "Ship,Speed\n3,*1.1\n4,*1.1\n5,-10%\n6,+=767\n");
  // 15 * 1.1 is 16.5 and becomes 16; -25 less 10% is -22.5 and becomes -22; 32000 + 767 is 32767,
  // the last value that fits. Ship 4 stays at 0 and so has no line.
  const std::string lines =
      "ship 3 (ZOR Fighter) Speed: 15 -> 16 (*1.1)\n"
      "ship 5 (ZOR Bomber) Speed: -25 -> -22 (-10%)\n"
      "ship 6 (Gunboat) Speed: 32000 -> 32767 (+=767)\n";
  const tests::ProgramRun dry = Editor(folder, {"--apply", "faster.csv", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.out, lines + "3 fields would change; nothing was written (--dry-run)\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "faster.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, lines + "3 fields of FLIGHT.OVL changed\n");
  std::string faster = WithValue(stock, 3, fo::ShipField::Speed, 16);
  faster =
      WithValue(WithValue(faster, 5, fo::ShipField::Speed, -22), 6, fo::ShipField::Speed, 32767);
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), faster), "");

  // Past the range: a problem, nothing written.
  folder.Write("over.csv", "Ship,Speed\n7,+=1\n6,*1.1\n");
  const tests::ProgramRun over = Editor(folder, {"--apply", "over.csv"});
  EXPECT_EQ(over.exit_code, 1);
  EXPECT_EQ(over.err,
            "tolvek-ship-editor: over.csv line 2, column 2: Speed: \"+=1\" makes 32768 of 32767, "
            "outside -32768..32767\n"
            "tolvek-ship-editor: over.csv line 3, column 2: Speed: \"*1.1\" makes 36044 of 32767, "
            "outside -32768..32767\n"
            "tolvek-ship-editor: 2 problems in over.csv; FLIGHT.OVL was not changed\n");

  // Ship 5 changed by hand since: left, and told by the mod's cell.
  folder.Write("FLIGHT.OVL", WithValue(faster, 5, fo::ShipField::Speed, 40));
  // The mod is worked out again on the backup's value and compared with the file, as rounding
  // cannot be undone from the result. Ship 3: 15 gives 16, which the file holds, so 15 returns.
  // Ship 5: -25 gives -22, but the file holds 40, so it is left. Ship 4 gives 0 from 0, and
  // nothing is told of it.
  const tests::ProgramRun revert = Editor(folder, {"--revert", "faster.csv"});
  EXPECT_EQ(revert.exit_code, 0) << revert.err;
  EXPECT_EQ(revert.out,
            "ship 3 (ZOR Fighter) Speed: 16 -> 15\n"
            "ship 6 (Gunboat) Speed: 32767 -> 32000\n"
            "ship 5 (ZOR Bomber) Speed: left at 40, which a later change made (the mod's -10% "
            "makes -22 of the backup's -25)\n"
            "2 fields of FLIGHT.OVL put back as FLIGHT.OVL.orig holds them\n"
            "1 field left as a later change made it\n");
  // The change made by hand is all that is left against the stock file.
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"),
                                   WithValue(stock, 5, fo::ShipField::Speed, 40)),
            "");
}

// A relative and an absolute mod of one field, applied in either order and taken off in either
// order: a mod is taken off only where the field holds what it made of the backup's value.
TEST(RelativeMods, AStackOfARelativeAndAnAbsoluteModTakenOffInEitherOrder) {
  const std::string stock =
      WithValue(tools::SampleOverlay(kRelease, 1), 3, fo::ShipField::Hull, 300);
  const std::string relative_left =
      "ship 3 (ZOR Fighter) Hull: left at 1000, which a later change made (the mod's *2 makes "
      "600 of the backup's 300)\n";
  struct Case {
    std::vector<std::string> order;  // applied, then taken off
    std::vector<std::string> outs;   // of each --revert
    std::int16_t hull;               // at the end
  };
  // Doubling first gives 300, 600, 1000. Taking set.csv off then puts back the backup's 300, not
  // 600, and double.csv finds nothing of its own; a field equal to the backup is not told as left.
  // Taking double.csv off first leaves the 1000, as it would have made 600. Setting first gives
  // 300, 1000, 2000, which is neither mod's 1000 nor 600, so both leave it.
  const Case cases[] = {
      {{"double.csv", "set.csv", "set.csv", "double.csv"},
       {"ship 3 (ZOR Fighter) Hull: 1000 -> 300\n"
        "1 field of FLIGHT.OVL put back as FLIGHT.OVL.orig holds them\n",
        "FLIGHT.OVL holds none of the values double.csv sets; nothing was written\n"},
       300},
      {{"double.csv", "set.csv", "double.csv", "set.csv"},
       {relative_left + "FLIGHT.OVL holds none of the values double.csv sets; nothing was "
                        "written\n1 field left as a later change made it\n",
        "ship 3 (ZOR Fighter) Hull: 1000 -> 300\n"
        "1 field of FLIGHT.OVL put back as FLIGHT.OVL.orig holds them\n"},
       300},
      // Doubled after it was set, the field holds what neither mod made of the backup's value.
      {{"set.csv", "double.csv", "set.csv", "double.csv"},
       {"ship 3 (ZOR Fighter) Hull: left at 2000, which a later change made (the mod set 1000, "
        "the backup holds 300)\nFLIGHT.OVL holds none of the values set.csv sets; nothing was "
        "written\n1 field left as a later change made it\n",
        "ship 3 (ZOR Fighter) Hull: left at 2000, which a later change made (the mod's *2 makes "
        "600 of the backup's 300)\nFLIGHT.OVL holds none of the values double.csv sets; nothing "
        "was written\n1 field left as a later change made it\n"},
       2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order[0] + " " + c.order[1] + ", then off: " + c.order[2] + " " + c.order[3]);
    // A new folder for each case, as the .orig made by one would otherwise be the backup of the
    // next.
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", stock);
    folder.Write("double.csv", "Ship,Hull\n3,*2\n");
    folder.Write("set.csv", "Ship,Hull\n3,1000\n");
    ASSERT_EQ(Editor(folder, {"--apply", c.order[0]}).exit_code, 0);
    ASSERT_EQ(Editor(folder, {"--apply", c.order[1]}).exit_code, 0);
    // The last two names of order are taken off in turn, each checked against its own entry in
    // outs.
    for (int i = 0; i < 2; ++i) {
      const tests::ProgramRun off = Editor(folder, {"--revert", c.order[2 + i]});
      EXPECT_EQ(off.exit_code, 0) << off.err;
      EXPECT_EQ(off.out, c.outs[i]);
    }
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"),
                                     WithValue(stock, 3, fo::ShipField::Hull, c.hull)),
              "");
  }
}

// The backup's own values applied (its dump piped in) read as a restore, not as a warning.
TEST_F(ModBackupTest, TheBackupsOwnValuesAppliedArePutBackAsItHoldsThem) {
  ApplyBoth();
  // Dumps the backup and not the changed file, so stock.csv carries the stock values of every
  // field it lists.
  const tests::ProgramRun dump = Editor(folder, {"--dump", "FLIGHT.OVL.orig"});
  ASSERT_EQ(dump.exit_code, 0) << dump.err;
  folder.Write("stock.csv", dump.out);
  // One cell with the backup's value and one with a new one: only the second is a change of a
  // field changed before, so the summary counts 1 of 2. It is only run dry, so the file is still
  // as after mod b for the next step.
  folder.Write("mixed.csv", "Ship,Hull,Speed\n3," + kHull3 + ",\n4,,77\n");
  const tests::ProgramRun mixed = Editor(folder, {"--apply", "mixed.csv", "--dry-run"});
  EXPECT_EQ(mixed.out,
            "ship 3 (ZOR Fighter) Hull: 1200 -> " + kHull3 +
                " [put back as FLIGHT.OVL.orig holds it]\n"
                "ship 4 (ZOR Interceptor) Speed: 0 -> 77 [changed before; the backup holds " +
                kSpeed4 +
                "]\n"
                "2 fields would change; nothing was written (--dry-run)\n"
                "1 of the 2 fields that would change had been changed before: ship 4 Speed\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "stock.csv"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Of all the cells in the dump only the three fields that differ are told, by ship. Each returns
  // to the backup's value, so the closing line about fields changed before does not appear.
  EXPECT_EQ(run.out, "ship 3 (ZOR Fighter) Hull: 1200 -> " + kHull3 +
                         " [put back as FLIGHT.OVL.orig holds it]\n"
                         "ship 4 (ZOR Interceptor) Speed: 0 -> " +
                         kSpeed4 +
                         " [put back as FLIGHT.OVL.orig holds it]\n"
                         "ship 6 (Gunboat) RearShield: -250 -> " +
                         kRear6 +
                         " [put back as FLIGHT.OVL.orig holds it]\n"
                         "3 fields of FLIGHT.OVL changed\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
}

}  // namespace
