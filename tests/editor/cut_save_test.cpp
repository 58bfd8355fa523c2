// A save that was cut before the editor started: rolled back, and said so, before the file is
// read; one whose journal cannot be used is left, and what to do is said.

#include <string>

#include "runtime/base/files.h"
#include "ship/session/save_journal.h"
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

class CutSaveTest : public EditorTest {
 protected:
  // The journal of a save of the sample that was cut after writing some of `before`'s fields.
  std::string JournalOfTheFile(const ship::ShipTable& before) {
    rt::FileTable files;
    files.OpenReadOnly(folder().PathOf("FLIGHT.OVL"), 1);
    return ship::EncodeJournal({ship::Release::V1_0, files.Size(1), files.Identity(1), before});
  }
};

TEST_F(CutSaveTest, AWholeJournalRollsTheFileBackAndIsToldBeforeTheVersionBox) {
  WriteSample();
  const std::string before = original();
  PutValue(3, ship::ShipField::Hull, 4321);  // what the cut save had written
  folder().Write("FLIGHT.OVL.journal", JournalOfTheFile(tools::SampleTable(tools::kDefaultSeed)));
  const std::string path = folder().PathOf("FLIGHT.OVL");
  Script({[&] {
            EXPECT_TRUE(Shows("Interrupted Save..."));
            // The box wraps the long lines of a scratch folder's path.
            EXPECT_TRUE(Shows("was cut before it was"));
            EXPECT_TRUE(Shows("was rolled back from"));
            EXPECT_FALSE(Shows("Found FLIGHT.OVL V1.0..."));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_TRUE(Shows("Found FLIGHT.OVL V1.0..."));
            term.Key(rt::Key::Enter);
          },
          [&] { EXPECT_FALSE(editor.HasUnsavedChanges()) << "the table as rolled back"; }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), before), "");
  EXPECT_FALSE(folder().Holds("FLIGHT.OVL.journal"));
}

TEST_F(CutSaveTest, AJournalNotWholeIsLeftAndASaveIsRefusedWithTheEditsKept) {
  WriteSample();
  folder().Write("FLIGHT.OVL.journal", "cut");
  const std::string path = folder().PathOf("FLIGHT.OVL");
  Script({[&] {
            EXPECT_TRUE(Shows(path + ".journal stands beside"));
            EXPECT_TRUE(Shows("not a whole journal:"));
            EXPECT_TRUE(Shows("it from its backup; then remove"));
            term.Key(rt::Key::Enter);
          },
          [&] { term.Key(rt::Key::Enter); },
          [&] {
            editor.runtime().SetPropertyByName(kShipForm, "tbShortName", rt::TextProperty::Text,
                                               "XYZ");
            term.Char('f', rt::kAlt);
            term.Char('s');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_TRUE(Shows("Save Changes..."));
            EXPECT_TRUE(Shows("not a whole journal:"));
            EXPECT_TRUE(Shows("Your changes are kept: you can save again."));
            term.Key(rt::Key::Enter);
          },
          [&] { EXPECT_TRUE(editor.HasUnsavedChanges()); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "");
  EXPECT_EQ(folder().Read("FLIGHT.OVL.journal"), "cut");
}

}  // namespace
}  // namespace editor::testing
