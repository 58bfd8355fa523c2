// F2's overview of every ship: the table as the editor holds it, marks against the backup, and
// a pick that works as a pick in the ship list.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "editor/design_rows.h"
#include "runtime/screen/monochrome.h"
#include "ship/session/overlay_save.h"
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

using ship::ShipField;
using ship::SlotField;

// Where the overview's cells stand on the 80x25 screen: the box lies in rows 0 to 20, its
// headings on row 1, ship i on row 2 + i and the note on row 19. Without a backup it is 70
// columns wide from column 5; with one, and its weapon slot column, 77 from column 1.
constexpr int kHeadingRow = 1;
constexpr int kFirstShipRow = 2;
constexpr int kNoteRow = kFirstShipRow + fo::kShips;
constexpr int kBottomRow = kNoteRow + 1;
struct Column {
  const char* heading;
  int left;  // without a backup
  int width;
};
constexpr Column kColumns[] = {
    {"#", 7, 2},      {"Ship", 11, 15}, {"Short", 28, 5}, {"Power", 35, 6}, {"Hull", 43, 6},
    {"Speed", 51, 6}, {"FShld", 59, 6}, {"RShld", 67, 6}, {"Slots", 75, 5},
};
// In the order of the columns on the screen.
enum ColumnIndex { kNumber, kShip, kShort, kPower, kHull, kSpeed, kFwd, kRear, kSlots };

class ShipOverviewTest : public EditorTest {
 protected:
  void OpenOverview() { term.Key(rt::Key::F2); }
  // The heading row tells whether the box is open: "Power" stands there only while the overview
  // covers the form.
  bool OverviewShown() const {
    return term.RowText(kHeadingRow).find("Power") != std::string::npos;
  }
  // The wider box with a backup starts at column 3 instead of 7, which moves every column 4 to the
  // left: Hull goes from 41 to 37.
  int Left(ColumnIndex column) const { return kColumns[column].left - (with_backup_ ? 4 : 0); }
  // The first cell of the column, used for its colours; its glyph may be padding.
  const rt::Cell& CellAt(int ship, ColumnIndex column) const {
    return term.At(Left(column), kFirstShipRow + ship);
  }
  // A cell's text with its padding taken off.
  std::string Cell(int ship, ColumnIndex column) const {
    return CellOnRow(kFirstShipRow + ship, column);
  }
  // Reads the column's full width and trims both ends, so the result does not depend on how a
  // value is aligned: "  1234" and "1234  " both give "1234".
  std::string CellOnRow(int row, ColumnIndex column) const {
    std::string text;
    for (int c = Left(column); c < Left(column) + kColumns[column].width; ++c)
      text += static_cast<char>(term.At(c, row).glyph);
    const auto first = text.find_first_not_of(' ');
    // A blank cell has no first character, and substr would throw on npos.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  // The ship's own name serves as the unmarked colour. Comparing within the row keeps this working
  // on the highlighted row, whose colours differ from the others.
  bool Marked(int ship, ColumnIndex column) const {
    return CellAt(ship, column).fg != term.At(Left(kShip), kFirstShipRow + ship).fg;
  }
  std::string Note() const { return term.RowText(kNoteRow); }

  // A backup of the sample as it is, and the sample with these changes as FLIGHT.OVL.
  void WriteBackupThenChange(const std::function<void()>& change) {
    // The backup must be written before change runs, so that the two files differ in just what
    // change does.
    WriteSample();
    folder_.Write("FLIGHT.OVL.orig", original_);
    change();
    with_backup_ = true;
  }

  // Tells Left which layout to expect; it has to be set before any cell is read.
  bool with_backup_ = false;
};

TEST_F(ShipOverviewTest, RowsShowTheTableWithTheCurrentShipAsItsBoxesWouldCommit) {
  WriteSample();
  PutValue(3, ShipField::RearShield, -250);
  PutValue(5, ShipField::Hull, 0);
  PutValue(16, ShipField::Speed, 32767);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "1234");
            term.Key(rt::Key::Tab);  // to the short name, its text selected
            term.Type("ABCD");
            OpenOverview();  // from the box, which leaves F2 to the form
          },
          [&] {
            ASSERT_TRUE(OverviewShown()) << term.RowText(kHeadingRow);
            for (const ColumnIndex column : {kShip, kShort, kPower, kHull, kSpeed, kFwd, kRear})
              EXPECT_EQ(CellOnRow(kHeadingRow, column), kColumns[column].heading);
            EXPECT_EQ(CellOnRow(kHeadingRow, kNumber), "\x1E#") << "sorted by it, rising";
            for (int ship = 0; ship < fo::kShips; ++ship)
              EXPECT_EQ(Cell(ship, kNumber), std::to_string(ship)) << "numbered from 0";
            for (int ship = 1; ship < fo::kShips; ++ship) {
              SCOPED_TRACE("ship " + std::to_string(ship));
              const ship::ShipRecord& record = Record(ship);
              EXPECT_EQ(Cell(ship, kShip), ship::kShipListTexts[ship]);
              EXPECT_EQ(Cell(ship, kShort), rt::ReadFixedText(record.ShortName));
              EXPECT_EQ(Cell(ship, kPower), std::to_string(record.EnginePower));
              EXPECT_EQ(Cell(ship, kHull), std::to_string(record.Hull));
              EXPECT_EQ(Cell(ship, kSpeed), std::to_string(record.Speed));
              EXPECT_EQ(Cell(ship, kFwd), std::to_string(record.FwdShield));
              EXPECT_EQ(Cell(ship, kRear), std::to_string(record.RearShield));
            }
            EXPECT_EQ(Cell(3, kRear), "-250");
            EXPECT_EQ(Cell(5, kHull), "0") << "as stored, the range rule not applied";
            EXPECT_EQ(Cell(16, kSpeed), "32767");
            EXPECT_EQ(Cell(0, kHull), "1234") << "the box as it would commit";
            EXPECT_EQ(Cell(0, kShort), "ABC");
            EXPECT_NE(Record(0).Hull, 1234) << "but nothing committed";
            EXPECT_NE(Note().find("No marks: there is no backup FLIGHT.OVL.orig to compare with."),
                      std::string::npos)
                << Note();
            EXPECT_EQ(term.RowText(kHeadingRow).find("Slots"), std::string::npos)
                << "no slot column without a backup";
            term.Key(rt::Key::Esc);
          },
          [&] {
            EXPECT_FALSE(OverviewShown());
            EXPECT_EQ(Text(kShipForm, "tbHull"), "1234") << "Esc leaves the boxes as they were";
            EXPECT_EQ(Text(kShipForm, "tbShortName"), "ABCD");
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(ShipOverviewTest, ValuesThatDifferFromTheBackupAreMarkedAndCounted) {
  WriteBackupThenChange([&] {
    PutValue(2, ShipField::Hull, 999);
    PutSlotValue(4, 3, SlotField::XAxis, -7);
    PutSlotValue(4, 5, SlotField::ProjCount, 9);
    PutBytes(fo::FieldOffset(Base(), 1, ShipField::LongName), "Renamed");  // no column of its own
    folder_.Write("FLIGHT.OVL", original_);
  });
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbSpeed", "321");
            OpenOverview();
          },
          [&] {
            ASSERT_TRUE(OverviewShown());
            EXPECT_EQ(CellOnRow(kHeadingRow, kSlots), "Slots");
            EXPECT_TRUE(Marked(2, kHull));
            EXPECT_EQ(Cell(4, kSlots), "2");
            EXPECT_TRUE(Marked(4, kSlots));
            EXPECT_TRUE(Marked(0, kSpeed)) << "the box as it would commit";
            for (int ship = 0; ship < fo::kShips; ++ship) {
              for (const ColumnIndex column :
                   {kShip, kShort, kPower, kHull, kSpeed, kFwd, kRear, kSlots}) {
                const bool changed = (ship == 2 && column == kHull) ||
                                     (ship == 4 && column == kSlots) ||
                                     (ship == 0 && column == kSpeed);
                EXPECT_EQ(Marked(ship, column), changed)
                    << "ship " << ship << ", column " << column;
              }
              if (ship != 4) {
                EXPECT_EQ(Cell(ship, kSlots), "0");
              }
            }
            // The line under the table tells what differs in the ship highlighted, when
            // anything does; else it counts every field that differs.
            EXPECT_NE(Note().find("Speed 321 (was " + std::to_string(Record(0).Speed) + ")"),
                      std::string::npos)
                << Note();
            term.Char('z');  // ZOR Fighter, as the backup has it
          },
          [&] {
            EXPECT_NE(Note().find("Marked values differ from FLIGHT.OVL.orig: 5 fields in all."),
                      std::string::npos)
                << Note();
            const rt::Cell& mark = term.At(Left(kNumber), kNoteRow);
            EXPECT_EQ(mark.fg, CellAt(2, kHull).fg) << "the note's word looks like a mark";
            // Without colours a mark is still told apart, off and on the highlight.
            EXPECT_NE(rt::MonochromeOf(CellAt(2, kHull)), rt::MonochromeOf(CellAt(2, kPower)));
            EXPECT_NE(rt::MonochromeOf(CellAt(0, kSpeed)), rt::MonochromeOf(CellAt(0, kPower)));
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// A backup counts only if it matches the game file everywhere outside the ship table. Otherwise
// the note says why there are no marks, while a full match is reported as 0 fields.
TEST_F(ShipOverviewTest, OnlyABackupOfThisFileMarks) {
  struct Case {
    const char* what;
    // Builds the backup from the game file, so each case states only how the two differ.
    std::function<std::string(const std::string&)> backup_of;  // from the game file's bytes
    const char* note;
  };
  const Case cases[] = {
      {"another release's file",
       [](const std::string&) { return tools::SampleOverlay(ship::Release::V1_1, 7); },
       "No marks: FLIGHT.OVL.orig is not a backup of this file."},
      {"a byte outside the table changed",
       [](std::string bytes) {
         // Flipping the lowest bit changes the byte whatever its value was.
         bytes[100] = static_cast<char>(bytes[100] ^ 1);
         return bytes;
       },
       "No marks: FLIGHT.OVL.orig is not a backup of this file."},
      {"the same file", [](const std::string& bytes) { return bytes; },
       "Marked values differ from FLIGHT.OVL.orig: 0 fields in all."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder and editor for each case, so no backup or loaded state carries over from the
    // one before.
    tests::ScratchFolder folder;
    const std::string game = tools::SampleOverlay(ship::Release::V1_0, tools::kDefaultSeed);
    folder.Write("FLIGHT.OVL", game);
    folder.Write("FLIGHT.OVL.orig", c.backup_of(game));
    EditorOnMemory run(folder.PathOf("FLIGHT.OVL"));
    run.terminal.AtIdle([&] { run.terminal.Key(rt::Key::Enter); });
    run.terminal.AtIdle([&] { run.terminal.Key(rt::Key::F2); });
    run.terminal.AtIdle([&] { EXPECT_TRUE(run.Shows(c.note)) << run.terminal.RowText(kNoteRow); });
    EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
  }
}

// Enter, or a double click, picks the highlighted ship as the list does: the ship left is
// committed, the Ship form's boxes and the Weapons form's alike.
TEST_F(ShipOverviewTest, APickCommitsTheShipLeftAndShowsTheShipPicked) {
  WriteSample();
  // Enter closes the version box, then Alt+W brings up the Weapons form.
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char('w', rt::kAlt); },
          [&] {
            SetText(kWeaponsForm, "tbZAxis", "55");
            // Back to the Ship form with the Z axis still uncommitted, so the pick has edits on
            // both forms to commit.
            term.Key(rt::Key::F6);
          },
          [&] {
            SetText(kShipForm, "tbHull", "4321");
            OpenOverview();
            // Moves the highlight from ship 0 to the next name starting with Z, ship 3; only the
            // Enter after it picks.
            term.Char('z');  // ZOR Fighter
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_FALSE(OverviewShown());
            EXPECT_EQ(editor.data().current_ship, 3);
            // Edits made before the pick must land in ship 0, the one left, not in ship 3.
            EXPECT_EQ(Record(0).Hull, 4321);
            EXPECT_EQ(Slot(0, 0).ZAxis, 55);
            EXPECT_EQ(Text(kShipForm, "tbLongName"), rt::ReadFixedText(Record(3).LongName));
            EXPECT_EQ(Text(kWeaponsForm, "tbZAxis"), rt::NumberToText(Slot(3, 0).ZAxis));
            // The pick was made in the overview, so the form's own list has to be moved to the
            // same ship.
            EXPECT_EQ(editor.runtime().GetPropertyByName(kShipForm, "lbShips",
                                                         rt::NumberProperty::SelectedIndex),
                      3);
            // An edit on ship 3, to show that a pick by double click commits the ship left just as
            // Enter does.
            SetText(kShipForm, "tbSpeed", "77");
            OpenOverview();
          },
          [&] {
            EXPECT_NE(CellAt(3, kShip).bg, kWhite) << "the current ship highlighted";
            // Two columns into the name of ship 9, on row 2 + 9 = 11.
            term.DoubleClick(Left(kShip) + 2, kFirstShipRow + 9);  // Tug
          },
          [&] {
            EXPECT_EQ(editor.data().current_ship, 9);
            EXPECT_EQ(Record(3).Speed, 77);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The hint line offers it on the Ship form, and a click on the hint opens it; the whole box,
// frame and note included, fits the smallest terminal the editor runs in, with a backup too.
TEST_F(ShipOverviewTest, OpensFromItsHintAndFitsTheSmallestTerminal) {
  // Nothing is changed: the backup is there only to bring up the wider layout with the slot
  // column.
  WriteBackupThenChange([] {});
  // Resized before Run, so the editor also has to start on the smallest terminal.
  term.Resize(NeededScreenSize().columns, NeededScreenSize().rows);
  ASSERT_EQ(NeededScreenSize().rows, 21);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] { term.Resize(rt::kScreenColumns, rt::kScreenRows); },
          [&] {
            const std::string hints = term.RowText(rt::kScreenRows - 1);
            const auto at = hints.find("F2 Ships");
            ASSERT_NE(at, std::string::npos) << hints;
            // One past the start of the text, on the 2 of "F2".
            term.Click(static_cast<int>(at) + 1, rt::kScreenRows - 1);
          },
          [&] {
            EXPECT_TRUE(OverviewShown());
            term.Key(rt::Key::Esc);
            // Shrinks the terminal before the overview opens, so the box is drawn with only 21
            // rows to hold it.
            term.Resize(NeededScreenSize().columns, NeededScreenSize().rows);
            OpenOverview();
          },
          [&] {
            EXPECT_EQ(term.screen().rows(), 21);
            EXPECT_NE(term.RowText(0).find("Ships"), std::string::npos) << "the title bar";
            // The last ship, on row 18; together with the title, the note and the corners it shows
            // that no part of the box is cut off.
            EXPECT_EQ(Cell(fo::kShips - 1, kShip), "Advanced ZOR");
            EXPECT_NE(Note().find("Marked values differ"), std::string::npos);
            const std::string bottom = term.RowText(kBottomRow);
            EXPECT_NE(bottom.find("└"), std::string::npos);
            EXPECT_NE(bottom.find("┘"), std::string::npos);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The sort, at the smallest terminal: by every column, rising and falling, by a click on its
// heading (again: the other way) and by F3 (Shift+F3: the other way). Whichever way, a column's
// values run in order, ties in the order of the ships' numbers, and Enter picks the ship
// highlighted, wherever it stands.
TEST_F(ShipOverviewTest, SortsByEveryColumnBothWaysByClickAndByF3) {
  WriteBackupThenChange([&] {
    PutSlotValue(4, 3, SlotField::XAxis, -7);
    PutSlotValue(4, 5, SlotField::ProjCount, 9);
    PutSlotValue(9, 7, SlotField::ZAxis, 3);
    PutValue(6, ShipField::Hull, -5);
  });
  term.Resize(NeededScreenSize().columns, NeededScreenSize().rows);
  const auto in_order = [&](ColumnIndex column, bool falling) {
    std::vector<int> seen;
    for (int row = 0; row < fo::kShips; ++row) {
      const int ship = std::stoi(Cell(row, kNumber));
      seen.push_back(ship);
      if (row == 0) continue;
      const int above = seen[seen.size() - 2];
      const std::string a = Cell(row - 1, column);
      const std::string b = Cell(row, column);
      const bool number = column != kShip && column != kShort;
      std::string x = a;
      std::string y = b;
      for (std::string* text : {&x, &y})
        for (char& c : *text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const int order =
          number ? (std::stoi(a) < std::stoi(b) ? -1 : std::stoi(a) > std::stoi(b)) : x.compare(y);
      EXPECT_TRUE(falling ? order >= 0 : order <= 0)
          << "rows " << row - 1 << " and " << row << ": " << a << ", " << b;
      if (order == 0) {
        EXPECT_LT(above, ship) << "ties in the order of the ships";
      }
    }
    std::sort(seen.begin(), seen.end());
    for (int ship = 0; ship < fo::kShips; ++ship) EXPECT_EQ(seen[ship], ship) << "every ship";
  };
  std::vector<std::function<void()>> steps = {[&] { term.Key(rt::Key::Enter); },
                                              [&] { OpenOverview(); }};
  for (const ColumnIndex column :
       {kNumber, kShip, kShort, kPower, kHull, kSpeed, kFwd, kRear, kSlots}) {
    for (const bool falling : {false, true}) {
      steps.push_back([&, column, falling] {
        term.Click(Left(column == kSlots ? kNumber : ColumnIndex(column + 1)), kHeadingRow);
        term.Click(Left(column) + kColumns[column].width - 1, kHeadingRow);
        if (falling) term.Click(Left(column), kHeadingRow);
      });
      steps.push_back([&, column, falling] {
        SCOPED_TRACE(std::string("by a click on ") + kColumns[column].heading +
                     (falling ? ", falling" : ", rising"));
        in_order(column, falling);
        // F3 from the column before comes to this one, rising; Shift+F3 turns it.
        term.Click(Left(column == kNumber ? kSlots : ColumnIndex(column - 1)), kHeadingRow);
        term.Key(rt::Key::F3);
        if (falling) term.Key(rt::Key::F3, rt::kShift);
      });
      steps.push_back([&, column, falling] {
        SCOPED_TRACE(std::string("by F3 to ") + kColumns[column].heading +
                     (falling ? ", falling" : ", rising"));
        in_order(column, falling);
      });
    }
  }
  int top = -1;
  steps.push_back([&] {
    EXPECT_EQ(term.screen().rows(), 21);
    term.Key(rt::Key::Home);
    top = std::stoi(Cell(0, kNumber));
    term.Key(rt::Key::Enter);
  });
  steps.push_back([&] {
    EXPECT_FALSE(OverviewShown());
    EXPECT_EQ(editor.data().current_ship, top) << "the ship on the top row, sorted";
  });
  for (const auto& step : steps) term.AtIdle(step);
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The line under the table names what differs in the ship highlighted, the backup's value
// beside each, as many whole as fit, and says how many more there are.
TEST_F(ShipOverviewTest, TheNoteNamesEachDifferenceOfTheShipHighlighted) {
  constexpr int kTextWidth = 73;  // the box's, with a backup
  WriteBackupThenChange([&] {
    PutValue(2, ShipField::Hull, 32000);
    PutValue(2, ShipField::Speed, -1);
    PutBytes(fo::FieldOffset(Base(), 2, ShipField::ShortName), "ZZ ");
    for (const int slot : {0, 3, 5, 6, 7}) PutSlotValue(2, slot, SlotField::ProjCount, -3);
    PutSlotValue(4, 3, SlotField::XAxis, -20);
    PutSlotValue(4, 3, SlotField::YAxis, 0);
    PutSlotValue(4, 3, SlotField::ZAxis, 50);
    PutSlotValue(4, 3, SlotField::ProjCount, 99);
    folder_.Write("FLIGHT.OVL", original_);
  });
  const ship::ShipTable backup = tools::SampleTable(tools::kDefaultSeed);
  const auto slot_text = [](const ship::WeaponSlot& slot) {
    return std::to_string(slot.XAxis) + " " + std::to_string(slot.YAxis) + " " +
           std::to_string(slot.ZAxis) + " " + std::to_string(slot.ProjCount);
  };
  const auto slot_item = [&](int ship, int slot) {
    return "Slot " + std::to_string(slot) + ": " + slot_text(Slot(ship, slot)) + " (was " +
           slot_text(backup.slots[ship][slot]) + ")";
  };
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            OpenOverview();
            term.Key(rt::Key::Down);
            term.Key(rt::Key::Down);
          },
          [&] {
            const ship::ShipRecord& then = backup.records[2];
            std::string short_name = rt::ReadFixedText(then.ShortName);
            short_name.erase(short_name.find_last_not_of(' ') + 1);
            const std::vector<std::string> items = {
                "ShortName \"ZZ\" (was \"" + short_name + "\")",
                "Hull 32000 (was " + std::to_string(then.Hull) + ")",
                "Speed -1 (was " + std::to_string(then.Speed) + ")",
                slot_item(2, 0),
                slot_item(2, 3),
                slot_item(2, 5),
                slot_item(2, 6),
                slot_item(2, 7),
            };
            // The first items, as many as fit, then how many are left out.
            const auto line = [&](std::size_t shown) {
              std::string text;
              for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + items[i];
              return text + ", and " + std::to_string(items.size() - shown) + " more";
            };
            std::size_t shown = 1;
            while (line(shown + 1).size() <= kTextWidth) ++shown;
            ASSERT_LT(shown, items.size()) << "the fixture has more than fit";
            EXPECT_NE(Note().find("│ " + line(shown) + " "), std::string::npos) << Note() << "\n"
                                                                                << line(shown);
            term.Key(rt::Key::Down);
            term.Key(rt::Key::Down);
          },
          [&] {
            EXPECT_NE(
                Note().find("│ Slot 3: -20 0 50 99 (was " + slot_text(backup.slots[4][3]) + ") "),
                std::string::npos)
                << Note();
            term.Key(rt::Key::Down);
          },
          [&] {
            EXPECT_NE(Note().find("Marked values differ from FLIGHT.OVL.orig: 12 fields in all."),
                      std::string::npos)
                << Note();
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// What the overview counts against the backup: an edit still in a weapon box, not yet
// committed, and a difference in the last slot alone.
TEST_F(ShipOverviewTest, CountsAWeaponBoxEditAndTheLastSlot) {
  WriteBackupThenChange([&] { PutSlotValue(9, 7, SlotField::ZAxis, 3); });
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char('w', rt::kAlt); },
          [&] {
            SetText(kWeaponsForm, "tbYAxis", "4444");
            term.Key(rt::Key::F6);
          },
          [&] { OpenOverview(); },
          [&] {
            ASSERT_TRUE(OverviewShown());
            EXPECT_EQ(Cell(0, kSlots), "1") << "the box as it would commit";
            EXPECT_TRUE(Marked(0, kSlots));
            EXPECT_NE(Note().find("Slot 0: "), std::string::npos) << Note();
            EXPECT_EQ(Cell(9, kSlots), "1") << "slot 7 of the Tug";
            EXPECT_TRUE(Marked(9, kSlots));
            term.Key(rt::Key::Down);
          },
          [&] { EXPECT_NE(Note().find("2 fields in all."), std::string::npos) << Note(); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
