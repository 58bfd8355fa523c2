// Another program changes FLIGHT.OVL while the editor has it open: a save merges its changes
// with the editor's field by field, F5 takes them without writing, and the hint line tells that
// the file changed.
#include <cstdint>
#include <string>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

using ship::ShipField;

// Tests add a ship's number to this row to click it in the list, so row + 3 is ship 3. That holds
// while the list stands scrolled to its top.
const rt::CellPosition kListItem0 = tests::TextCell(kShipForm, "lbShips");

class FileMergeTest : public EditorTest {
 protected:
  void SetUp() override {
    WriteSample();
    // With no time between looks at the disk, the step after a write can already expect the hint
    // line to tell of it.
    editor.data().disk_look_interval = std::chrono::milliseconds(0);
  }
  // The file's bytes with a field of a ship set, as another program would write it.
  std::string With(const std::string& bytes, int ship, ShipField field, std::string_view value) {
    // As many bytes are replaced as the value has, so the file keeps its length and the later
    // offsets stay right. "AAA" sets three bytes of the name field and leaves the rest of that
    // field as it was.
    std::string changed = bytes;
    changed.replace(static_cast<std::size_t>(fo::FieldOffset(Base(), ship, field)), value.size(),
                    value);
    return changed;
  }
  std::string WithValue(const std::string& bytes, int ship, ShipField field, std::int16_t value) {
    // The low byte goes first, the order in which FileValue reads it: 1390 is 0x056E and is
    // written as 6E 05.
    return With(bytes, ship, field, LittleEndian(value));
  }
  std::int16_t FileValue(int ship, ShipField field) const {
    const std::string bytes =
        FileBytes().substr(static_cast<std::size_t>(fo::FieldOffset(Base(), ship, field)), 2);
    // The casts to an unsigned byte matter where char is signed: 150 is stored as 96 00, and
    // without them the 96 would widen to a negative number and set the high byte's bits as well.
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                     static_cast<std::uint8_t>(bytes[1]) << 8);
  }
  std::string FileText(int ship, ShipField field, std::size_t width) const {
    // Just the asked width is read, so a test compares the bytes it wrote and not what follows
    // them in the field.
    return FileBytes().substr(static_cast<std::size_t>(fo::FieldOffset(Base(), ship, field)),
                              width);
  }
  // The notes on the file's state are looked for from position 50 of the bottom row on, to the
  // right of the key hints.
  std::string StatusEnd() const { return term.RowText(rt::kScreenRows - 1).substr(50); }
  bool StatusSaysNothing() const {
    return StatusEnd().find("Modified") == std::string::npos &&
           StatusEnd().find("Changed on disk") == std::string::npos;
  }
  // Picks ship 3 and types its rear shield.
  void PickShip3AndType(std::string_view rear_shield) {
    // Three separate idle steps, so that the editor has handled each input before the next comes:
    // Enter closes the version box, the click selects ship 3, and then its box can be filled. They
    // are queued ahead of the test's own script.
    term.AtIdle([&] { term.Key(rt::Key::Enter); });
    term.AtIdle([&] { term.Click(kListItem0.column, kListItem0.row + 3); });
    // The view is captured by value because the step runs in Run, after this method has returned
    // and its parameter is gone. The characters themselves must still exist then, as those of a
    // literal do.
    term.AtIdle([&, rear_shield] { SetText(kShipForm, "tbRearShield", rear_shield); });
  }
  // Save Changes; the next step answers "About to save changes!".
  void Save() { Menu('f', 's'); }
};

// The other program changed other fields: the box says which, Yes writes both, No nothing.
TEST_F(FileMergeTest, ASaveKeepsTheOtherProgramsChangesToOtherFields) {
  // Declared outside the script, since one step writes these bytes and a later one compares the
  // file with them.
  std::string theirs;
  PickShip3AndType("150");
  Script({[&] {
            // Ships 0 and 5 are changed while the user's edit is in ship 3, so no field is changed
            // on both sides and no choice between two values is asked.
            theirs = WithValue(With(original(), 0, ShipField::ShortName, "AAA"), 5,
                               ShipField::Speed, 1390);
            folder().Write("FLIGHT.OVL", theirs);
            Save();
          },
          [&] { term.Char('y'); },
          [&] {
            // This is a second box: the y before it answered the plain question of Save Changes,
            // and the merge is asked about before a byte is written.
            EXPECT_TRUE(Shows("FLIGHT.OVL was changed by another program"));
            EXPECT_TRUE(Shows("since it was loaded or saved: 2 fields"));
            EXPECT_TRUE(Shows("ship 0 (Tolvek) ShortName: KES -> AAA"));
            EXPECT_TRUE(Shows("ship 5 (ZOR Bomber) Speed: " + std::to_string(Record(5).Speed) +
                              " -> 1390"));
            EXPECT_TRUE(Shows("Saving keeps them and writes your changes. Save?"));
            term.Key(rt::Key::Enter);  // No, the default
          },
          [&] {
            // The whole file is compared, since a No must leave the other program's bytes exactly
            // as they are. A comparison inside EXPECT_TRUE keeps both files out of the failure
            // message.
            EXPECT_TRUE(FileBytes() == theirs) << "No wrote";
            EXPECT_EQ(Text(kShipForm, "tbRearShield"), "150");
            EXPECT_EQ(StatusEnd().find("Modified  Changed on disk") != std::string::npos, true)
                << StatusEnd();
            // The refused save merged nothing, so this one meets the same two changes again and
            // needs two answers, one for each box.
            Save();
          },
          [&] { term.Char('y'); }, [&] { term.Char('y'); },
          [&] {
            EXPECT_EQ(FileText(0, ShipField::ShortName, 3), "AAA");
            EXPECT_EQ(FileValue(5, ShipField::Speed), 1390);
            EXPECT_EQ(FileValue(3, ShipField::RearShield), 150);
            EXPECT_EQ(rt::ReadFixedText(Record(0).ShortName), "AAA")
                << "the editor holds the merge";
            EXPECT_TRUE(StatusSaysNothing()) << StatusEnd();
            // The save answered No wrote nothing and made no backup, so the note comes with this
            // save.
            EXPECT_TRUE(Shows(kBackupNote)) << "the first save that wrote";
            term.Key(rt::Key::Enter);
            // Selecting ship 0 fills its boxes from the table, which shows that the merged name
            // reached the form too.
            term.Click(kListItem0.column, kListItem0.row);
          },
          [&] { EXPECT_EQ(Text(kShipForm, "tbShortName"), "AAA"); }});
  // No step ends the program, so Run returns when the script has no more input. Tests that call
  // EndProgram expect 0 instead.
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Both changed ship 3's rear shield: the box lists it, and each of its answers.
TEST_F(FileMergeTest, AFieldBothChangedIsAskedAndEachAnswerDoesWhatItSays) {
  // The answer is a function of the terminal because each case runs an editor and a terminal of
  // its own.
  struct Case {
    const char* answer;
    std::function<void(rt::MemoryTerminal&)> press;
    // True for No as well: that save goes through with the file's value in the disputed field.
    // Where it is false, rear_shield is not read and the whole file is compared instead.
    bool written;
    std::int16_t rear_shield;  // in the file and in the box afterwards
  };
  const Case cases[] = {
      {"Yes: yours", [](rt::MemoryTerminal& t) { t.Char('y'); }, true, 150},
      {"No: theirs", [](rt::MemoryTerminal& t) { t.Char('n'); }, true, 999},
      {"Esc: nothing", [](rt::MemoryTerminal& t) { t.Key(rt::Key::Esc); }, false, 999},
      {"Enter: Cancel, the default", [](rt::MemoryTerminal& t) { t.Key(rt::Key::Enter); }, false,
       999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Each case starts from a fresh sample, as the case before may have saved into the file.
    WriteSample();
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    rt::MemoryTerminal& t = run.terminal;
    std::string theirs;
    t.AtIdle([&] { t.Key(rt::Key::Enter); });
    t.AtIdle([&] { t.Click(kListItem0.column, kListItem0.row + 3); });
    t.AtIdle([&] {
      run.Type("tbRearShield", "150");
      // One field is disputed, 999 against 150, and one is changed by the other program alone, so
      // the box has to tell the two kinds apart.
      theirs = WithValue(WithValue(original(), 3, ShipField::RearShield, 999), 5, ShipField::Speed,
                         1390);
      folder().Write("FLIGHT.OVL", theirs);
      run.SaveChanges();
    });
    t.AtIdle([&] { t.Char('y'); });
    t.AtIdle([&] {
      EXPECT_TRUE(run.Shows("since it was loaded or saved, and 1 field changed there and here:"));
      EXPECT_TRUE(run.Shows("ship 3 (ZOR Fighter) RearShield: on disk 999, yours 150"));
      EXPECT_TRUE(run.Shows("Yes saves yours in these, No the file's;"));
      EXPECT_TRUE(run.Shows("Cancel saves nothing."));
      c.press(t);
    });
    t.AtIdle([&] {
      EXPECT_FALSE(run.Shows("changed there and here"));
      if (c.written) {
        EXPECT_EQ(FileValue(3, ShipField::RearShield), c.rear_shield);
        EXPECT_EQ(FileValue(5, ShipField::Speed), 1390) << "their other change kept";
        // A number shown from the table has a leading space in the place of a sign, hence " 999",
        // while the user's own text stays as typed, hence "150".
        EXPECT_EQ(run.editor.runtime().GetPropertyByName(kShipForm, "tbRearShield",
                                                         rt::TextProperty::Text),
                  c.rear_shield == 150 ? "150" : " 999");
        EXPECT_FALSE(run.editor.HasUnsavedChanges());
      } else {
        EXPECT_TRUE(FileBytes() == theirs);
        EXPECT_TRUE(run.editor.HasUnsavedChanges());
      }
      run.editor.runtime().EndProgram();
    });
    // The queued steps hold references to the locals of this loop, and they run in here, while
    // those locals still exist.
    EXPECT_EQ(run.editor.Run(), 0);
  }
}

// The file changes once more while the question stands: the merge is made again, and asked.
TEST_F(FileMergeTest, AChangeWhileTheQuestionStandsIsMergedToo) {
  PickShip3AndType("150");
  Script({[&] {
            // The first change comes before the save; the second comes while the merge box is
            // open.
            folder().Write("FLIGHT.OVL", WithValue(original(), 5, ShipField::Speed, 1390));
            Save();
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("1 field"));
            // The second write keeps the 1390, so measured against the file as loaded two fields
            // now differ, and the new box must count both.
            folder().Write("FLIGHT.OVL", WithValue(WithValue(original(), 5, ShipField::Speed, 1390),
                                                   6, ShipField::Hull, 4444));
            // This Yes was given for a file that has changed since the box opened, so it must lead
            // to a new question and not to a write.
            term.Char('y');
          },
          [&] {
            EXPECT_TRUE(Shows("since it was loaded or saved: 2 fields")) << "asked anew";
            EXPECT_TRUE(Shows("ship 6 (Gunboat) Hull:"));
            term.Char('y');
          },
          [&] {
            EXPECT_EQ(FileValue(5, ShipField::Speed), 1390);
            EXPECT_EQ(FileValue(6, ShipField::Hull), 4444);
            EXPECT_EQ(FileValue(3, ShipField::RearShield), 150);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Two editors on one file, each editing its own field, both saving, in either order: the file
// holds both edits, and the editor that saves second shows the other's after its save, or after
// its F5 before it. The editor that saves first runs whole while the other waits, its own edit
// typed and not yet saved.
TEST_F(FileMergeTest, TwoEditorsSavingInEitherOrderKeepBothEdits) {
  struct Edit {
    std::string_view box;
    std::string_view typed;
    std::string_view shown;  // in the box of the other editor, which shows it from the table
  };
  // The name reads alike typed or shown from the table; the hull gets the leading space of a
  // number when the other editor shows it.
  const Edit kShortName{"tbShortName", "AAA", "AAA"};
  const Edit kHull{"tbHull", "4321", " 4321"};
  // Two orders and two ways to take in the other's change make four runs, each on a fresh sample.
  for (const bool short_name_first : {true, false}) {
    for (const bool reload_first : {false, true}) {
      SCOPED_TRACE(std::string(short_name_first ? "the short name" : "the hull") +
                   " saved first; " + (reload_first ? "F5, then the save" : "the save merges"));
      WriteSample();
      const Edit& early_edit = short_name_first ? kShortName : kHull;
      const Edit& late_edit = short_name_first ? kHull : kShortName;
      EditorOnMemory early(folder().PathOf("FLIGHT.OVL"));
      EditorOnMemory late(folder().PathOf("FLIGHT.OVL"));
      const auto box_text = [](EditorOnMemory& run, std::string_view box) {
        return run.editor.runtime().GetPropertyByName(kShipForm, box, rt::TextProperty::Text);
      };
      // These steps are just queued here. They run when the late editor's step calls
      // early.editor.Run().
      early.terminal.AtIdle([&] { early.terminal.Key(rt::Key::Enter); });
      early.terminal.AtIdle([&] {
        early.Type(early_edit.box, early_edit.typed);
        early.SaveChanges();
      });
      early.terminal.AtIdle([&] { early.terminal.Char('y'); });
      early.terminal.AtIdle([&] {
        // The late editor has not written yet, so the early one finds the file as it loaded it and
        // asks nothing about a merge.
        EXPECT_FALSE(early.Shows("changed by another program"));
        early.editor.runtime().EndProgram();
      });

      rt::MemoryTerminal& t = late.terminal;
      t.AtIdle([&] { t.Key(rt::Key::Enter); });
      t.AtIdle([&] {
        late.Type(late_edit.box, late_edit.typed);
        // A whole run nested in a step of the other editor: by now that one has loaded the file
        // and holds a typed edit, so this save changes the file under it.
        EXPECT_EQ(early.editor.Run(), 0);
        if (reload_first) {
          t.Key(rt::Key::F5);
        } else {
          late.SaveChanges();
        }
      });
      if (reload_first) {
        t.AtIdle([&] {
          EXPECT_TRUE(late.Shows("since it was loaded or saved: 1 field"));
          t.Key(rt::Key::Enter);
        });
        t.AtIdle([&] {
          EXPECT_EQ(box_text(late, early_edit.box), early_edit.shown);
          EXPECT_EQ(box_text(late, late_edit.box), late_edit.typed) << "the edit stays";
          late.SaveChanges();
        });
        // One answer is enough here: F5 has already taken in the other change, so the save finds
        // nothing to merge. The branch below needs a second y for the merge box.
        t.AtIdle([&] { t.Char('y'); });
      } else {
        t.AtIdle([&] { t.Char('y'); });
        t.AtIdle([&] {
          EXPECT_TRUE(late.Shows("since it was loaded or saved: 1 field"));
          t.Char('y');
        });
      }
      t.AtIdle([&] {
        EXPECT_FALSE(late.Shows("Save Changes...")) << "saved";
        EXPECT_EQ(box_text(late, early_edit.box), early_edit.shown);
        EXPECT_EQ(box_text(late, late_edit.box), late_edit.typed) << "a commit keeps what it can";
        EXPECT_FALSE(late.editor.HasUnsavedChanges());
        late.editor.runtime().EndProgram();
      });
      EXPECT_EQ(late.editor.Run(), 0);
      // The file must end the same in all four runs, whichever editor wrote last.
      EXPECT_EQ(FileText(0, ShipField::ShortName, 3), "AAA");
      EXPECT_EQ(FileValue(0, ShipField::Hull), 4321);
    }
  }
}

// A save of the editor, then the backup copied back: F5 shows the file as restored, and keeps
// an edit not saved of another field. "Changed on disk" stands from the copy to F5.
TEST_F(FileMergeTest, ReloadAfterTheBackupIsCopiedBackShowsTheRestoredTable) {
  std::int16_t hull_before = 0;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            // Taken before the edit, as the value that the restored backup must bring back.
            hull_before = Record(0).Hull;
            SetText(kShipForm, "tbHull", "4321");
            Save();
          },
          [&] { term.Char('y'); },
          [&] {
            // A failed ASSERT leaves just this step, since it returns from the lambda; the steps
            // after it still run.
            ASSERT_EQ(FileValue(0, ShipField::Hull), 4321);
            // The editor's own write must not count as a change by another program.
            EXPECT_EQ(StatusEnd().find("Changed on disk"), std::string::npos);
            term.Key(rt::Key::Enter);  // the note on the backup
            // Typed after the save, so it is the one edit not yet saved when the backup comes
            // back. It is in another field than the restored one and must survive F5.
            SetText(kShipForm, "tbSpeed", "77");
            folder().Write("FLIGHT.OVL", folder().Read("FLIGHT.OVL.orig"));
            // Moving the focus gives the editor an event to handle before the next step reads the
            // hint line.
            term.Key(rt::Key::Tab);
          },
          [&] {
            EXPECT_NE(StatusEnd().find("Modified  Changed on disk"), std::string::npos)
                << StatusEnd();
            term.Key(rt::Key::F5);
          },
          [&] {
            EXPECT_TRUE(Shows("ship 0 (Tolvek) Hull: 4321 -> " + std::to_string(hull_before)));
            EXPECT_TRUE(Shows("The editor holds them now; your edits not saved stay."));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), rt::NumberToText(hull_before));
            EXPECT_EQ(Text(kShipForm, "tbSpeed"), "77");
            EXPECT_EQ(StatusEnd().find("Changed on disk"), std::string::npos) << StatusEnd();
            EXPECT_NE(StatusEnd().find("Modified"), std::string::npos);
            EXPECT_TRUE(FileBytes() == folder().Read("FLIGHT.OVL.orig")) << "F5 writes nothing";
            // The first F5 took the restored file as the new state to compare with, so a second
            // one finds no difference.
            term.Key(rt::Key::F5);
          },
          [&] {
            EXPECT_TRUE(Shows("since it was loaded or saved."));
            EXPECT_TRUE(Shows("FLIGHT.OVL has not changed"));
            term.Key(rt::Key::Enter);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// F5 where both changed a field: Yes keeps yours, No takes the file's, Cancel takes nothing.
TEST_F(FileMergeTest, ReloadAsksAboutAFieldBothChanged) {
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "4321");
            // The same field the user has just typed over, so neither value can be taken without
            // asking.
            folder().Write("FLIGHT.OVL", WithValue(original(), 0, ShipField::Hull, 999));
            term.Key(rt::Key::F5);
          },
          [&] {
            EXPECT_TRUE(Shows("ship 0 (Tolvek) Hull: on disk 999, yours 4321"));
            EXPECT_TRUE(Shows("Yes keeps yours in these, No takes the file's;"));
            term.Key(rt::Key::Esc);
          },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), "4321");
            EXPECT_NE(StatusEnd().find("Changed on disk"), std::string::npos);
            // Cancel left the difference standing, so F5 puts the same question again.
            term.Key(rt::Key::F5);
          },
          [&] { term.Char('n'); },
          [&] {
            EXPECT_EQ(Text(kShipForm, "tbHull"), " 999");
            // Taking the file's value drops the only edit, so the table and the file agree again
            // without a write.
            EXPECT_TRUE(StatusSaysNothing()) << StatusEnd();
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// On a terminal wide enough, the hint line offers F5 after F2; a click on it reloads.
TEST_F(FileMergeTest, TheHintLineOffersReload) {
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            folder().Write("FLIGHT.OVL", WithValue(original(), 0, ShipField::Hull, 999));
            term.Key(rt::Key::Tab);
          },
          [&] {
            const std::string line = term.RowText(rt::kScreenRows - 1);
            const std::size_t at = line.find("Alt+W Weapons  F5 Reload");
            // An ASSERT, because the click below is computed from this position and would land
            // nowhere useful if the text were not found.
            ASSERT_NE(at, std::string::npos) << line;
            EXPECT_NE(line.find("Changed on disk"), std::string::npos) << line;
            // "Alt+W Weapons", two spaces and "F5 " take 18 characters, so at + 18 is the R of
            // Reload.
            term.Click(static_cast<int>(at + 18), rt::kScreenRows - 1);
          },
          [&] {
            EXPECT_TRUE(
                Shows("ship 0 (Tolvek) Hull: " + std::to_string(Record(0).Hull) + " -> 999"));
            term.Key(rt::Key::Enter);
          },
          [&] { EXPECT_EQ(Text(kShipForm, "tbHull"), " 999"); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
