// --diff and --apply as a player runs them, on real files compared byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ship/format/flight_ovl.h"
#include "ship/format/overlay_file.h"
#include "ship/format/table_fields.h"
#include "ship/mods/table_csv.h"
#include "tests/support/file_compare.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"
#include "tools/splitmix64.h"

namespace {

namespace fo = ship::flight_ovl;
using ship::Release;

// The random test below picks from these with % 3, so a release added here needs that number
// changed too.
constexpr Release kReleases[] = {Release::V1_0, Release::V1_1, Release::V1_1a};

// The result holds the exit code and the two output streams apart, so a test can tell a patch on
// standard output from the messages on standard error.
tests::ProgramRun Editor(const tests::ScratchFolder& folder, const std::vector<std::string>& args) {
  return tests::RunProgram(EDITOR_PROGRAM, args, folder.path());
}

// The offsets of the bytes that a save may write: the fields of every entry.
std::vector<bool> FieldBytes(Release release, std::size_t size) {
  // Starts with every byte forbidden and then allows the fields one by one, so gaps between fields
  // and all that lies around the table stay forbidden. The size must reach past the last entry, as
  // the writes below are not checked against it.
  std::vector<bool> field(size);
  const std::int32_t base = fo::MarkerOf(release).table_base;
  for (int ship = 0; ship < fo::kShips; ++ship) {
    for (const auto& place : fo::kShipFields) {
      const auto at = fo::FieldOffset(base, ship, place.field);
      for (std::int64_t i = 0; i < place.span.length; ++i) field[at + i] = true;
    }
    // The fields of a slot have offsets of their own within the ship's entry, found by the
    // overload that also takes the slot.
    for (int slot = 0; slot < fo::kSlots; ++slot) {
      for (const auto& place : fo::kSlotFields) {
        const auto at = fo::FieldOffset(base, ship, slot, place.field);
        for (std::int64_t i = 0; i < place.span.length; ++i) field[at + i] = true;
      }
    }
  }
  return field;
}

// The first offset outside the fields where the files differ, if any.
std::optional<std::size_t> ChangedOutsideFields(Release release, const std::string& a,
                                                const std::string& b) {
  // With unequal lengths the answer is the shorter one, the first offset that only one file has.
  // Past this check one index serves both texts and the map.
  if (a.size() != b.size()) return std::min(a.size(), b.size());
  const std::vector<bool> field = FieldBytes(release, a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !field[i]) return i;
  }
  return std::nullopt;
}

// The dump gives every value the file holds already, so apply finds nothing to change. It must
// then leave out the write and the backup as well, for the backup belongs to a first real change.
TEST(ModFiles, ApplyingADumpOfTheFileLeavesItByteForByteAndWritesNothing) {
  for (const Release release : kReleases) {
    SCOPED_TRACE(std::string(fo::MarkerOf(release).text));
    tests::ScratchFolder folder;
    const std::string sample = tools::SampleOverlay(release, tools::kDefaultSeed);
    folder.Write("FLIGHT.OVL", sample);
    const tests::ProgramRun dump = Editor(folder, {"--dump"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    folder.Write("all.csv", dump.out);
    const tests::ProgramRun apply = Editor(folder, {"--apply", "all.csv"});
    EXPECT_EQ(apply.exit_code, 0) << apply.err;
    EXPECT_EQ(apply.out, "FLIGHT.OVL already holds every value of all.csv; nothing was written\n");
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), sample), "");
    EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));
  }
}

// Every pair of releases, each file with its own table: the diff applied to the first makes
// its table the second's, changes no byte outside the fields, and a second time changes nothing.
TEST(ModFiles, ADiffAppliedToBeforeMakesItsTableAfterOnceAndForAll) {
  for (const Release from : kReleases) {
    for (const Release to : kReleases) {
      SCOPED_TRACE(std::string(fo::MarkerOf(from).text) + " to " +
                   std::string(fo::MarkerOf(to).text));
      tests::ScratchFolder folder;
      const std::string before = tools::SampleOverlay(from, 1);
      folder.Write("BEFORE.OVL", before);
      // Names with what the CSV must escape or quote: a quote, a comma, a backslash, bytes
      // outside printable ASCII, spaces at the ends.
      std::string after = tools::SampleOverlay(to, 2);
      const std::int32_t base = fo::MarkerOf(to).table_base;
      after.replace(fo::FieldOffset(base, 5, ship::ShipField::ShortName), 3, "\",\xFF");
      after.replace(fo::FieldOffset(base, 0, ship::ShipField::CPFileName), 5, " \\x1 ");
      folder.Write("AFTER.OVL", after);
      const tests::ProgramRun diff = Editor(folder, {"--diff", "BEFORE.OVL", "AFTER.OVL"});
      ASSERT_EQ(diff.exit_code, 1) << diff.err;
      folder.Write("mod.csv", diff.out);

      const tests::ProgramRun apply = Editor(folder, {"--apply", "mod.csv", "BEFORE.OVL"});
      EXPECT_EQ(apply.exit_code, 0) << apply.err;
      EXPECT_NE(apply.out.find(" of BEFORE.OVL changed\n"), std::string::npos) << apply.out;
      const std::string applied = folder.Read("BEFORE.OVL");
      EXPECT_EQ(ChangedOutsideFields(from, applied, before), std::nullopt);

      const tests::ProgramRun same = Editor(folder, {"--diff", "BEFORE.OVL", "AFTER.OVL"});
      EXPECT_EQ(same.exit_code, 0) << same.out;
      EXPECT_EQ(same.out, "Release,Ship,ListText\n") << "the columns that name a row alone";

      const tests::ProgramRun again = Editor(folder, {"--apply", "mod.csv", "BEFORE.OVL"});
      EXPECT_EQ(again.exit_code, 0) << again.err;
      EXPECT_NE(again.out.find("nothing was written"), std::string::npos) << again.out;
      EXPECT_EQ(tests::FirstDifference(folder.Read("BEFORE.OVL"), applied), "");
    }
  }
}

// The first apply that changes the file copies it first, once; --no-backup makes no copy.
TEST(ModFiles, ApplyKeepsTheFileAsItWasBeforeItsFirstChange) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_1, 1);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("a.csv", "Ship,Hull\n3,200\n");
  folder.Write("b.csv", "Ship,Hull\n3,300\n");
  EXPECT_EQ(Editor(folder, {"--apply", "a.csv"}).exit_code, 0);
  const std::string after_a = folder.Read("FLIGHT.OVL");
  // Shows that a.csv really changes the file; otherwise a backup equal to stock would prove
  // nothing about when it was made.
  EXPECT_NE(after_a, stock);
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), stock), "");
  EXPECT_EQ(Editor(folder, {"--apply", "b.csv"}).exit_code, 0);
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), stock), "")
      << "the backup is never replaced";

  // A fresh folder with a file of another name, given as an argument. The change must give the
  // same bytes as above, so leaving out the backup alters nothing else.
  tests::ScratchFolder own;
  own.Write("GAME.OVL", stock);
  own.Write("a.csv", "Ship,Hull\n3,200\n");
  EXPECT_EQ(Editor(own, {"--apply", "a.csv", "GAME.OVL", "--no-backup"}).exit_code, 0);
  EXPECT_EQ(tests::FirstDifference(own.Read("GAME.OVL"), after_a), "");
  EXPECT_FALSE(own.Holds("GAME.OVL.orig"));
}

// --apply mod.csv run under a file-size limit below a file of `size` bytes.
tests::ProgramRun ApplyUnderAFileSizeLimit(const tests::ScratchFolder& folder, std::size_t size) {
  // Shells count these blocks as 512 or 1024 bytes, and either way the limit lies below the file:
  // 10240 bytes give 9 blocks, at most 9216 bytes. The size must be at least 1024, or the unsigned
  // subtraction wraps round to a huge number.
  const std::string blocks = std::to_string(size / 1024 - 1);
  // The argument after the script becomes its $0, so the program's path needs no quoting inside
  // the command. exec puts the editor in the shell's place: it inherits the limit, and the exit
  // code is its own.
  return tests::RunProgram(
      "/bin/sh", {"-c", "ulimit -f " + blocks + " && exec \"$0\" --apply mod.csv", EDITOR_PROGRAM},
      folder.path());
}

// Under a file-size limit below the file's size the backup cannot be made: that is told, as a
// failure of its own, and the file stays as it was, with nothing beside it.
TEST(ModFiles, ApplyUnderAFileSizeLimitTellsWhyTheBackupFailed) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_0, 1);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("mod.csv", "Ship,Hull\n3,200\n");
  const tests::ProgramRun run = ApplyUnderAFileSizeLimit(folder, stock.size());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: The backup FLIGHT.OVL.orig cannot be made: File size limit "
            "exceeded; FLIGHT.OVL was not changed\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));
}

// A backup that fails after a leftover was removed tells both on its one line, parted as words.
TEST(ModFiles, ApplyWhoseBackupFailsAfterARemovalTellsBothOnOneLine) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_0, 1);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("tolvek-copy-Ab12Cz.tmp", "cut");
  folder.Write("mod.csv", "Ship,Hull\n3,200\n");
  const tests::ProgramRun run = ApplyUnderAFileSizeLimit(folder, stock.size());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: The backup FLIGHT.OVL.orig cannot be made: File size limit "
            "exceeded; Removed tolvek-copy-Ab12Cz.tmp, left by a backup cut short.; FLIGHT.OVL "
            "was not changed\n");
  EXPECT_FALSE(folder.Holds("tolvek-copy-Ab12Cz.tmp"));
}

// What a backup cut short left beside the file goes before the next backup is made, told on a
// line of its own; what only looks like it stays.
TEST(ModFiles, ApplyRemovesWhatABackupCutShortLeftAndSaysSo) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_1, 1);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("tolvek-copy-Ab12Cz.tmp", stock.substr(0, 1000));
  // Begins with the backup's whole name but has a further ending, so neither the removal nor the
  // making of the backup may touch it.
  folder.Write("FLIGHT.OVL.orig.backup", stock);
  folder.Write("mod.csv", "Ship,Hull\n3,200\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
  EXPECT_EQ(run.exit_code, 0);
  // The removal is a note and no failure: it goes to standard error while the exit code stays 0.
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: Removed tolvek-copy-Ab12Cz.tmp, left by a backup cut short.\n");
  // Searching from the end skips the change lines and the count, so only the close of the summary
  // is compared. It also shows that no line about fields changed before follows.
  EXPECT_EQ(run.out.substr(run.out.rfind(" of ")), " of FLIGHT.OVL changed\n");
  EXPECT_FALSE(folder.Holds("tolvek-copy-Ab12Cz.tmp"));
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL.orig"), stock), "");
  EXPECT_TRUE(folder.Holds("FLIGHT.OVL.orig.backup"));
}

TEST(ModFiles, DiffExitsTwoOnAnythingItCannotCompare) {
  // This file is sound in each case, so the fault told is always that of OTHER.OVL.
  const std::string good = tools::SampleOverlay(Release::V1_1, 1);
  const std::int32_t base = fo::MarkerOf(Release::V1_1).table_base;
  struct Case {
    std::string other;  // the bytes of OTHER.OVL; "-" for none
    std::string err;
  };
  // The last file is cut exactly where entry 16 begins. Ships count from 0, so ships 0 to 15 are
  // whole and only ship 16 is told as missing.
  const Case cases[] = {
      {"-", "tolvek-ship-editor: OTHER.OVL: no such file or folder\n"},
      {tools::SampleOverlay(std::nullopt, 1),
       "tolvek-ship-editor: OTHER.OVL: no version marker of V1.0, V1.1, V1.1a found\n"},
      {good.substr(0, static_cast<std::size_t>(fo::EntryOffset(base, 16))),
       "tolvek-ship-editor: OTHER.OVL ends inside its ship table: ship 16 lies beyond its end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", good);
    if (c.other != "-") folder.Write("OTHER.OVL", c.other);
    const tests::ProgramRun run = Editor(folder, {"--diff", "FLIGHT.OVL", "OTHER.OVL"});
    // Not 1, which a script would take for two files that were compared and differ. Standard
    // output stays empty, so a redirected diff holds no half-made patch.
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(ModFiles, ApplyListsEveryProblemAndWritesNothing) {
  tests::ScratchFolder folder;
  const std::string sample = tools::SampleOverlay(Release::V1_0, 1);
  folder.Write("FLIGHT.OVL", sample);
  folder.Write("mod.csv",
               "Ship,Hull,Armour\r\n"
               "3,200,\r\n"
               "4,40000,\r\n"
               "3,1.5,\r\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tolvek-ship-editor: mod.csv line 1, column 3: unknown column \"Armour\"\n"
            "tolvek-ship-editor: mod.csv line 3, column 2: Hull: \"40000\" is outside "
            "-32768..32767\n"
            "tolvek-ship-editor: mod.csv line 4, column 1: ship 3 has a row already, on line 2\n"
            "tolvek-ship-editor: 3 problems in mod.csv; FLIGHT.OVL was not changed\n");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), sample), "");
}

TEST(ModFiles, ADryRunTellsEachChangeAndWritesNothing) {
  tests::ScratchFolder folder;
  const std::string sample = tools::SampleOverlay(Release::V1_1a, 1);
  // The seed must be the one of the sample above, as the old values in the expected lines are read
  // from this table.
  const ship::ShipTable table = tools::SampleTable(1);
  folder.Write("FLIGHT.OVL", sample);
  folder.Write("mod.csv", "Ship,ShortName,Slot2.ProjCount\n3,ZAP,7\n");
  const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv", "--dry-run"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Names stand in quotes, and the old one passes through CsvText, so bytes that cannot be printed
  // are shown as a patch would write them. Slots count from 0 like ships: Slot2 is slots[3][2].
  EXPECT_EQ(run.out, "ship 3 (ZOR Fighter) ShortName: \"" +
                         ship::CsvText(rt::ReadFixedText(table.records[3].ShortName)) +
                         "\" -> \"ZAP\"\n"
                         "ship 3 (ZOR Fighter) Slot2.ProjCount: " +
                         std::to_string(table.slots[3][2].ProjCount) +
                         " -> 7\n"
                         "2 fields would change; nothing was written (--dry-run)\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), sample), "");
}

TEST(ModFiles, ApplyRefusesAFileTheEditorCouldNotSave) {
  const std::string good = tools::SampleOverlay(Release::V1_0, 1);
  const std::int32_t base = fo::MarkerOf(Release::V1_0).table_base;
  struct Case {
    std::string game;  // the bytes of FLIGHT.OVL; "-" for none
    std::string err;
  };
  // The last file ends 10 bytes into entry 15, so ship 15 is cut and ship 16 missing, and both are
  // named as a range. The cut in the diff test falls between two entries and names one ship.
  const Case cases[] = {
      {"-", "tolvek-ship-editor: FLIGHT.OVL: File not found; nothing was written\n"},
      {tools::SampleOverlay(std::nullopt, 1),
       "tolvek-ship-editor: FLIGHT.OVL: no version marker of V1.0, V1.1, V1.1a found; nothing "
       "was written\n"},
      {good.substr(0, static_cast<std::size_t>(fo::EntryOffset(base, 15) + 10)),
       "tolvek-ship-editor: FLIGHT.OVL ends inside its ship table (ships 15 to 16 lie beyond its "
       "end); nothing was written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    tests::ScratchFolder folder;
    if (c.game != "-") folder.Write("FLIGHT.OVL", c.game);
    folder.Write("mod.csv", "Ship,Hull\n3,200\n");
    const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    // The missing file has no old bytes to compare with; here the rule is that a failed apply does
    // not create it.
    if (c.game == "-") {
      EXPECT_FALSE(folder.Holds("FLIGHT.OVL")) << "never made";
    } else {
      EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), c.game), "");
    }
  }
  // The other way round: the game file is good and the patch is missing, and the message then
  // names the patch.
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", good);
  const tests::ProgramRun run = Editor(folder, {"--apply", "none.csv"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "tolvek-ship-editor: none.csv: File not found\n");
}

// A table of random values, the extremes of 16 bits and of the editor's range rule among them,
// and random name bytes, quotes, commas and backslashes included.
ship::ShipTable RandomTable(tools::SplitMix64& random) {
  // Both sides of an edge are here: 31999 and 32000, 255 and 256. About a third of the numbers
  // come from this list, as plain random ones would seldom hit them.
  constexpr std::int16_t kExtremes[] = {-32768, 32767, 0, -1, 1, 31999, 32000, 255, 256};
  ship::ShipTable table;
  // A member is either a 16-bit number or a fixed text. The choice is made while compiling,
  // because a number has no bytes member and the other branch would not compile for it.
  ship::ForEachField(table, [&](const ship::FieldAt&, auto& member) {
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::int16_t>) {
      member = random.Next() % 3 == 0 ? kExtremes[random.Next() % std::size(kExtremes)]
                                      : static_cast<std::int16_t>(random.Next());
    } else {
      // The cast keeps the low 8 bits, so every byte value can occur, zeros in the middle of a
      // name included.
      for (auto& byte : member.bytes) byte = static_cast<char>(random.Next());
    }
  });
  return table;
}

// The sample of the release, its table's fields replaced by the table's.
std::string FileWith(Release release, std::uint64_t seed, const ship::ShipTable& table) {
  std::string bytes = tools::SampleOverlay(release, seed);
  const std::int32_t base = fo::MarkerOf(release).table_base;
  // Each field is replaced by as many bytes as it takes up in the file, so offsets and size stay
  // those of the sample. ship::FieldBytes encodes one value; the function of that name above maps
  // the places that may change.
  ship::ForEachField(table, [&](const ship::FieldAt& at, const auto& member) {
    bytes.replace(static_cast<std::size_t>(at.FileOffset(base)),
                  static_cast<std::size_t>(at.length), ship::FieldBytes(member));
  });
  return bytes;
}

// Every value that --dump and --diff print applies back: the diff of A and B makes A's table B's,
// and the diff of B and A then gives A back, byte for byte.
TEST(ModFiles, EveryDiffAppliesAndItsInverseTakesItOff) {
  tools::SplitMix64 random(16);
  for (int run = 0; run < 12; ++run) {
    const Release a_release = kReleases[random.Next() % 3];
    const Release b_release = kReleases[random.Next() % 3];
    const ship::ShipTable b_table = RandomTable(random);
    const std::string a = FileWith(a_release, 1, RandomTable(random));
    SCOPED_TRACE("run " + std::to_string(run));
    tests::ScratchFolder folder;
    folder.Write("A.OVL", a);
    folder.Write("A0.OVL", a);
    folder.Write("B.OVL", FileWith(b_release, 2, b_table));

    const tests::ProgramRun ab = Editor(folder, {"--diff", "A.OVL", "B.OVL"});
    ASSERT_EQ(ab.exit_code, 1) << ab.err;
    folder.Write("ab.csv", ab.out);
    const tests::ProgramRun to_b = Editor(folder, {"--apply", "ab.csv", "A.OVL"});
    ASSERT_EQ(to_b.exit_code, 0) << to_b.err;
    EXPECT_EQ(ship::TableFieldBytes(ship::OverlayOfBytes(folder.Read("A.OVL"))->table),
              ship::TableFieldBytes(b_table));

    const tests::ProgramRun ba = Editor(folder, {"--diff", "B.OVL", "A0.OVL"});
    ASSERT_EQ(ba.exit_code, 1) << ba.err;
    folder.Write("ba.csv", ba.out);
    const tests::ProgramRun back = Editor(folder, {"--apply", "ba.csv", "A.OVL"});
    ASSERT_EQ(back.exit_code, 0) << back.err;
    EXPECT_EQ(tests::FirstDifference(folder.Read("A.OVL"), a), "");
  }
}

TEST(ModFiles, ApplyReadsThePatchFromStandardInput) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_1, 1);
  folder.Write("FLIGHT.OVL", stock);
  // The 0 is a value and must be written, unlike an empty cell, which leaves the field alone.
  folder.Write("mod.csv", "Ship,Hull\n3,0\n");
  // The dash stands for standard input. No game file is named, so the editor takes FLIGHT.OVL in
  // the folder it runs in.
  const tests::ProgramRun run = tests::RunProgram(
      "/bin/sh", {"-c", "exec \"$0\" --apply - < mod.csv", EDITOR_PROGRAM}, folder.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string expected = stock;
  expected.replace(
      fo::FieldOffset(fo::MarkerOf(Release::V1_1).table_base, 3, ship::ShipField::Hull), 2,
      ship::EncodeInt16(0));
  EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), expected), "");

  // The doubled backslashes leave \n for printf to turn into line ends. A pipeline's exit code is
  // that of its last command, here the editor. The problems name standard input where a file name
  // would stand.
  const tests::ProgramRun bad = tests::RunProgram(
      "/bin/sh", {"-c", "printf 'Ship,Hull\\n3,x\\n' | exec \"$0\" --apply -", EDITOR_PROGRAM},
      folder.path());
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(
      bad.err,
      "tolvek-ship-editor: standard input line 2, column 2: Hull: \"x\" is not a whole number\n"
      "tolvek-ship-editor: 1 problem in standard input; FLIGHT.OVL was not changed\n");
}

// A patch beyond the cap is refused in one line before it is read: a sparse 64 GB file, a 3 GB
// one under a memory limit far below it, and standard input once it holds more.
TEST(ModFiles, APatchLargerThanTheCapIsRefusedUnread) {
  tests::ScratchFolder folder;
  const std::string stock = tools::SampleOverlay(Release::V1_1, 1);
  folder.Write("FLIGHT.OVL", stock);
  folder.Write("huge.csv", "Ship,Hull\n3,200\n");
  std::filesystem::resize_file(folder.PathOf("huge.csv"), std::uintmax_t{64} << 30);
  folder.Write("big.csv", "");
  std::filesystem::resize_file(folder.PathOf("big.csv"), std::uintmax_t{3} << 30);
  // A byte more than the cap is refused; the cap itself is read.
  const std::string change = "Ship,Hull\n3,200\n";
  std::string at_cap = change + std::string(std::size_t{64} << 20, '\n');
  at_cap.resize(std::size_t{64} << 20);
  folder.Write("cap.csv", at_cap);
  folder.Write("over.csv", at_cap + "\n");
  const std::string cap = "more than the 64 MB (67108864 bytes) a patch may hold\n";
  struct Case {
    std::string command;
    std::string err;
  };
  // AddressSanitizer cannot start under a limit of virtual memory: that case runs without it.
#ifdef __SANITIZE_ADDRESS__
  const std::string memory_limit = "";
#else
  const std::string memory_limit = "ulimit -v 1000000 && ";
#endif
  const Case cases[] = {
      {"exec \"$0\" --apply huge.csv", "huge.csv: 68719476736 bytes, " + cap},
      {memory_limit + "exec \"$0\" --apply big.csv", "big.csv: 3221225472 bytes, " + cap},
      {"head -c 67108865 /dev/zero | exec \"$0\" --apply -", "standard input: " + cap},
      {"exec \"$0\" --apply over.csv", "over.csv: 67108865 bytes, " + cap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const tests::ProgramRun run =
        tests::RunProgram("/bin/sh", {"-c", c.command, EDITOR_PROGRAM}, folder.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "tolvek-ship-editor: " + c.err);
    EXPECT_EQ(tests::FirstDifference(folder.Read("FLIGHT.OVL"), stock), "");
  }
  const tests::ProgramRun at = Editor(folder, {"--apply", "cap.csv", "--no-backup"});
  EXPECT_EQ(at.exit_code, 0) << at.err;
  EXPECT_EQ(at.out,
            "ship 3 (ZOR Fighter) Hull: " + std::to_string(tools::SampleTable(1).records[3].Hull) +
                " -> 200\n1 field of FLIGHT.OVL changed\n");
}

// A patch of a thousand bad rows lists a hundred problems, then counts the rest.
TEST(ModFiles, ProblemsPastAHundredAreCounted) {
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(Release::V1_1, 1));
  std::string mod = "Ship,Hull\n3,1\n";
  for (int i = 0; i < 1000; ++i) mod += "3,1\n";
  folder.Write("mod.csv", mod);
  const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
  EXPECT_EQ(run.exit_code, 1);
  std::string err;
  for (int line = 3; line < 103; ++line) {
    err += "tolvek-ship-editor: mod.csv line " + std::to_string(line) +
           ", column 1: ship 3 has a row already, on line 2\n";
  }
  EXPECT_EQ(run.err,
            err +
                "tolvek-ship-editor: and 900 more problems\n"
                "tolvek-ship-editor: 1000 problems in mod.csv; FLIGHT.OVL was not changed\n");
}

// The memory a patch needs is bounded by its size: the shapes that once took gigabytes (one
// line of twenty million commas, ten million lines of ",", twenty megabytes of a dump's rows, a
// million repeated rows) each run under a limit of 16 MB plus 4 times their size.
TEST(ModFiles, APatchNeedsMemoryOfFourTimesItsSizeAtMost) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer cannot start under a limit of virtual memory";
#endif
  tests::ScratchFolder folder;
  folder.Write("FLIGHT.OVL", tools::SampleOverlay(Release::V1_1, 1));
  const std::string dump = ship::TableToCsv(Release::V1_1, tools::SampleTable(1));
  const std::string rows = dump.substr(dump.find('\n') + 1);
  std::string real = dump;
  while (real.size() < (std::size_t{20} << 20)) real += rows;
  std::string repeated = "Ship,Hull\n";
  for (int i = 0; i < 1'000'000; ++i) repeated += "3,200\n";
  struct Shape {
    const char* name;
    std::string csv;
  };
  const Shape shapes[] = {
      {"commas.csv", "Ship" + std::string(20'000'000, ',')},
      {"lines.csv",
       [] {
         std::string lines;
         for (int i = 0; i < 10'000'000; ++i) lines += ",\n";
         return lines;
       }()},
      {"real.csv", real},
      {"repeated.csv", repeated},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    folder.Write(shape.name, shape.csv);
    const std::size_t limit_kib = 16 * 1024 + 4 * shape.csv.size() / 1024;
    const tests::ProgramRun run = tests::RunProgram(
        "/bin/sh",
        {"-c", "ulimit -v " + std::to_string(limit_kib) + " && exec \"$0\" --apply " + shape.name,
         EDITOR_PROGRAM},
        folder.path());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("was not changed\n"), std::string::npos) << run.err.substr(0, 500);
  }
}

// A problem of a whole line names no column.
TEST(ModFiles, AProblemOfAWholeLineIsPrintedWithoutAColumn) {
  struct Case {
    std::string csv;
    std::string problem;
  };
  const Case cases[] = {
      {"", "mod.csv line 1: no header line"},
      {"Hull\n200\n", "mod.csv line 1: no Ship column, which names the ship of each row"},
      {"Ship,Hull\n3\n", "mod.csv line 2: 1 cells where the header has 2"},
      {"Ship,Hull\n3,\xE9\n",
       "mod.csv line 2: byte 3 of the line, \\xE9, is not UTF-8 (a Windows code page?); save the "
       "file as \"CSV UTF-8\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    tests::ScratchFolder folder;
    folder.Write("FLIGHT.OVL", tools::SampleOverlay(Release::V1_0, 1));
    folder.Write("mod.csv", c.csv);
    const tests::ProgramRun run = Editor(folder, {"--apply", "mod.csv"});
    EXPECT_EQ(run.exit_code, 1);
    // Each file has exactly one problem, so the closing line says "1 problem", in the singular,
    // and nothing further may follow from the first fault.
    EXPECT_EQ(run.err,
              "tolvek-ship-editor: " + c.problem +
                  "\ntolvek-ship-editor: 1 problem in mod.csv; FLIGHT.OVL was not changed\n");
  }
}

}  // namespace

// A folder and a patch named with escape sequences, as a shared archive may hold them: every
// message that names them, on standard output and standard error, shows their control bytes as
// \xHH, so that a name cannot send commands to the terminal.
TEST(ModFiles, PathsAndNamesFromOutsideArePrintedTerminalSafe) {
  const std::string folder_name = "game\x1b]0;owned\x07\x1b[2J\n\xff";
  const std::string shown_folder = "game\\x1B]0;owned\\x07\\x1B[2J\\x0A\\xFF";
  const std::string patch = "mod\x1b[31m.csv";
  const std::string shown_patch = "mod\\x1B[31m.csv";
  tests::ScratchFolder folder;
  std::filesystem::create_directory(folder.PathOf(folder_name));
  const std::string game = folder_name + "/FLIGHT.OVL";
  folder.Write(game, tools::SampleOverlay(Release::V1_0, 1));
  folder.Write(patch, "Ship,Hull\n3,200\n");
  folder.Write("bad.csv", "Ship,Hull\n3,x\n");
  folder.Write("back.csv", "Ship,Hull\n3,243\n");  // the sample's own value
  const std::string file = "\x1b[1mMY.OVL";
  folder.Write(file, tools::SampleOverlay(Release::V1_0, 1));
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // the part of the output that names the folder
  };
  const Case cases[] = {
      {{"--apply", patch, folder_name}, "1 field of " + shown_folder + "/FLIGHT.OVL changed"},
      {{"--apply", patch, folder_name},
       shown_folder + "/FLIGHT.OVL already holds every value of " + shown_patch},
      {{"--revert", patch, folder_name},
       "1 field of " + shown_folder + "/FLIGHT.OVL put back as " + shown_folder +
           "/FLIGHT.OVL.orig"},
      {{"--apply", "bad.csv", folder_name}, shown_folder + "/FLIGHT.OVL was not changed"},
      {{"--apply", patch + "x", folder_name}, shown_patch + "x: "},
      {{"--dump", folder_name + "/none"}, shown_folder + "/none"},
      {{"--diff", game, folder_name + "/none"}, shown_folder + "/none"},
      {{folder_name + "/none"}, shown_folder + "/none"},
      {{"--no-such-option" + folder_name}, "--no-such-option" + shown_folder},
      {{"--apply", patch, file}, "1 field of \\x1B[1mMY.OVL changed"},
      {{"--apply", "back.csv", file}, "[put back as \\x1B[1mMY.OVL.orig holds it]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const tests::ProgramRun run = Editor(folder, c.args);
    const std::string said = run.out + run.err;
    EXPECT_NE(said.find(c.shown), std::string::npos) << said;
    const auto unsafe = std::find_if(said.begin(), said.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return (byte < 0x20 && c != '\n') || byte == 0x7F || byte == 0xFF;
    });
    EXPECT_EQ(unsafe, said.end()) << "a control byte at " << (unsafe - said.begin()) << ": "
                                  << said;
  }
}
