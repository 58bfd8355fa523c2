// Undo and redo of the table's changes, the typing in the box in front first, and Ctrl+R for the
// backup's value of a box's field.
#include <string>

#include "runtime/base/values.h"
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

using ship::ShipField;
using ship::SlotField;

constexpr int kListToHull = 5;  // Tabs from the ship list

class UndoTest : public EditorTest {
 protected:
  void Undo() { term.Char('u', rt::kCtrl); }
  void UndoTheDosWay() { term.Key(rt::Key::Backspace, rt::kAlt); }
  void Redo() { term.Char('y', rt::kCtrl); }
  void BackupValue() { term.Char('r', rt::kCtrl); }
  void Tabs(int count) {
    for (int i = 0; i < count; ++i) term.Key(rt::Key::Tab);
  }
  // As a click on the ship in the list.
  void PickShip(int ship) {
    editor.runtime().SetPropertyByName(kShipForm, "lbShips", rt::NumberProperty::SelectedIndex,
                                       ship);
  }
  const ship::ShipTable& Table() const { return editor.data().ship.table; }
  int CurrentShip() const { return editor.data().current_ship; }
  std::string Hull() { return Text(kShipForm, "tbHull"); }
  int Caret(const rt::FormDesign& form, std::string_view box) {
    return editor.runtime().GetPropertyByName(form, box, rt::NumberProperty::SelStart);
  }
};

// Each commit that changed the table is a step: a ship pick, Next and Done on the Weapons form.
// Undo takes them back one by one to the table as loaded, showing the ship each changed, and no
// further; redo puts them back; a change after an undo leaves nothing to redo.
TEST_F(UndoTest, StepsBackThroughTheCommitsToTheTableAsLoadedAndForwardAgain) {
  WriteSample();
  ship::ShipTable loaded;
  ship::ShipTable changed;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            loaded = Table();
            Tabs(kListToHull);
            term.Type("1234");
          },
          [&] { PickShip(1); },  // 1: ship 0's hull
          [&] {
            EXPECT_EQ(Record(0).Hull, 1234);
            term.Char('w', rt::kAlt);
          },
          [&] {
            term.Type("-5");           // into X, its text selected
            term.Char('n', rt::kAlt);  // 2: slot 0 of ship 1
          },
          [&] {
            EXPECT_EQ(Slot(1, 0).XAxis, -5);
            SetText(kWeaponsForm, "tbYAxis", "66");
            term.Char('d', rt::kAlt);  // 3: slot 1
          },
          [&] {
            EXPECT_EQ(Slot(1, 1).YAxis, 66);
            changed = Table();
            PickShip(4);  // no change: no step
          },
          [&] { Undo(); },
          [&] {
            EXPECT_EQ(Slot(1, 1).YAxis, loaded.slots[1][1].YAxis);
            EXPECT_EQ(Slot(1, 0).XAxis, -5);
            EXPECT_EQ(CurrentShip(), 1) << "the ship whose change was undone";
            UndoTheDosWay();
          },
          [&] {
            EXPECT_EQ(Slot(1, 0).XAxis, loaded.slots[1][0].XAxis);
            EXPECT_EQ(Record(0).Hull, 1234);
            Undo();
          },
          [&] {
            EXPECT_TRUE(Table() == loaded);
            EXPECT_EQ(CurrentShip(), 0);
            EXPECT_EQ(Hull(), rt::NumberToText(loaded.records[0].Hull));
            EXPECT_FALSE(editor.HasUnsavedChanges());
            Undo();
          },
          [&] {
            EXPECT_TRUE(Table() == loaded) << "nothing before the table as loaded";
            Redo();
          },
          [&] {
            EXPECT_EQ(Record(0).Hull, 1234);
            EXPECT_EQ(Hull(), rt::NumberToText(1234));
            Redo();
            Redo();
          },
          [&] {
            EXPECT_TRUE(Table() == changed);
            EXPECT_EQ(CurrentShip(), 1);
            Redo();
          },
          [&] {
            EXPECT_TRUE(Table() == changed) << "nothing more to redo";
            Undo();
          },
          [&] {
            EXPECT_EQ(Slot(1, 1).YAxis, loaded.slots[1][1].YAxis);
            SetText(kShipForm, "tbSpeed", "99");
            PickShip(2);  // a new change
          },
          [&] {
            EXPECT_EQ(Record(1).Speed, 99);
            Redo();
          },
          [&] {
            EXPECT_EQ(Slot(1, 1).YAxis, loaded.slots[1][1].YAxis) << "the undone is gone";
            EXPECT_EQ(Record(1).Speed, 99);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// What was typed into the box in front since it got the focus is undone first, and redone; an
// edit left in another box is the last change, undone next.
TEST_F(UndoTest, TypingInTheBoxInFrontIsUndoneFirst) {
  WriteSample();
  std::string hull;
  std::string speed;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            hull = Hull();
            speed = Text(kShipForm, "tbSpeed");
            Tabs(kListToHull);
            term.Type("5555");
          },
          [&] {
            EXPECT_EQ(Hull(), "5555");
            Undo();
          },
          [&] {
            EXPECT_EQ(Hull(), hull);
            EXPECT_EQ(Focused(), "tbHull");
            Redo();
          },
          [&] {
            EXPECT_EQ(Hull(), "5555");
            EXPECT_EQ(Caret(kShipForm, "tbHull"), 4) << "after the text, as typed";
            EXPECT_NE(Record(0).Hull, 5555) << "nothing committed";
            term.Key(rt::Key::Tab);
            term.Type("77");
            term.Key(rt::Key::Tab);
            Undo();  // nothing typed in FShld
          },
          [&] {
            EXPECT_EQ(Hull(), hull);
            EXPECT_EQ(Text(kShipForm, "tbSpeed"), speed);
            EXPECT_TRUE(Table() == editor.data().as_saved);
            Redo();
          },
          [&] {
            EXPECT_EQ(Record(0).Hull, 5555);
            EXPECT_EQ(Record(0).Speed, 77);
            EXPECT_EQ(Hull(), rt::NumberToText(5555));
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// A save ends nothing: the change before it can be undone, which leaves the file to save again.
TEST_F(UndoTest, ASaveDoesNotEndTheHistory) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "4321");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows(kBackupNote));
            term.Key(rt::Key::Enter);
            Undo();
          },
          [&] {
            EXPECT_NE(Record(0).Hull, 4321);
            EXPECT_TRUE(Shows("Modified")) << "the file holds the change undone";
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_EQ(Difference(FileBytes(), original()), "");
            Redo();
          },
          [&] { EXPECT_EQ(Record(0).Hull, 4321); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// F5 taking another program's change is a step too: undone, the table is as before it, and the
// editor's edits committed before it stay.
TEST_F(UndoTest, AReloadIsAStepToUndoAndRedo) {
  WriteSample();
  std::int16_t speed = 0;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            speed = Record(5).Speed;
            std::string theirs = FileBytes();
            theirs.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), 5, ShipField::Speed)),
                           2, LittleEndian(1390));
            folder_.Write("FLIGHT.OVL", theirs);
            SetText(kShipForm, "tbHull", "4321");
            term.Key(rt::Key::F5);
          },
          [&] {
            EXPECT_TRUE(Shows("The editor holds them now")) << "the reload told";
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_EQ(Record(5).Speed, 1390);
            EXPECT_EQ(Record(0).Hull, 4321);
            Undo();
          },
          [&] {
            EXPECT_EQ(Record(5).Speed, speed) << "the reload undone";
            EXPECT_EQ(Record(0).Hull, 4321) << "the edit before it stays";
            Redo();
          },
          [&] {
            EXPECT_EQ(Record(5).Speed, 1390);
            Undo();
            Undo();
          },
          [&] {
            EXPECT_NE(Record(0).Hull, 4321) << "then the edit";
            EXPECT_EQ(Record(5).Speed, speed);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Ctrl+R puts the backup's value of the box's field into the box, as if typed: undone as typing
// is, and stored by the commit.
TEST_F(UndoTest, CtrlRPutsTheBackupsValueIntoTheBox) {
  WriteSample();
  folder_.Write("FLIGHT.OVL.orig", original());
  const ship::ShipTable backup = tools::SampleTable(tools::kDefaultSeed);
  PutValue(0, ShipField::Hull, 32000);
  PutSlotValue(0, 0, SlotField::XAxis, 9);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            Tabs(kListToHull);
            BackupValue();
          },
          [&] {
            const std::string was = rt::NumberToText(backup.records[0].Hull);
            EXPECT_EQ(Hull(), was);
            EXPECT_EQ(Caret(kShipForm, "tbHull"), static_cast<int>(was.size()));
            EXPECT_EQ(Record(0).Hull, 32000) << "not yet committed";
            Undo();
          },
          [&] {
            EXPECT_EQ(Hull(), rt::NumberToText(32000));
            BackupValue();
            term.Char('w', rt::kAlt);
          },
          [&] {
            EXPECT_EQ(Focused(), "tbXAxis");
            BackupValue();
            term.Char('d', rt::kAlt);
          },
          [&] {
            EXPECT_EQ(Slot(0, 0).XAxis, backup.slots[0][0].XAxis);
            PickShip(1);
          },
          [&] {
            EXPECT_EQ(Record(0).Hull, backup.records[0].Hull);
            BackupValue();  // in the list: nothing
          },
          [&] { EXPECT_FALSE(Shows("Backup Value...")); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(UndoTest, CtrlRWithoutABackupSaysWhy) {
  WriteSample();
  std::string hull;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            hull = Hull();
            Tabs(kListToHull);
            BackupValue();
          },
          [&] {
            EXPECT_TRUE(Shows("No backup value to put in: there is no backup FLIGHT.OVL.orig."));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_FALSE(Shows("Backup Value..."));
            EXPECT_EQ(Hull(), hull);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
