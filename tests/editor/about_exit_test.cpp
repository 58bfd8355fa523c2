/*
 * Drives the About box, the File menu's return and exit entries and the Ship form's window menu
 * through scripted keys on an in-memory terminal. Each step runs once the editor waits for input
 * again, so what one step sends is checked in the next. Enter in the first step closes the version
 * box. Run gives kRunInputEnded when the script runs out with the editor still open, and 0 when
 * the editor ends by itself.
 */
#include <string>

#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

TEST_F(EditorTest, AboutShowsItsLinesAndChangesNothing) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char('a', rt::kAlt); },
          [&] {
            EXPECT_TRUE(Shows("About..."));
            // The spaces are part of the match: each of these three lines is padded to 23 columns.
            EXPECT_TRUE(Shows("   Tolvek Ship Editor  "));
            EXPECT_TRUE(Shows("         v 1.0         "));
            EXPECT_TRUE(Shows("   Send comments to:   "));
            term.Key(rt::Key::Esc);
          },
          [&] {
            EXPECT_FALSE(Shows("About..."));
            EXPECT_EQ(Focused(), "lbShips");
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, ReturnToEditorOnlyClosesTheMenu) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "5");
            Menu('f', 'r');
          },
          [&] {
            // This entry stands in the File menu, so its absence shows that the menu closed.
            EXPECT_FALSE(Shows("Save Changes"));
            EXPECT_EQ(Text(kShipForm, "tbHull"), "5");
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, ExitAsksAndNoGoesOn) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { Menu('f', 'x'); },
          [&] {
            EXPECT_TRUE(Shows("  Exit Tolvek Editor...  "));
            EXPECT_TRUE(Shows("      Are you sure?      "));
            term.Key(rt::Key::Esc);
          },
          [&] {
            EXPECT_TRUE(Shows("Exit Tolvek Editor")) << "Esc does nothing in this box";
            term.Key(rt::Key::Enter);  // No, the default
          },
          [&] { EXPECT_FALSE(Shows("Exit Tolvek Editor")); }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(EditorTest, ExitYesEndsWithoutSavingAnEdit) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            SetText(kShipForm, "tbHull", "5");
            Menu('f', 'x');
          },
          [&] { term.Char('y'); }});
  EXPECT_EQ(Run(), 0);
  // original() is the sample as written before the run, and SetText changes only the box, so a 5
  // that reached the file would show here.
  EXPECT_EQ(Difference(FileBytes(), original()), "");
}

TEST_F(EditorTest, ClosingTheShipFormAsksAsExitDoes) {
  WriteSample();
  Script({[&] { term.Key(rt::Key::Enter); }, [&] { term.Char(' ', rt::kAlt); },  // the window menu
          [&] {
            EXPECT_TRUE(Shows("Close"));
            term.Char('c');
          },
          [&] {
            EXPECT_TRUE(Shows("Exit Tolvek Editor"));
            term.Char('y');
          }});
  EXPECT_EQ(Run(), 0);
}

}  // namespace
}  // namespace editor::testing
