// The runtime on terminals of every size: the screen at the terminal's size with the desktop
// over all of it, the key-hint line below the rows the program draws in, and F1's help.
#include "runtime/forms/controls/menu_bar.h"
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// The form's client area starts at (6, 4), below its menu bar on row 3; the text box's text at
// (8, 6), the button's caption at (26, 6).
constexpr ControlDesign kControls[] = {
    {"tbText", Kind::TextBox, 0, "", {1, 1, 12, 3}, 0},          // 1
    {"cbGo", Kind::CommandButton, 0, "&Go", {16, 1, 10, 3}, 1},  // 2
    {"FileMenu", Kind::MenuTitle, 0, "&File"},                   // 3
    {"FileOpen", Kind::MenuItem, 3, "&Open"},                    // 4
};
constexpr EventBinding kBindings[] = {Bind<'H', 2, Event::Click>(), Bind<'H', 4, Event::Click>()};
constexpr FormDesign kForm{{"Hint", "HINT", "Hint", {5, 2, 40, 10}}, kControls, kBindings};
constexpr int kDrawnRows = 21;

const std::vector<KeyHint> kHints = {
    {"F1", "Help", {.key = Key::F1}},
    {"F10", "Menu", {.key = Key::F10}},
    {"Alt+G", "Go", {.key = Key::Char, .ch = U'g', .alt = true}},
};

class RuntimeSizeTest : public RuntimeTest {
 protected:
  RuntimeSizeTest() {
    runtime.SetDrawnRows(kDrawnRows);
    runtime.SetKeyHints(kHints);
  }
  // The column of a hint on the last row: where its key's name begins.
  int HintColumn(std::string_view keys) const {
    const std::string row = terminal.RowText(terminal.screen().rows() - 1);
    return static_cast<int>(row.find(std::string(keys) + ' '));
  }
};

TEST_F(RuntimeSizeTest, TheScreenIsTheTerminalsAndTheHintsTakeTheLastRowBelowTheDrawnRows) {
  struct Case {
    int columns, rows;
    bool hints;
  };
  const Case cases[] = {{80, 21, false}, {80, 22, true},  {80, 24, true},
                        {80, 25, true},  {132, 43, true}, {200, 60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    MemoryTerminal sized;
    sized.Resize(c.columns, c.rows);
    Runtime sized_runtime(sized);
    sized_runtime.SetDrawnRows(kDrawnRows);
    sized_runtime.SetKeyHints(kHints);
    sized.AtIdle([&] {
      ASSERT_EQ(sized.screen().columns(), c.columns);
      ASSERT_EQ(sized.screen().rows(), c.rows);
      EXPECT_EQ(Cells(sized, 5, 2, 1), "┌") << "the form stays where it is";
      EXPECT_EQ(Cells(sized, 44, 11, 1), "┘");
      const int last = c.rows - 1;
      const int desktop_row = c.hints ? last - 1 : last;
      for (const auto& [column, row] :
           {std::pair{c.columns - 1, 0}, {c.columns - 1, desktop_row}, {0, desktop_row}})
        EXPECT_EQ(sized.At(column, row).glyph, 0xB0) << "desktop at " << column << ',' << row;
      EXPECT_EQ(sized.RowText(last).rfind(" F1 Help  F10 Menu  Alt+G Go ", 0) == 0, c.hints);
    });
    ASSERT_EQ(sized_runtime.Run(kForm), kRunInputEnded);
  }
}

// Without drawn rows set the whole 80x25 is the program's; without hints or a status text there
// is no line to show: below the rows the desktop goes on.
TEST_F(RuntimeSizeTest, NoHintLineWithoutDrawnRowsOrWithoutAnythingToShow) {
  MemoryTerminal plain;
  Runtime plain_runtime(plain);
  plain_runtime.SetKeyHints(kHints);
  plain.AtIdle([&] { EXPECT_EQ(plain.RowText(24).find("F1 Help"), std::string::npos); });
  ASSERT_EQ(plain_runtime.Run(kForm), kRunInputEnded);

  MemoryTerminal bare;
  bare.Resize(132, 43);
  Runtime bare_runtime(bare);
  bare_runtime.SetDrawnRows(kDrawnRows);
  bare.AtIdle([&] { EXPECT_EQ(bare.At(0, 42).glyph, 0xB0); });
  ASSERT_EQ(bare_runtime.Run(kForm), kRunInputEnded);
}

// The status text stands at the right end; setting it shows at once.
TEST_F(RuntimeSizeTest, TheStatusTextStandsAtTheRightEnd) {
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.RowText(24).substr(70), std::string(10, ' '));
    runtime.SetStatusText("Modified");
  });
  terminal.AtIdle([&] { EXPECT_EQ(terminal.RowText(24).substr(71), "Modified "); });
  RunToEnd(kForm);
}

// A press on a hint presses its key; a press elsewhere on the line, or outside the 80x25 of
// the forms, lands on the desktop and does nothing.
TEST_F(RuntimeSizeTest, AClickOnAHintPressesItsKeyAndOutsideTheFormsNothing) {
  terminal.Resize(132, 43);
  terminal.AtIdle([&] {
    terminal.Click(HintColumn("Alt+G") + 2, 42);
    terminal.Click(100, 30);
    terminal.Click(79, 42);  // the line, between hints
    terminal.Click(HintColumn("F10"), 42);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(events(), (std::vector<std::string>{"H2 click"}));
    // F10 highlighted the menu bar: the cursor is on its first title.
    EXPECT_EQ(Caret(terminal), (std::pair{8, 3}));
    EXPECT_EQ(terminal.At(8, 3).glyph, 'F');
    terminal.Key(Key::Esc);
    terminal.Click(HintColumn("F1"), 42);
  });
  RunToEnd(kForm);
}

// F1 shows the program's help in a box, over the forms; Enter closes it. Without help set, F1
// does nothing.
TEST_F(RuntimeSizeTest, F1ShowsTheHelpGivenAndNothingWithoutIt) {
  terminal.Key(Key::F1);
  terminal.AtIdle([&] { EXPECT_FALSE(Shows(terminal, "Keys")); });
  RunToEnd(kForm);

  MemoryTerminal helped;
  Runtime helped_runtime(helped);
  helped_runtime.SetHelp({"Tab: the next box\rF10: the menu bar"}, "Keys");
  helped.Key(Key::F1);
  helped.AtIdle([&] {
    EXPECT_TRUE(Shows(helped, "Keys"));
    EXPECT_TRUE(Shows(helped, "Tab: the next box"));
    EXPECT_TRUE(Shows(helped, "F10: the menu bar"));
    helped.Key(Key::Enter);
  });
  helped.AtIdle([&] {
    EXPECT_FALSE(Shows(helped, "Tab: the next box"));
    EXPECT_EQ(Caret(helped), (std::pair{8, 6})) << "back in the text box";
  });
  ASSERT_EQ(helped_runtime.Run(kForm), kRunInputEnded);
}

// A resize shows the screen of the new size at once, whole, and then only what changes.
TEST_F(RuntimeSizeTest, AResizeRepaintsOnceAtTheNewSize) {
  terminal.AtIdle([&] { terminal.Resize(132, 43); });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.screen().columns(), 132);
    EXPECT_EQ(terminal.changed_cells(), 132 * 43);
    terminal.Char('x');
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.changed_cells(), 1);
    terminal.Resize(80, 22);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.changed_cells(), 80 * 22);
    EXPECT_EQ(terminal.RowText(21).rfind(" F1 Help", 0), 0u);
  });
  RunToEnd(kForm);
}

}  // namespace
}  // namespace rt::testing
