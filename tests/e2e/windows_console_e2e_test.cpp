// The Windows program in Wine's own console window, which passes the mouse on as a real console
// does (Wine in a pty passes none): under Xvfb, clicks and keys sent with xdotool, the screen read
// back from the console's cells. A session from the version box through an access key to a save
// and an exit, and the bytes it wrote.
//
// TOLVEK_WINDOWS_PROGRAM names the .exe, TOLVEK_CONSOLE_SCREEN console-screen.exe (built beside
// it) and WINE the Wine loader; WINEPREFIX, set up by wineboot already, is passed on. Without
// them the test is skipped, and where Xvfb cannot start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/ship_form.h"
#include "editor/weapons_form.h"
#include "runtime/base/values.h"
#include "ship/format/flight_ovl.h"
#include "tests/e2e/console_window.h"
#include "tests/support/backup_note.h"
#include "tests/support/form_geometry.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_overlay.h"

namespace {

using tests::kBackupNote;

namespace fo = ship::flight_ovl;
using e2e::ConsoleScreen;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

constexpr int kShip = 3;
const rt::CellPosition kShipInList = tests::TextCell(editor::kShipForm, "lbShips", kShip);
const rt::CellPosition kShortName = tests::TextCell(editor::kShipForm, "tbShortName");
const rt::CellPosition kXAxis = tests::TextCell(editor::kWeaponsForm, "tbXAxis");
const rt::CellPosition kYAxis = tests::TextCell(editor::kWeaponsForm, "tbYAxis");
const rt::CellPosition kFileTitle = {tests::ClientOrigin(editor::kShipForm).column + 3,
                                     tests::ClientOrigin(editor::kShipForm).row - 1};

rt::CellPosition Beside(rt::CellPosition cell, int columns) {
  return {cell.column + columns, cell.row};
}

bool CaretAt(const ConsoleScreen& screen, rt::CellPosition cell) {
  return screen.caret && screen.caret->column == cell.column && screen.caret->row == cell.row;
}

// Where `text` shows, the cell `offset` columns into it.
rt::CellPosition CellOf(const ConsoleScreen& screen, std::string_view text, int offset = 0) {
  const std::optional<rt::CellPosition> at = screen.Find(text);
  if (!at) throw std::runtime_error("no \"" + std::string(text) + "\" on\n" + screen.Dump());
  return Beside(*at, offset);
}

TEST(WindowsConsoleWindow, ClicksAndKeysEditSaveAndExit) {
  const std::string program = Environment("TOLVEK_WINDOWS_PROGRAM");
  const std::string reader = Environment("TOLVEK_CONSOLE_SCREEN");
  if (program.empty() || reader.empty())
    GTEST_SKIP() << "TOLVEK_WINDOWS_PROGRAM and TOLVEK_CONSOLE_SCREEN are not both set";
  std::string why_not;
  const std::optional<e2e::XServer> display = e2e::XServer::Start(why_not);
  if (!display) GTEST_SKIP() << why_not;

  tests::ScratchFolder game;
  tests::ScratchFolder programs;
  const std::string original = tools::SampleOverlay(ship::Release::V1_1, tools::kDefaultSeed);
  game.Write("FLIGHT.OVL", original);
  const auto base = fo::MarkerOf(ship::Release::V1_1).table_base;
  const auto short_name_at = [&](int ship) {
    return static_cast<std::size_t>(fo::FieldOffset(base, ship, ship::ShipField::ShortName));
  };
  const auto slot_x_axis_at = [&](int ship) {
    return static_cast<std::size_t>(fo::FieldOffset(base, ship, 0, ship::SlotField::XAxis));
  };
  std::string windows_path = "Z:" + game.path();
  std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
  e2e::ConsoleWindow window({.wine = Environment("WINE").empty() ? "wine64" : Environment("WINE"),
                             .program = program,
                             .screen_reader = reader,
                             .copy_folder = programs.path(),
                             .arguments = {windows_path}});

  // OK in the version box, by its caption.
  const ConsoleScreen version = window.WaitForText("Found FLIGHT.OVL V1.1...");
  window.Click(CellOf(version, "OK"));
  window.WaitFor(
      [](const ConsoleScreen& s) { return !s.Contains("Version Info") && s.Contains("File"); },
      "the Ship form");

  // A ship in the list shows its values in the boxes.
  window.Click(kShipInList);
  const std::string ship_name = original.substr(short_name_at(kShip), 3);
  window.WaitFor([&](const ConsoleScreen& s) { return s.Text(kShortName, 3) == ship_name; },
                 "ship " + std::to_string(kShip) + "'s short name, " + ship_name);

  // Alt+W opens the Weapons form on X Axis, which shows what the file holds: none of the access
  // key's own records types there. Tab comes after all of them; once it has moved the caret, they
  // have all been read. Done then stores nothing.
  const std::string x_axis = rt::NumberToText(static_cast<std::int16_t>(
      static_cast<unsigned char>(original[slot_x_axis_at(kShip)]) |
      static_cast<unsigned char>(original[slot_x_axis_at(kShip) + 1]) << 8));
  window.Keys({"alt+w"});
  window.WaitForText("Weapons Info");
  window.Keys({"Tab"});
  const ConsoleScreen weapons = window.WaitFor(
      [](const ConsoleScreen& s) {
        return s.caret && s.caret->row == kYAxis.row && s.caret->column >= kYAxis.column;
      },
      "the caret in Y Axis");
  EXPECT_EQ(weapons.Text(kXAxis, static_cast<int>(x_axis.size()) + 1), x_axis + ' ')
      << weapons.Dump();
  window.Keys({"alt+d"});
  const ConsoleScreen done =
      window.WaitFor([](const ConsoleScreen& s) { return !s.Contains("Weapons Info"); },
                     "the Weapons form hidden");
  EXPECT_FALSE(done.Contains("Modified")) << done.Dump();

  // A click in a box puts the caret where it was; typed text replaces what is selected.
  window.Click(Beside(kShortName, 1));
  window.WaitFor([](const ConsoleScreen& s) { return CaretAt(s, Beside(kShortName, 1)); },
                 "the caret in the short name's box");
  window.Keys({"Home", "shift+End"});
  window.Type("ZAP");
  window.WaitFor(
      [](const ConsoleScreen& s) {
        return s.Text(kShortName, 3) == "ZAP" && CaretAt(s, Beside(kShortName, 3));
      },
      "ZAP typed into the short name's box");

  // File by a click, Save Changes by a click, Yes by a click.
  window.Click(kFileTitle);
  window.Click(CellOf(window.WaitForText("Save Changes"), "Save Changes", 1));
  window.Click(CellOf(window.WaitForText("About to save changes!"), "Yes", 1));
  window.WaitFor([](const ConsoleScreen& s) { return !s.Contains("About to save"); },
                 "the save box closed");
  window.Keys({"Return"});  // the note that the save made the backup
  window.WaitFor([](const ConsoleScreen& s) { return !s.Contains(kBackupNote); },
                 "the note on the backup closed");

  // Exit by keys.
  window.Keys({"alt+f"});
  window.WaitForText("Return to editor");
  window.Keys({"x"});
  window.WaitForText("Exit Tolvek Editor...");
  window.Keys({"y"});
  EXPECT_EQ(window.WaitForExit(), 0);

  std::string expected = original;
  expected.replace(short_name_at(kShip), 3, "ZAP");
  EXPECT_TRUE(game.Read("FLIGHT.OVL") == expected) << "the file differs from the one expected";
  ASSERT_TRUE(game.Holds("FLIGHT.OVL.orig"));
  EXPECT_TRUE(game.Read("FLIGHT.OVL.orig") == original) << "the backup is not the file as it was";
}

}  // namespace
