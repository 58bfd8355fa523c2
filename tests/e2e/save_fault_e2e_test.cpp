// Saving through the real editor in a pty to a FLIGHT.OVL it may not write.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/ship_form.h"
#include "ship/format/flight_ovl.h"
#include "tests/e2e/unprivileged.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"
#include "tests/support/processes.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;
using harness::PtySession;

const int kHullRow = tests::TextCell(editor::kShipForm, "tbHull").row;
const int kHullColumn = tests::TextCell(editor::kShipForm, "tbHull").column;

// Past the version box that says `found`, types 4321 over ship 3's hull and waits to see it.
void TypeShip3Hull(PtySession& editor, std::string_view found) {
  editor.WaitForText(found);
  editor.SendKey(rt::Key::Enter);
  editor.WaitForText("Tolvek Ship Editor");
  for (int i = 0; i < 3; ++i) editor.SendKey(rt::Key::Down);
  // From the list, Tab visits ShortName, CPFileName, LongName, EnginePower, then Hull.
  for (int i = 0; i < 5; ++i) editor.SendKey(rt::Key::Tab);
  editor.Send("4321");
  editor.WaitFor(
      [&](const harness::VtScreen& screen) {
        std::string cells;
        for (int c = kHullColumn; c < kHullColumn + 4; ++c) cells += screen.At(c, kHullRow).text;
        return cells == "4321";
      },
      "4321 typed over ship 3's hull");
}

// The editor runs as the unprivileged user when the tests run as root, for whom a read-only
// file is as writable as any.
TEST(SaveFaultE2eTest, AReadOnlyFileIsToldOnScreenAndASecondSaveWorksOnceWritable) {
  if (const std::string why = tests::WhyNoUnprivilegedUser(); !why.empty()) GTEST_SKIP() << why;
  tests::ScratchFolder folder;
  const std::string sample = tools::SampleOverlay(ship::Release::V1_1a, tools::kDefaultSeed);
  const std::string path = folder.PathOf("FLIGHT.OVL");
  folder.Write("FLIGHT.OVL", sample);
  tests::GiveToUnprivilegedUser(path);
  tests::GiveToUnprivilegedUser(folder.path());  // for the backup
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

  PtySession editor(
      {.argv = e2e::AsUnprivilegedUser(TOLVEK_EDITOR, folder), .working_directory = folder.path()});
  const auto save = [&] {
    editor.SendAlt('f');
    editor.Send("s");
    editor.WaitForText("About to save changes!");
    editor.Send("y");
  };
  // Read-only, the file still loads.
  TypeShip3Hull(editor, "Found FLIGHT.OVL V1.1a...");

  save();
  editor.WaitForText("Permission denied");
  EXPECT_TRUE(editor.Screen().Contains("FLIGHT.OVL was not changed.")) << editor.Dump();
  EXPECT_TRUE(editor.Screen().Contains("Your changes are kept: you can save again."));
  EXPECT_EQ(folder.Read("FLIGHT.OVL"), sample);
  editor.SendKey(rt::Key::Enter);
  editor.WaitFor([](const harness::VtScreen& screen) { return !screen.Contains("Permission"); },
                 "the box gone");

  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  save();
  editor.WaitFor(
      [](const harness::VtScreen& screen) { return !screen.Contains("About to save changes!"); },
      "the second save");
  EXPECT_TRUE(editor.Screen().Contains(kBackupNote)) << editor.Dump();
  editor.SendKey(rt::Key::Enter);
  editor.WaitFor(
      [](const harness::VtScreen& screen) { return !screen.Contains("Save Changes..."); },
      "the note on the backup closed");
  editor.SendAlt('f');
  editor.Send("x");
  editor.WaitForText("Exit Tolvek Editor...");
  editor.Send("y");
  EXPECT_EQ(editor.WaitForExit().ShellStatus(), 0);

  std::string expected = sample;
  const std::int64_t hull =
      fo::FieldOffset(fo::MarkerOf(ship::Release::V1_1a).table_base, 3, ship::ShipField::Hull);
  expected[static_cast<std::size_t>(hull)] = static_cast<char>(4321 & 0xFF);
  expected[static_cast<std::size_t>(hull) + 1] = static_cast<char>(4321 >> 8);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == expected) << "the second save";
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == sample) << "the backup";
}

// A file-size limit inside the table is found before the first write, and told for what it is:
// the editor says so and goes on, rather than being ended by the signal such a write raises.
// Without a backup (--no-backup), the limit is met by the table's writes themselves.
TEST(SaveFaultE2eTest, AFileSizeLimitInsideTheTableIsToldForWhatItIs) {
  tests::ScratchFolder folder;
  const std::string sample = tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed);
  folder.Write("FLIGHT.OVL", sample);
  const std::int64_t limit = fo::EntryOffset(fo::MarkerOf(ship::Release::V1_0).table_base, 8);

  PtySession editor(
      {.argv = {"prlimit", "--fsize=" + std::to_string(limit), TOLVEK_EDITOR, "--no-backup"},
       .working_directory = folder.path()});
  TypeShip3Hull(editor, "Found FLIGHT.OVL V1.0...");
  editor.SendAlt('f');
  editor.Send("s");
  editor.WaitForText("About to save changes!");
  editor.Send("y");
  editor.WaitForText("File size limit exceeded");
  EXPECT_TRUE(editor.Screen().Contains("FLIGHT.OVL was not changed.")) << editor.Dump();
  EXPECT_FALSE(editor.Screen().Contains("backup")) << "--no-backup makes none";
  editor.SendKey(rt::Key::Enter);
  editor.SendAlt('f');
  editor.Send("x");
  editor.WaitForText("Exit Tolvek Editor...");
  editor.Send("y");
  EXPECT_EQ(editor.WaitForExit().ShellStatus(), 0);
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == sample);
  EXPECT_FALSE(folder.Holds("FLIGHT.OVL.orig"));
}

}  // namespace
