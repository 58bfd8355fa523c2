#include <string>

#include "editor/design_rows.h"
#include "runtime/screen/colour_scheme.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/form_geometry.h"

namespace editor::testing {
namespace {

// A letter selects the next ship whose list text starts with it, after the selected one and
// round past the end, and shows that ship as a pick would. From ship 0, "Tolvek".
TEST_F(EditorTest, TheSameLetterAgainGoesOnToTheNextShipOfThatLetter) {
  struct Press {
    char letter;
    int ship;
  };
  const Press presses[] = {
      {'z', 3},  {'z', 4},  {'z', 5}, {'z', 3},  // the three ZOR ships, then round again
      {'t', 7},  {'t', 9},  {'T', 0},            // Transport, Tug, Tolvek: either case
      {'s', 2},  {'s', 8},                       // Sellet, Shuttle
      {'a', 16}, {'a', 16},                      // the only one: it stays
  };
  WriteSample();
  term.AtIdle([&] { term.Key(rt::Key::Enter); });
  for (const Press& press : presses) {
    term.AtIdle([&] { term.Char(static_cast<char32_t>(press.letter)); });
    term.AtIdle([&] {
      SCOPED_TRACE(std::string("after ") + press.letter);
      EXPECT_EQ(editor.data().current_ship, press.ship);
      EXPECT_EQ(Text(kShipForm, "tbLongName"), rt::ReadFixedText(Record(press.ship).LongName));
    });
  }
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

// The editor sets its title bar and menu colours whatever scheme the runtime starts with.
TEST_F(EditorTest, LoadSetsTheTitleBarAndMenuColours) {
  WriteSample();
  const rt::Role roles[] = {rt::Role::ActiveTitleBg, rt::Role::ActiveTitleFg, rt::Role::MenuBg,
                            rt::Role::MenuFg};
  for (const rt::Role role : roles) editor.runtime().SetColourEntry(static_cast<int>(role), kRed);
  const rt::CellPosition title = tests::TitleBarCell(kShipForm);
  const int menu_row = tests::ClientOrigin(kShipForm).row - 1;
  Script({[&] { term.Key(rt::Key::Enter); },
          [&] {
            const rt::Cell& bar = term.At(title.column, title.row);
            EXPECT_NE(bar.glyph, ' ') << "a letter of the caption";
            EXPECT_EQ(bar.bg, kBlue);
            EXPECT_EQ(bar.fg, kBrightWhite);
            // The File title's second letter: its first is the access key, in a colour of its
            // own.
            int column = 0;
            while (column < rt::kScreenColumns && term.At(column, menu_row).glyph != 'F') ++column;
            const rt::Cell& menu = term.At(column + 1, menu_row);
            EXPECT_EQ(menu.glyph, 'i') << term.RowText(menu_row);
            EXPECT_EQ(menu.bg, kGreen);
            EXPECT_EQ(menu.fg, kBrightWhite);
          }});
  EXPECT_EQ(Run(), rt::kRunInputEnded);
}

}  // namespace
}  // namespace editor::testing
