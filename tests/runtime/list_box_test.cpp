/*
 * Runs a form with a seven-item list box on an in-memory terminal and compares the selection, the
 * logged events and the drawn cells with expected values. Input is queued before the form runs,
 * and Run returns kRunInputEnded once the queue and the idle steps are used up. Table-driven tests
 * build a fresh runtime per case, so selection, scroll position and click timing do not carry
 * over. Tests that need several drawings of one run check them in idle steps, which can queue
 * further input.
 */
#include "runtime/forms/controls/list_box.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// Declared ahead to break a cycle: kBindings takes its address, kForm is built from kBindings, and
// the body needs kForm.
void Fill(Runtime& runtime);

// The list spans columns 2..15 and rows 1..6: items on rows 2..5 from column 4, the highlight
// on columns 3..13, the scroll bar on column 14.
constexpr ControlDesign kControls[] = {
    {"lbFruit", Kind::ListBox, 0, "", {1, 0, 14, 6}, 0},
    {"cbOther", Kind::CommandButton, 0, "&Other", {20, 0, 10, 3}, 1},
};
// Place 0 is the form and place 1 the list box. The Load entry must stay first, because kEmpty
// drops one leading entry to get a list that is not filled.
constexpr EventBinding kBindings[] = {
    {0, Event::Load, &Fill},
    Bind<'L', 1, Event::Click>(),
    Bind<'L', 1, Event::DoubleClick>(),
};
constexpr FormDesign kForm{{"Lists", "LISTS", "Lists", {0, 0, 40, 12}}, kControls, kBindings};
constexpr FormDesign kEmpty{
    {"Empty", "EMPTY", "Empty", {0, 0, 40, 12}}, kControls, std::span(kBindings).subspan(1)};

void Fill(Runtime& runtime) {
  const char* fruit[] = {"apple", "banana", "cherry", "date", "elder", "fig", "grape"};
  // Index i equals the count at that moment, so the order is kept. Seven items over four visible
  // rows make 7 - 4 = 3 the furthest first item.
  for (int i = 0; i < 7; ++i) runtime.AddListItem(kForm, 1, fruit[i], i);
}

class ListBoxTest : public RuntimeTest {};

// With four visible rows, PgDn and PgUp move by 4 - 1 = 3: from 0 to 3, from 5 back to 2, and from
// 5 down only to 6, the last item. A key that leaves the index as it was logs no click.
TEST_F(ListBoxTest, KeysMoveTheSelectionAndEachMoveClicks) {
  using T = MemoryTerminal;
  struct Case {
    const char* what;
    int start;
    std::function<void(T&)> keys;
    int selected;
    int clicks;
  };
  const Case cases[] = {
      {"Down from nothing", -1, [](T& t) { t.Key(Key::Down); }, 0, 1},
      {"Up from nothing", -1, [](T& t) { t.Key(Key::Up); }, 0, 1},
      {"Up at the top", 0, [](T& t) { t.Key(Key::Up); }, 0, 0},
      {"Down", 2, [](T& t) { t.Key(Key::Down); }, 3, 1},
      {"Down at the bottom", 6, [](T& t) { t.Key(Key::Down); }, 6, 0},
      {"PgDn by a page less one row", 0, [](T& t) { t.Key(Key::PageDown); }, 3, 1},
      {"PgDn stops at the end", 5, [](T& t) { t.Key(Key::PageDown); }, 6, 1},
      {"PgUp", 5, [](T& t) { t.Key(Key::PageUp); }, 2, 1},
      {"Home", 3, [](T& t) { t.Key(Key::Home); }, 0, 1},
      {"End", 3, [](T& t) { t.Key(Key::End); }, 6, 1},
      {"first letter", 0, [](T& t) { t.Char('c'); }, 2, 1},
      {"first letter, either case", 0, [](T& t) { t.Char('G'); }, 6, 1},
      {"the only item with the letter is selected", 2, [](T& t) { t.Char('c'); }, 2, 0},
      {"no item with the letter", 1, [](T& t) { t.Char('z'); }, 1, 0},
      {"two moves, two clicks", 0,
       [](T& t) {
         t.Key(Key::Down);
         t.Key(Key::Down);
       },
       2, 2},
      {"Alt letters go to the form", 0, [](T& t) { t.Char('c', kAlt); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::InMemoryRuntime<Journal> run;
    // Using a property loads the form first, so the items exist by the time the index is set.
    if (c.start >= 0) run.runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, c.start);
    // Drops whatever setting the index from code logged, so that the count covers the keys alone.
    run.data.events.clear();
    c.keys(run.terminal);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    EXPECT_EQ(run.runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex), c.selected);
    EXPECT_EQ(run.data.events,
              std::vector<std::string>(static_cast<std::size_t>(c.clicks), "L1 click"));
  }
}

TEST_F(ListBoxTest, KeysOnAnEmptyListDoNothing) {
  terminal.Key(Key::Down);
  terminal.Key(Key::End);
  terminal.Char('a');
  RunToEnd(kEmpty);
  EXPECT_EQ(runtime.GetProperty(kEmpty, 1, NumberProperty::SelectedIndex), -1);
  EXPECT_TRUE(events().empty());
}

// Row 2 holds item 0, so row 3 is item 1 and row 4 item 2. The second click on row 3 comes 1000 ms
// after the first, too late for a double click, and logs nothing because item 1 is already
// selected.
TEST_F(ListBoxTest, AClickSelectsAndClicksOnlyWhenTheSelectionChanges) {
  terminal.Click(5, 3);
  terminal.Click(5, 3);
  terminal.Click(5, 4);
  terminal.Click(14, 4);  // the scroll bar selects nothing
  RunToEnd(kForm);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex), 2);
  EXPECT_EQ(events(), (std::vector<std::string>{"L1 click", "L1 click"}));
}

// The press selects item 0 and the drags reach items 1 and 2, which makes three clicks; the drag
// to column 6 stays on item 1 and adds none.
TEST_F(ListBoxTest, DraggingWithTheButtonHeldSelectsTheItemsPassed) {
  terminal.Mouse(MouseAction::Press, 5, 2);
  terminal.Mouse(MouseAction::Drag, 5, 3);
  terminal.Mouse(MouseAction::Drag, 6, 3);
  terminal.Mouse(MouseAction::Drag, 5, 4);
  terminal.Mouse(MouseAction::Drag, 5, 9);  // below the list: the selection stays
  terminal.Mouse(MouseAction::Release, 5, 9);
  RunToEnd(kForm);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex), 2);
  EXPECT_EQ(events(), std::vector<std::string>(3, "L1 click"));
}

// Exactly 500 ms between the presses still counts. The cell must match too, not just the item:
// column 6 is on the same item as column 5, yet breaks the pair.
TEST_F(ListBoxTest, DoubleClickIsASecondPressOnTheSameCellWithin500Ms) {
  struct Case {
    const char* what;
    int column;
    int row;
    int button;
    std::int64_t later;
    bool double_click;
  };
  const Case cases[] = {
      {"at once", 5, 3, 0, 0, true},
      {"499 ms", 5, 3, 0, 499, true},
      {"500 ms", 5, 3, 0, 500, true},
      {"501 ms", 5, 3, 0, 501, false},
      {"the next cell of the same item", 6, 3, 0, 100, false},
      {"another item", 5, 4, 0, 100, false},
      {"another button", 5, 3, 2, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::InMemoryRuntime<Journal> run;
    run.terminal.Click(5, 3);
    run.terminal.Wait(c.later);
    run.terminal.Mouse(MouseAction::Press, c.column, c.row, c.button);
    run.terminal.Mouse(MouseAction::Release, c.column, c.row, c.button);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    // The text is compared as well as the count, since a press on another item also logs two
    // events, the second being a plain "L1 click".
    EXPECT_EQ(run.data.events.size() == 2 && run.data.events[1] == "L1 double click",
              c.double_click);
  }
}

// The second press uses up the pair, so a third one 100 ms later does not join it. Item 1 is still
// selected, so no plain click is logged either.
TEST_F(ListBoxTest, AThirdQuickPressStartsAFreshClick) {
  terminal.DoubleClick(5, 3);
  terminal.Wait(100);
  terminal.Mouse(MouseAction::Press, 5, 3);
  RunToEnd(kForm);
  EXPECT_EQ(events(), (std::vector<std::string>{"L1 click", "L1 double click"}));
}

// The first two idle steps queue the keys whose result the next one checks. The second Tab has to
// bring the focus back from the button before End can reach the list.
TEST_F(ListBoxTest, DrawsItemsScrollBarAndTheHighlight) {
  runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, 1);
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 1, 14), "┌────────────┐");
    EXPECT_EQ(Cells(terminal, 2, 2, 14), "│ apple     ▲│");
    EXPECT_EQ(Cells(terminal, 2, 3, 14), "│ banana    █│");
    EXPECT_EQ(Cells(terminal, 2, 4, 14), "│ cherry    ░│");
    EXPECT_EQ(Cells(terminal, 2, 5, 14), "│ date      ▼│");
    EXPECT_EQ(Cells(terminal, 2, 6, 14), "└────────────┘");
    EXPECT_EQ(terminal.At(3, 2), (Cell{' ', 0, 7}));
    EXPECT_EQ(terminal.At(3, 3), (Cell{' ', 0, 1}));
    EXPECT_EQ(terminal.At(13, 3), (Cell{' ', 0, 1}));
    // Focused: bright letters, and the cursor on the first of them.
    EXPECT_EQ(terminal.At(4, 3), (Cell{'b', 15, 1}));
    ASSERT_TRUE(terminal.cursor().has_value());
    EXPECT_EQ(terminal.cursor()->column, 4);
    EXPECT_EQ(terminal.cursor()->row, 3);
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    // Without the focus: plain letters on the same bar, whose blanks do not change.
    EXPECT_EQ(terminal.At(4, 3), (Cell{'b', 7, 1}));
    EXPECT_EQ(terminal.At(3, 3), (Cell{' ', 0, 1}));
    EXPECT_EQ(terminal.At(13, 3), (Cell{' ', 0, 1}));
    EXPECT_EQ(Caret(terminal), (std::pair{23, 2}));  // on the first letter of the button
    EXPECT_EQ(terminal.At(23, 2).glyph, 'O');
    terminal.Key(Key::Tab);
    terminal.Key(Key::End);
  });
  // End selects item 6 and scrolls it onto the last row, so the first row shows item 6 - 3 = 3,
  // "date".
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 2, 14), "│ date      ▲│");
    EXPECT_EQ(Cells(terminal, 2, 4, 14), "│ fig       █│");
    EXPECT_EQ(Cells(terminal, 2, 5, 14), "│ grape     ▼│");
  });
  RunToEnd(kForm);
}

// The row is 2 + index - first visible item. Item 6 makes item 3 the first and lands on 2 + 6 - 3
// = 5. One wheel step also makes item 3 the first, which takes item 0 out of view.
TEST_F(ListBoxTest, TheCursorSitsOnTheSelectedItemWhileItIsInView) {
  struct Case {
    const char* what;
    int selected;
    std::function<void(MemoryTerminal&)> script;
    std::optional<int> row;  // of the cursor, at column 4; nothing: hidden
  };
  const Case cases[] = {
      {"nothing selected", -1, [](MemoryTerminal&) {}, std::nullopt},
      {"an item in view", 1, [](MemoryTerminal&) {}, 3},
      {"an item scrolled into view", 6, [](MemoryTerminal&) {}, 5},
      {"follows a move", 1, [](MemoryTerminal& t) { t.Key(Key::Down); }, 4},
      {"the item scrolled out of view", 0,
       [](MemoryTerminal& t) { t.Mouse(MouseAction::WheelDown, 5, 3); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::InMemoryRuntime<Journal> run;
    if (c.selected >= 0)
      run.runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, c.selected);
    c.script(run.terminal);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    EXPECT_EQ(run.terminal.cursor().has_value(), c.row.has_value());
    // A failed EXPECT does not stop the test, so both values are tested again before they are
    // read.
    if (run.terminal.cursor() && c.row) {
      EXPECT_EQ(run.terminal.cursor()->column, 4);
      EXPECT_EQ(run.terminal.cursor()->row, *c.row);
    }
  }
}

// The bar covers columns 3..13, 11 cells, on the row left and on the row entered. Down is queued
// only after the first drawing, which counts the whole screen as changed.
TEST_F(ListBoxTest, AMoveChangesOnlyTheTwoItemRows) {
  runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, 0);
  terminal.AtIdle([&] { terminal.Key(Key::Down); });
  terminal.AtIdle([&] { EXPECT_EQ(terminal.changed_cells(), 2 * 11); });
  RunToEnd(kForm);
}

// The down arrow moves the list by one item, a wheel step or a press on the track by three. Three
// is also the furthest first item, so a second wheel step changes nothing.
TEST_F(ListBoxTest, WheelAndScrollBarScrollWithoutSelecting) {
  struct Case {
    const char* what;
    std::function<void(MemoryTerminal&)> script;
    const char* first_row;
  };
  const Case cases[] = {
      {"wheel down", [](MemoryTerminal& t) { t.Mouse(MouseAction::WheelDown, 5, 3); },
       "│ date      ▲│"},
      {"wheel down stops at the end",
       [](MemoryTerminal& t) {
         t.Mouse(MouseAction::WheelDown, 5, 3);
         t.Mouse(MouseAction::WheelDown, 5, 3);
       },
       "│ date      ▲│"},
      {"wheel up at the top", [](MemoryTerminal& t) { t.Mouse(MouseAction::WheelUp, 5, 3); },
       "│ apple     ▲│"},
      {"wheel outside the list", [](MemoryTerminal& t) { t.Mouse(MouseAction::WheelDown, 30, 8); },
       "│ apple     ▲│"},
      {"down arrow", [](MemoryTerminal& t) { t.Click(14, 5); }, "│ banana    ▲│"},
      {"track below the thumb", [](MemoryTerminal& t) { t.Click(14, 4); }, "│ date      ▲│"},
      {"up arrow after the down arrow",
       [](MemoryTerminal& t) {
         t.Click(14, 5);
         t.Click(14, 2);
       },
       "│ apple     ▲│"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tests::InMemoryRuntime<Journal> run;
    c.script(run.terminal);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    EXPECT_EQ(Cells(run.terminal, 2, 2, 14), c.first_row);
    EXPECT_EQ(run.runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex), -1);
    EXPECT_TRUE(run.data.events.empty());
  }
}

// "avocado" goes in before the selected item and moves its index from 2 to 3; "zucchini" goes in
// behind it. Index 8 equals the count at that point and appends, while 10 is past the end of nine
// items and throws.
TEST_F(ListBoxTest, InsertingKeepsTheSelectedItemSelected) {
  runtime.SetProperty(kForm, 1, NumberProperty::SelectedIndex, 2);
  runtime.AddListItem(kForm, 1, "avocado", 1);
  runtime.AddListItem(kForm, 1, "zucchini", 8);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelectedIndex), 3);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, TextProperty::Text), "cherry");
  EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::ListCount), 9);
  EXPECT_THROW(runtime.AddListItem(kForm, 1, "x", 10), RuntimeError);
  EXPECT_THROW(runtime.AddListItem(kForm, 1, "x", -1), RuntimeError);
}

}  // namespace
}  // namespace rt::testing
