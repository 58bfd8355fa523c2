// The size the editor needs, worked out from its forms and boxes, holds everything it draws:
// the rows below it hold only desktop, whatever form, menu or box is open.
#include "editor/key_help.h"
#include "tests/editor/editor_fixture.h"

namespace editor::testing {
namespace {

constexpr rt::Cell kDesktop{0xB0, 7, 1};

class ScreenNeedsTest : public EditorTest {
 protected:
  // Every row from the needed ones down to the key-hint line is desktop.
  void ExpectOnlyDesktopBelow(const std::string& what) {
    const int needed = NeededScreenSize().rows;
    for (int row = needed; row < rt::kScreenRows - 1; ++row)
      for (int column = 0; column < rt::kScreenColumns; ++column)
        ASSERT_EQ(term.At(column, row), kDesktop)
            << what << ": drawn on at column " << column << ", row " << row;
    // The line's keys depend on the form in front; F1 is on it over every form.
    EXPECT_EQ(term.RowText(rt::kScreenRows - 1).rfind(" F1 Help  ", 0), 0u) << what;
  }
};

TEST_F(ScreenNeedsTest, TheFormsAndBoxesNeed80x21) {
  EXPECT_EQ(NeededScreenSize(), (rt::ScreenSize{80, 21}));
  // The Weapons form's shadow is on the last of them.
  EXPECT_EQ(rt::Runtime::DrawnArea(kWeaponsForm).top + rt::Runtime::DrawnArea(kWeaponsForm).height,
            21);
}

TEST_F(ScreenNeedsTest, EveryFormMenuAndBoxStaysInTheRowsNeeded) {
  WriteSample();
  Script({
      [&] {
        ExpectOnlyDesktopBelow("the version box");
        term.Key(rt::Key::Enter);
      },
      [&] {
        ExpectOnlyDesktopBelow("the Ship form");
        Menu('w');
      },
      [&] {
        ExpectOnlyDesktopBelow("the Weapons form");
        term.Key(rt::Key::F6);
        Menu('f');
      },
      [&] {
        ExpectOnlyDesktopBelow("the File menu");
        term.Key(rt::Key::Esc);
        term.Key(rt::Key::Esc);
        term.Char(' ', rt::kAlt);
      },
      [&] {
        ExpectOnlyDesktopBelow("the window menu");
        term.Key(rt::Key::Esc);
        Menu('a');
      },
      [&] {
        ExpectOnlyDesktopBelow("the About box");
        term.Key(rt::Key::Enter);
        term.Key(rt::Key::F1);
      },
      [&] {
        EXPECT_TRUE(Shows(kHelpTitle));
        EXPECT_TRUE(Shows("F3 sorts"));
        ExpectOnlyDesktopBelow("the help box");
        term.Key(rt::Key::F1);
      },
      [&] {
        EXPECT_TRUE(Shows("its name with .orig added"));
        ExpectOnlyDesktopBelow("the help's second page");
        term.Key(rt::Key::Enter);
        Menu('f', 's');
      },
      [&] {
        EXPECT_TRUE(Shows("About to save changes!"));
        ExpectOnlyDesktopBelow("the save box");
        term.Char('n');
        Menu('f', 'x');
      },
      [&] {
        EXPECT_TRUE(Shows("Are you sure?"));
        ExpectOnlyDesktopBelow("the exit box");
        term.Char('n');
      },
  });
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

TEST_F(ScreenNeedsTest, TheBoxesOfAFileOfNoKnownReleaseStayInTheRowsNeeded) {
  WriteSample(std::nullopt);
  Script({
      [&] { term.Key(rt::Key::Enter); },
      [&] {
        EXPECT_TRUE(Shows("not a file of a known release"));
        ExpectOnlyDesktopBelow("the box of a file of no known release");
        term.Key(rt::Key::Enter);
        Menu('f', 's');
      },
      [&] { term.Char('y'); },
      [&] {
        EXPECT_TRUE(Shows("Nothing was saved."));
        ExpectOnlyDesktopBelow("the box of a save refused");
      },
  });
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
