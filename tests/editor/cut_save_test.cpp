// A save that was cut before the editor started: rolled back, and said so, before the file is
// read; one whose journal cannot be used is left, and what to do is said.

#include <unistd.h>

#include <string>

#include "runtime/base/files.h"
#include "ship/session/save_journal.h"
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

class CutSaveTest : public EditorTest {
 protected:
  // The journal of a save of the sample that was cut after writing some of `after`'s fields.
  std::string JournalOfTheFile(const ship::ShipTable& before, const ship::ShipTable& after) {
    rt::FileTable files;
    files.OpenReadOnly(folder().PathOf("FLIGHT.OVL"), 1);
    return ship::EncodeJournal(
        {ship::Release::V1_0, files.Size(1), files.Identity(1), before, after});
  }
};

TEST_F(CutSaveTest, AWholeJournalRollsTheFileBackAndIsToldBeforeTheVersionBox) {
  WriteSample();
  const std::string before = original();
  PutValue(3, ship::ShipField::Hull, 4321);  // what the cut save had written
  ship::ShipTable writing = tools::SampleTable(tools::kDefaultSeed);
  writing.records[3].Hull = 4321;
  writing.records[4].Hull = 1234;
  folder().Write("FLIGHT.OVL.journal",
                 JournalOfTheFile(tools::SampleTable(tools::kDefaultSeed), writing));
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

// A file changed since the cut save by a program that did not see the journal: nothing is rolled
// back, and the editor asks whether to keep the file as it is. No, the default, leaves both, and
// saves are refused; Yes removes the journal.
TEST_F(CutSaveTest, AFileChangedSinceTheCutSaveIsKeptAsItIsOnlyWhenTheUserSaysSo) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "Yes" : "No");
    WriteSample();
    PutValue(3, ship::ShipField::Hull, 4321);
    ship::ShipTable writing = tools::SampleTable(tools::kDefaultSeed);
    writing.records[3].Hull = 4321;
    writing.records[4].Hull = 1234;
    folder().Write("FLIGHT.OVL.journal",
                   JournalOfTheFile(tools::SampleTable(tools::kDefaultSeed), writing));
    PutValue(7, ship::ShipField::Hull, 777);  // by a program that did not see the journal
    const std::string changed = FileBytes();
    EditorOnMemory run(folder().PathOf("FLIGHT.OVL"));
    rt::MemoryTerminal& terminal = run.terminal;
    const auto shows = [&](std::string_view text) { return run.Shows(text); };
    int steps = 0;  // every step must run: a script cut short would skip its checks
    terminal.AtIdle([&] {
      ++steps;
      EXPECT_TRUE(shows("Interrupted Save..."));
      EXPECT_TRUE(shows("ship 7 Hull"));
      EXPECT_TRUE(shows("Nothing was rolled back from it."));
      EXPECT_TRUE(shows("No leaves both, and refuses saves."));
      if (keep) {
        terminal.Char('y');
      } else {
        terminal.Key(rt::Key::Enter);
      }
    });
    if (keep) {
      terminal.AtIdle([&] {
        ++steps;
        EXPECT_TRUE(shows("was removed, and"));
        terminal.Key(rt::Key::Enter);
      });
    }
    terminal.AtIdle([&] {
      ++steps;
      EXPECT_TRUE(shows("Found FLIGHT.OVL V1.0..."));
      terminal.Key(rt::Key::Enter);
    });
    terminal.AtIdle([&] {
      ++steps;
      run.Type("tbShortName", "XYZ");
      run.SaveChanges();
    });
    terminal.AtIdle([&] {
      ++steps;
      terminal.Char('y');
    });
    if (!keep) {
      terminal.AtIdle([&] {
        ++steps;
        EXPECT_TRUE(shows("ship 7 Hull"));
        EXPECT_TRUE(shows("Your changes are kept: you can save again."));
        terminal.Key(rt::Key::Enter);
      });
    }
    EXPECT_EQ(run.editor.Run(), rt::kRunInputEnded);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(folder().Holds("FLIGHT.OVL.journal"), !keep);
    if (keep) {
      EXPECT_EQ(FileBytes().substr(static_cast<std::size_t>(fo::EntryOffset(Base(), 0)), 3), "XYZ");
    } else {
      EXPECT_EQ(Difference(FileBytes(), changed), "");
    }
    ::unlink(folder().PathOf("FLIGHT.OVL.journal").c_str());
  }
}

}  // namespace
}  // namespace editor::testing
