// The Windows program in a pty under Wine: a session of keys (the mouse does not pass through
// Wine's console) from the version box to a save and an exit, and the bytes it wrote and backed
// up. Wine's console passes VT sequences on as text, so the program draws through the console's
// cells here.
//
// TOLVEK_WINDOWS_PROGRAM names the .exe and WINE the Wine loader; WINEPREFIX, set up by
// wineboot already, is passed on. Without TOLVEK_WINDOWS_PROGRAM the test is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/ship_form.h"
#include "ship/format/flight_ovl.h"
#include "tests/harness/pty_session.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

TEST(WindowsProgram, EditsSavesAndExitsUnderWine) {
  const std::string program = Environment("TOLVEK_WINDOWS_PROGRAM");
  if (program.empty()) GTEST_SKIP() << "TOLVEK_WINDOWS_PROGRAM is not set";
  const std::string wine = Environment("WINE").empty() ? "wine64" : Environment("WINE");

  tests::ScratchFolder folder;
  const std::string original = tools::SampleOverlay(ship::Release::V1_1, tools::kDefaultSeed);
  folder.Write("FLIGHT.OVL", original);

  // The game's folder given as Windows names it (Wine's drive Z: is the root), from elsewhere.
  std::string windows_path = "Z:" + folder.path();
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  harness::PtySession editor(
      harness::SpawnOptions{.argv = {wine, program, windows_path},
                            .env = {"WINEDEBUG=-all", "WINEPREFIX=" + Environment("WINEPREFIX")},
                            .working_directory = "/"});
  editor.WaitForText("Found FLIGHT.OVL V1.1...");
  editor.SendKey(rt::Key::Enter);
  editor.WaitForText("Tolvek Ship Editor");
  // Ctrl+C comes as the key or as the console's signal, and either way asks, as the window menu's
  // Close. A console that ends on it gives the terminal back, echoing again, while the program
  // runs on, waiting for input that no longer comes: that is Wine's fault, not the program's.
  editor.Send("\x03");
  editor.WaitFor(
      [&](const harness::VtScreen& s) {
        return s.Contains("Exit Tolvek Editor...") || editor.Modes().echo;
      },
      "the exit box, or the end of Wine's console");
  ASSERT_FALSE(editor.Modes().echo)
      << "Wine's console ended on Ctrl+C and gave the terminal back while the program runs "
         "(Wine 10's console does so when a program reads Ctrl+C as a key)";
  editor.Send("n");
  editor.WaitFor([](const harness::VtScreen& s) { return !s.Contains("Exit Tolvek Editor"); },
                 "the exit box closed");
  editor.SendKey(rt::Key::Tab);  // the short name, its text selected
  editor.Send("ZAP");
  const rt::CellPosition short_name = tests::TextCell(editor::kShipForm, "tbShortName");
  editor.WaitFor(
      [&](const harness::VtScreen& screen) {
        std::string shown;
        for (int c = short_name.column; c < short_name.column + 3; ++c)
          shown += screen.At(c, short_name.row).text;
        return shown == "ZAP";
      },
      "ZAP in the short name's box");
  editor.SendAlt(U'f');
  editor.WaitForText("Save Changes");
  editor.Send("s");
  editor.WaitForText("About to save changes!");
  editor.Send("y");
  editor.WaitFor([](const harness::VtScreen& s) { return !s.Contains("About to save"); },
                 "the save box closed");
  editor.WaitForText(kBackupNote);
  editor.SendKey(rt::Key::Enter);
  editor.WaitFor([](const harness::VtScreen& s) { return !s.Contains(kBackupNote); },
                 "the note on the backup closed");
  editor.SendAlt(U'f');
  editor.WaitForText("Save Changes");
  editor.Send("x");
  editor.WaitForText("Exit Tolvek Editor...");
  editor.Send("y");
  const harness::ExitStatus status = editor.WaitForExit();
  EXPECT_EQ(status.ShellStatus(), 0) << status.Describe();

  std::string expected = original;
  const auto base = fo::MarkerOf(ship::Release::V1_1).table_base;
  expected.replace(static_cast<std::size_t>(fo::FieldOffset(base, 0, ship::ShipField::ShortName)),
                   3, "ZAP");
  EXPECT_TRUE(folder.Read("FLIGHT.OVL") == expected) << "the file differs from the one expected";
  // The backup before the first write, made by the Win32 file layer.
  ASSERT_TRUE(folder.Holds("FLIGHT.OVL.orig"));
  EXPECT_TRUE(folder.Read("FLIGHT.OVL.orig") == original) << "the backup is not the file as it was";
}

}  // namespace
