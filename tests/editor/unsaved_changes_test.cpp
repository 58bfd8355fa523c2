/*
 * Runs the editor on a sample ship file in a simulated terminal and checks which edits count as
 * unsaved and what the exit box then says. The tests queue closures that run one after another as
 * the editor waits for input, so nothing queued happens before Run(), and what a closure refers to
 * has to live until Run() returns. Keys sent in a closure show their effect in the next one. The
 * table cases share one script: plant two values, play the case's steps, ask to exit, answer No.
 * The separate tests cover saving, an unsavable file, the ways out and the box's layout.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

using ship::ShipField;
using ship::SlotField;

constexpr std::string_view kUnsavedLine = "Your edits are not saved.";
// The blanks are part of the match: 6 + 13 + 6 = 25 columns, the width of kUnsavedLine, so a
// question with fewer than six blanks on either side is not found.
constexpr std::string_view kQuestion = "      Are you sure?      ";

// Values planted in ship 0 and its first weapon slot, so that a case can type them again in
// other words.
constexpr std::int16_t kHull = 77;
// The slot cases type 12 for a real change and 11 for none, so this value has to stay different
// from 12.
constexpr std::int16_t kXAxis = 11;

// Declared ahead because Step takes the fixture by reference, while the fixture's parameter type,
// UnsavedCase, already holds Steps.
class UnsavedChangesTest;
using Step = std::function<void(UnsavedChangesTest&)>;

struct UnsavedCase {
  // Also becomes the test's name once all but letters and digits are dropped, so two cases must
  // not differ in spaces or punctuation alone.
  const char* what;
  std::vector<Step> steps;  // after the version box, each when the editor waits again
  // The expected answer of HasUnsavedChanges() both before the exit box and after it, and whether
  // the box shows kUnsavedLine.
  bool unsaved;
};

// The helpers are public because the lambdas in the case table are not members of the fixture and
// call them from outside.
class UnsavedChangesTest : public EditorTest, public ::testing::WithParamInterface<UnsavedCase> {
 public:
  void Type(const rt::FormDesign& form, std::string_view box, std::string_view text) {
    SetText(form, box, text);
  }
  void Press(rt::Key key) { term.Key(key); }
  void Alt(char letter) { term.Char(static_cast<char32_t>(letter), rt::kAlt); }
  std::string BoxText(const rt::FormDesign& form, std::string_view box) { return Text(form, box); }
  void SaveChanges() { Menu('f', 's'); }
  void Answer(char letter) { term.Char(static_cast<char32_t>(letter)); }
};

TEST_P(UnsavedChangesTest, ExitBoxSaysSoFirstAndKeepsNoAsItsDefault) {
  const UnsavedCase& c = GetParam();
  WriteSample();
  PutValue(0, ShipField::Hull, kHull);
  PutSlotValue(0, 0, SlotField::XAxis, kXAxis);
  term.AtIdle([&] { term.Key(rt::Key::Enter); });
  // Capturing the step by reference is sound because it lives in the test's parameter, which
  // outlasts Run().
  for (const Step& step : c.steps) term.AtIdle([this, &step] { step(*this); });
  Script({[&] {
            // Checked before any exit key is sent. In the cases that only type into a box nothing
            // has been committed yet, so the answer has to take in the text in the boxes as well
            // as the stored records.
            EXPECT_EQ(editor.HasUnsavedChanges(), c.unsaved);
            Menu('f', 'x');
          },
          [&] {
            EXPECT_TRUE(Shows("  Exit Tolvek Editor...  "));
            EXPECT_TRUE(Shows(kQuestion));
            EXPECT_EQ(Shows(kUnsavedLine), c.unsaved);
            term.Key(rt::Key::Enter);  // No, the default
          },
          [&] {
            EXPECT_FALSE(Shows("Exit Tolvek Editor"));
            EXPECT_EQ(editor.HasUnsavedChanges(), c.unsaved) << "asking changes nothing";
          }});
  // Enter chose No, so the run has to end by using up its input and not by the exit.
  EXPECT_EQ(Run(), rt::kRunInputEnded);
  EXPECT_EQ(Difference(FileBytes(), original()), "") << "no case saves an edit";
}

// The lambdas below read these texts when a case runs. "77.2" made from the first rounds back to
// the stored 77, so it is no edit.
const std::string kHullText = std::to_string(kHull);
const std::string kXText = std::to_string(kXAxis);

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsavedChangesTest,
    ::testing::Values(
        UnsavedCase{"nothing edited", {}, false},
        UnsavedCase{"a box typed into",
                    {[](UnsavedChangesTest& t) { t.Type(kShipForm, "tbHull", "5"); }},
                    true},
        UnsavedCase{"a box holding its value in other words",
                    {[](UnsavedChangesTest& t) { t.Type(kShipForm, "tbHull", kHullText + ".2"); }},
                    false},
        UnsavedCase{"a name typed as it stands, padding left off",
                    {[](UnsavedChangesTest& t) {
                      std::string name = t.BoxText(kShipForm, "tbLongName");
                      // A name of nothing but blanks gives npos here, and npos + 1 wraps to 0, so
                      // the whole text is erased.
                      name.erase(name.find_last_not_of(' ') + 1);
                      t.Type(kShipForm, "tbLongName", name);
                    }},
                    false},
        UnsavedCase{"an edit committed by picking another ship",
                    {[](UnsavedChangesTest& t) {
                      t.Type(kShipForm, "tbHull", "5");
                      t.Press(rt::Key::Down);
                    }},
                    true},
        UnsavedCase{"an edit picked away and typed back as it was",
                    {[](UnsavedChangesTest& t) {
                       // The trip goes 77 to 5, away to the next ship and back, then 5 to 77 and
                       // away again. Both edits are committed, yet the result is not unsaved, so a
                       // flag that is merely set on the first commit would fail this case.
                       t.Type(kShipForm, "tbHull", "5");
                       t.Press(rt::Key::Down);
                     },
                     [](UnsavedChangesTest& t) { t.Press(rt::Key::Up); },
                     [](UnsavedChangesTest& t) {
                       t.Type(kShipForm, "tbHull", kHullText);
                       t.Press(rt::Key::Down);
                     }},
                    false},
        UnsavedCase{"an edit the save box was answered No to",
                    {[](UnsavedChangesTest& t) {
                       t.Type(kShipForm, "tbHull", "5");
                       t.SaveChanges();
                     },
                     [](UnsavedChangesTest& t) { t.Answer('n'); }},
                    true},
        UnsavedCase{"a weapon slot box typed into",
                    {[](UnsavedChangesTest& t) { t.Alt('w'); },
                     [](UnsavedChangesTest& t) { t.Type(kWeaponsForm, "tbXAxis", "12"); },
                     [](UnsavedChangesTest& t) { t.Press(rt::Key::F6); }},
                    true},
        UnsavedCase{"a weapon slot box holding its value in other words",
                    {[](UnsavedChangesTest& t) { t.Alt('w'); },
                     [](UnsavedChangesTest& t) { t.Type(kWeaponsForm, "tbXAxis", kXText); },
                     [](UnsavedChangesTest& t) { t.Press(rt::Key::F6); }},
                    false},
        // The last slot, beyond where the loops over the slots might stop short.
        UnsavedCase{"the last slot's box typed into",
                    {[](UnsavedChangesTest& t) { t.Alt('w'); },
                     [](UnsavedChangesTest& t) {
                       // Slots count from 0, so kSlots - 1 presses of Next lead from the first
                       // slot to the last. The presses get a step of their own, so the typing
                       // after them meets the last slot.
                       for (int i = 0; i < fo::kSlots - 1; ++i) t.Alt('n');
                     },
                     [](UnsavedChangesTest& t) {
                       // No value is planted in this slot, so the case relies on the sample
                       // holding a count other than 12 there.
                       t.Type(kWeaponsForm, "tbProjCount", "12");
                       t.Press(rt::Key::F6);
                     }},
                    true},
        UnsavedCase{"a last slot edit committed by Done",
                    {[](UnsavedChangesTest& t) { t.Alt('w'); },
                     [](UnsavedChangesTest& t) {
                       for (int i = 0; i < fo::kSlots - 1; ++i) t.Alt('n');
                     },
                     [](UnsavedChangesTest& t) {
                       t.Type(kWeaponsForm, "tbProjCount", "12");
                       t.Alt('d');
                     }},
                    true},
        UnsavedCase{"a slot edit committed by Next",
                    {[](UnsavedChangesTest& t) { t.Alt('w'); },
                     [](UnsavedChangesTest& t) {
                       t.Type(kWeaponsForm, "tbXAxis", "12");
                       // Next commits slot 0 and shows slot 1, so the edit is no longer in any box
                       // and has to be found in the stored record.
                       t.Alt('n');
                     },
                     [](UnsavedChangesTest& t) { t.Press(rt::Key::F6); }},
                    true}),
    [](const ::testing::TestParamInfo<UnsavedCase>& info) {
      std::string name;
      // GoogleTest accepts no blanks or punctuation in a parameter's name. The cast keeps isalnum
      // defined where char is signed and the character is not ASCII.
      for (const char ch : std::string_view(info.param.what))
        if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
      return name;
    });

// After a save the file holds what the editor shows: nothing is unsaved until the next edit,
// and the save leaves a slot box's typing that it did not commit unsaved.
TEST_F(EditorTest, SavingClearsTheUnsavedChangesUntilTheNextEdit) {
  WriteSample();
  PutValue(0, ShipField::Hull, kHull);
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "5");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            EXPECT_EQ(Record(0).Hull, 5);
            EXPECT_FALSE(editor.HasUnsavedChanges());
            term.Key(rt::Key::Enter);  // the note on the backup
            Menu('f', 'x');
          },
          [&] {
            EXPECT_FALSE(Shows(kUnsavedLine));
            // No keeps the editor running for the steps that follow.
            term.Char('n');
          },
          [&] {
            SetText(kShipForm, "tbHull", "6");
            EXPECT_TRUE(editor.HasUnsavedChanges());
            // Typed with the leading blank that the editor itself puts before a number that is not
            // negative. Both checks in this step read the box as it stands, with no commit between
            // them.
            SetText(kShipForm, "tbHull", " 5");
            EXPECT_FALSE(editor.HasUnsavedChanges()) << "typed back as it was saved";
            term.Char('w', rt::kAlt);
          },
          [&] {
            // Left without Previous, Next or Done, so the 321 stays out of the record that the
            // save below writes.
            SetText(kWeaponsForm, "tbYAxis", "321");
            const rt::CellPosition title = tests::TitleBarCell(kShipForm);
            term.Click(title.column, title.row);  // activates the Ship form
          },
          [&] { Menu('f', 's'); }, [&] { term.Char('y'); },
          [&] { EXPECT_TRUE(editor.HasUnsavedChanges()) << "the slot box was not committed"; }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// A file of no known release cannot be saved: whatever is typed stays unsaved.
TEST_F(EditorTest, EditsOfAFileOfNoKnownReleaseStayUnsaved) {
  WriteSample(std::nullopt);
  // The second Enter closes a further box, which does not come up for a sample of a known release.
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Key(rt::Key::Enter); },
          [&] {
            EXPECT_FALSE(editor.HasUnsavedChanges());
            SetText(kShipForm, "tbSpeed", "9");
            Menu('f', 's');
          },
          [&] { term.Char('y'); },
          [&] {
            // The save was confirmed with y, and it is still refused.
            EXPECT_TRUE(Shows("Nothing was saved."));
            term.Key(rt::Key::Enter);
          },
          [&] {
            EXPECT_TRUE(editor.HasUnsavedChanges());
            Menu('f', 'x');
          },
          [&] { EXPECT_TRUE(Shows(kUnsavedLine)); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// Every way of asking to leave comes to the same exit box.
TEST_F(EditorTest, EveryWayOutTellsOfUnsavedEdits) {
  struct Way {
    const char* what;
    std::function<void(rt::MemoryTerminal&)> keys;
  };
  // The queued closures refer to these elements, so the array has to stay in scope until Run()
  // returns.
  const Way ways[] = {
      {"File, Exit",
       [](rt::MemoryTerminal& t) {
         t.Char('f', rt::kAlt);
         t.Char('x');
       }},
      {"the window menu's Close",
       [](rt::MemoryTerminal& t) {
         t.Char(' ', rt::kAlt);
         t.Char('c');
       }},
      {"Ctrl+C", [](rt::MemoryTerminal& t) { t.Char('c', rt::kCtrl); }},
  };
  WriteSample();
  term.AtIdle([&] { term.Key(rt::Key::Enter); });
  // Typed once for all the ways: answering No leaves the edit in place, so the next way starts
  // from the same state.
  term.AtIdle([&] { SetText(kShipForm, "tbSpeed", "9"); });
  for (const Way& way : ways) {
    term.AtIdle([&] { way.keys(term); });
    term.AtIdle([&] {
      SCOPED_TRACE(way.what);
      EXPECT_TRUE(Shows(kUnsavedLine));
      EXPECT_TRUE(Shows(kQuestion));
      term.Char('n');
    });
  }
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The line goes above the question, in a box one row taller; the title and buttons stay.
TEST_F(EditorTest, UnsavedLineStandsAboveTheQuestion) {
  WriteSample();
  // Stays -1 if the question is not found.
  int question_row = -1;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbSpeed", "9");
            Menu('f', 'x');
          },
          [&] {
            for (int row = 0; row < rt::kScreenRows; ++row)
              if (term.RowText(row).find(kQuestion) != std::string::npos) question_row = row;
            // Also rejects row 0, as the next check reads the row above. A failed ASSERT leaves
            // only this closure, not the test.
            ASSERT_GT(question_row, 0);
            EXPECT_NE(term.RowText(question_row - 1).find(kUnsavedLine), std::string::npos);
            EXPECT_TRUE(Shows("│  Yes   │  │   No   │"));
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
