/*
 * Builds small tables of fruit and checks how a table box draws them and answers keys and the
 * mouse. The tests up to the sorting one call the box directly and read its state, its caret and a
 * plain screen. The last test goes through the runtime: a bound key runs a procedure, which opens
 * the box and stores the answer. An empty answer from OnKey or OnMouse means the choice is still
 * open, while kNoRowChosen is an answer in its own right. Expected positions are absolute cells,
 * so they depend on the sizes of the table and its area.
 */
#include "runtime/forms/controls/table_box.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "runtime/screen/monochrome.h"
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// Three rows of two columns, a marked cell, and a note with a marked piece: the box is 15
// columns by 7 rows, centred in a 30 by 10 area at column 7, row 1.
TableView Fruit() {
  return {.title = "Fruit",
          .columns = {{"Name", 6}, {"N", 3, true}},
          .rows = {{{"apple"}, {"1"}}, {{"banana"}, {"22", true}}, {{"cherry"}, {"333"}}},
          .note = {{"*", true}, {" changed"}},
          .highlighted = 0};
}
constexpr Rect kArea{0, 0, 30, 10};
// The box's left column: (30 - 15) / 2, rounded down to 7. Changing a column width in Fruit moves
// it.
constexpr int kLeft = 7;

// A whole screen row of 30 cells: 7 blanks, the 15 of the box, and 8 more. The shadow's two
// columns lie in those 8 and must still read as blanks.
std::string Row(std::string_view box_row) {
  return std::string(kLeft, ' ') + std::string(box_row) + std::string(8, ' ');
}

// An overload beside the fixture's Caret for a terminal, giving a pair in the same (column, row)
// order for comparison.
std::optional<std::pair<int, int>> Caret(const TableBox& box) {
  const std::optional<CellPosition> at = box.CaretCell();
  if (!at) return std::nullopt;
  return std::pair{at->column, at->row};
}

TEST(TableBoxTest, DrawsHeadingsRowsAndNoteInColumns) {
  const TableView view = Fruit();
  const TableBox box(view, kArea);
  Screen screen(kArea.width, kArea.height);
  ColourScheme scheme;
  box.Draw(screen, scheme);
  EXPECT_NE(screen.RowText(1).find("Fruit"), std::string::npos);
  EXPECT_EQ(screen.RowText(2), Row("│ Name      N │"));
  EXPECT_EQ(screen.RowText(3), Row("│ apple     1 │"));
  EXPECT_EQ(screen.RowText(4), Row("│ banana   22 │"));
  EXPECT_EQ(screen.RowText(5), Row("│ cherry  333 │"));
  EXPECT_EQ(screen.RowText(6), Row("│ * changed   │"));
  EXPECT_EQ(screen.RowText(7), Row("└─────────────┘"));
  const Rect area = box.Area();
  // The box's 15 by 7 cells grow by two columns and one row for the shadow.
  EXPECT_EQ((std::array{area.left, area.top, area.width, area.height}),
            (std::array{kLeft, 1, 17, 8}))
      << "with its shadow";
  // The text begins after the frame and one blank, hence kLeft + 2. Row 3 is the first table row,
  // below the frame on row 1 and the headings on row 2.
  EXPECT_EQ(Caret(box), (std::pair{kLeft + 2, 3}));

  // The highlight spans the row inside the frame; a marked text is bright, and bold in the
  // monochrome look, on the highlight and off it.
  const Cell& highlighted = screen.At(kLeft + 1, 3);
  // kLeft + 1 and kLeft + 13 are the blanks just inside the frame, so the highlight must cover
  // more than the text.
  EXPECT_EQ(highlighted.bg, scheme[Role::FocusBg]);
  EXPECT_EQ(screen.At(kLeft + 13, 3).bg, scheme[Role::FocusBg]);
  // The numbers take kLeft + 10 to kLeft + 12. Column kLeft + 11 is thus a digit in both rows: the
  // middle of 333 and, one row up, the first digit of the marked 22.
  const Cell& plain = screen.At(kLeft + 11, 5);
  const Cell& marked = screen.At(kLeft + 11, 4);
  EXPECT_NE(marked.fg, plain.fg);
  EXPECT_GE(marked.fg, 8) << "a bright colour";
  EXPECT_TRUE(MonochromeOf(marked).bold || MonochromeOf(marked).underline);
  EXPECT_FALSE(MonochromeOf(plain).bold || MonochromeOf(plain).underline);
  EXPECT_EQ(screen.At(kLeft + 2, 6).fg, marked.fg) << "the note's mark looks like the table's";
  EXPECT_EQ(screen.At(kLeft + 4, 6).fg, plain.fg);

  TableView on_highlight = Fruit();
  on_highlight.highlighted = 1;
  const TableBox moved(on_highlight, kArea);
  // This draws over the first box on the same screen, so the cells to compare are fetched again
  // afterwards.
  moved.Draw(screen, scheme);
  const Cell& marked_highlighted = screen.At(kLeft + 11, 4);
  const Cell& plain_highlighted = screen.At(kLeft + 2, 4);
  EXPECT_NE(marked_highlighted.fg, plain_highlighted.fg);
  EXPECT_NE(MonochromeOf(marked_highlighted), MonochromeOf(plain_highlighted));
}

TEST(TableBoxTest, KeysMoveTheHighlightAndEnterOrEscAnswer) {
  struct Case {
    const char* what;
    int start;
    std::vector<KeyEvent> keys;
    int highlighted;
    std::optional<int> answer;  // of the last key
  };
  const KeyEvent down{.key = Key::Down};
  // All three rows fit, so a page less one row is a step of 2, from row 0 to row 2. The search for
  // B starts below row 2, wraps to the top and finds banana whatever the case. Esc leaves the
  // highlight where Down put it, yet answers kNoRowChosen.
  const Case cases[] = {
      {"Down", 0, {down}, 1, std::nullopt},
      {"Down stops at the last row", 2, {down}, 2, std::nullopt},
      {"Up stops at the first row", 0, {{.key = Key::Up}}, 0, std::nullopt},
      {"PgDn by a page less one row", 0, {{.key = Key::PageDown}}, 2, std::nullopt},
      {"PgUp", 2, {{.key = Key::PageUp}}, 0, std::nullopt},
      {"End", 0, {{.key = Key::End}}, 2, std::nullopt},
      {"Home", 2, {{.key = Key::Home}}, 0, std::nullopt},
      {"a letter, round from the highlight", 2, {{.ch = U'B'}}, 1, std::nullopt},
      {"a letter no row starts with", 1, {{.ch = U'z'}}, 1, std::nullopt},
      {"Alt and a letter", 0, {{.ch = U'c', .alt = true}}, 0, std::nullopt},
      {"Enter chooses", 0, {down, {.key = Key::Enter}}, 1, 1},
      {"Esc chooses nothing", 0, {down, {.key = Key::Esc}}, 1, kNoRowChosen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableView view = Fruit();
    view.highlighted = c.start;
    TableBox box(view, kArea);
    std::optional<int> answer;
    // Keys before the last only set up the state; their answers are overwritten.
    for (const KeyEvent& key : c.keys) answer = box.OnKey(key);
    EXPECT_EQ(box.highlighted(), c.highlighted);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(TableBoxTest, APressHighlightsAndADoubleClickChooses) {
  const TableView view = Fruit();
  TableBox box(view, kArea);
  const auto press = [](int column, int row) {
    return MouseEvent{.action = MouseAction::Press, .column = column, .row = row};
  };
  // Screen row 5 is table row 5 - 3 = 2, cherry.
  EXPECT_EQ(box.OnMouse(press(kLeft + 3, 5), false), std::nullopt);
  EXPECT_EQ(box.highlighted(), 2);
  EXPECT_EQ(box.OnMouse(press(kLeft + 3, 4), true), std::nullopt)
      << "a double click on another row only highlights it";
  EXPECT_EQ(box.highlighted(), 1);
  EXPECT_EQ(box.OnMouse(press(kLeft + 3, 4), true), 1);
  // The flag says double click, so a place wrongly taken for a row could both move the highlight
  // and give an answer.
  for (const MouseEvent& elsewhere : {press(kLeft + 3, 2), press(kLeft + 3, 6), press(kLeft, 4)}) {
    EXPECT_EQ(box.OnMouse(elsewhere, true), std::nullopt);
    EXPECT_EQ(box.highlighted(), 1) << "headings, note and frame are no rows";
  }
}

TEST(TableBoxTest, RowsBeyondTheAreaScrollIntoView) {
  TableView view = Fruit();
  view.rows.push_back({{"date"}, {"4"}});
  view.rows.push_back({{"elder"}, {"5"}});
  // Frame, headings and note take four of the seven rows, leaving screen rows 2 to 4 for the
  // table.
  TableBox box(view, {0, 0, 30, 7});  // room for three rows
  Screen screen(30, 7);
  box.OnKey({.key = Key::End});
  // With row 4 highlighted and three rows shown, the first one is 4 - 2 = 2.
  EXPECT_EQ(box.first_shown(), 2);
  box.Draw(screen, ColourScheme{});
  EXPECT_NE(screen.RowText(4).find("elder"), std::string::npos) << "the last row shown";
  EXPECT_EQ(Caret(box), (std::pair{kLeft + 2, 4}));
  box.OnKey({.key = Key::PageUp});
  // A page up moves by 3 - 1 = 2 rows, from 4 to 2.
  EXPECT_EQ(box.highlighted(), 2);
  box.OnKey({.key = Key::Home});
  EXPECT_EQ(box.first_shown(), 0);
}

// Down scrolls by one row at the first press past the last row shown, and Up at the first
// press above the first; the highlighted row is always on the screen.
TEST(TableBoxTest, TheFirstStepPastTheShownRowsScrollsByOne) {
  TableView view = Fruit();
  view.rows.push_back({{"date"}, {"4"}});
  view.rows.push_back({{"elder"}, {"5"}});
  TableBox box(view, {0, 0, 30, 7});  // room for three rows, on screen rows 2 to 4
  // Going down, row 3 is the first outside rows 0 to 2, so the view starts at 1. Going up from row
  // 4, rows 3 and 2 are still shown, and only the step to row 1 scrolls.
  const struct {
    Key key;
    int highlighted;
    int first_shown;
  } steps[] = {
      {Key::Down, 1, 0}, {Key::Down, 2, 0}, {Key::Down, 3, 1}, {Key::Down, 4, 2},
      {Key::Up, 3, 2},   {Key::Up, 2, 2},   {Key::Up, 1, 1},   {Key::Up, 0, 0},
  };
  for (const auto& step : steps) {
    box.OnKey({.key = step.key});
    SCOPED_TRACE(step.highlighted);
    EXPECT_EQ(box.highlighted(), step.highlighted);
    EXPECT_EQ(box.first_shown(), step.first_shown);
    EXPECT_EQ(Caret(box), (std::pair{kLeft + 2, 2 + step.highlighted - step.first_shown}));
  }
}

// A click on a heading sorts by its column, again the other way; F3 moves the sort to the next
// column and Shift+F3 turns it. Numbers sort by value, texts whatever their case, and the
// highlight and the answer stay with the row, whichever place it takes.
TEST(TableBoxTest, RowsSortByAHeadingClickedOrByF3EitherWay) {
  TableView view = Fruit();
  // The capital D would sort before the small letters by character code, and as text 4 would come
  // after 333, so this row tells both kinds of comparison apart. The box is now 8 rows high, but
  // (10 - 8) / 2 keeps its top on row 1.
  view.rows.push_back({{"Date"}, {"4"}});
  TableBox box(view, kArea);
  Screen screen(kArea.width, kArea.height);
  constexpr int kHeadingRow = 2;
  constexpr int kNameHeading = kLeft + 2;
  // Frame, blank, six cells of Name and a gap of two come before the number column.
  constexpr int kNumberHeading = kLeft + 10;
  const auto click = [&](int column) {
    return box.OnMouse({.action = MouseAction::Press, .column = column, .row = kHeadingRow}, false);
  };
  const auto f3 = [&](bool shift) { return box.OnKey({.key = Key::F3, .shift = shift}); };
  struct Step {
    const char* what;
    std::function<std::optional<int>()> act;
    std::array<const char*, 4> names;  // from the top down
    int arrow_column;
    std::uint8_t arrow;
  };
  // The steps share one box, so each starts from the sort the one before left. From N, the last
  // column, F3 wraps to Name, and it sorts upwards though N was sorted downwards.
  const Step steps[] = {
      {"a click on Name",
       [&] { return click(kNameHeading + 1); },
       {"apple", "banana", "cherry", "Date"},
       kNameHeading + 4,
       glyph::kArrowUp},
      {"Name again",
       [&] { return click(kNameHeading); },
       {"Date", "cherry", "banana", "apple"},
       kNameHeading + 4,
       glyph::kArrowDown},
      {"a click on N",
       [&] { return click(kNumberHeading + 2); },
       {"apple", "Date", "banana", "cherry"},
       kNumberHeading + 1,
       glyph::kArrowUp},
      {"N again",
       [&] { return click(kNumberHeading + 2); },
       {"cherry", "banana", "Date", "apple"},
       kNumberHeading + 1,
       glyph::kArrowDown},
      {"F3, to the next column round",
       [&] { return f3(false); },
       {"apple", "banana", "cherry", "Date"},
       kNameHeading + 4,
       glyph::kArrowUp},
      {"F3 again",
       [&] { return f3(false); },
       {"apple", "Date", "banana", "cherry"},
       kNumberHeading + 1,
       glyph::kArrowUp},
      {"Shift+F3",
       [&] { return f3(true); },
       {"cherry", "banana", "Date", "apple"},
       kNumberHeading + 1,
       glyph::kArrowDown},
      {"Shift+F3 again",
       [&] { return f3(true); },
       {"apple", "Date", "banana", "cherry"},
       kNumberHeading + 1,
       glyph::kArrowUp},
  };
  // Chosen before any sorting, banana then moves between the second and third places as the steps
  // reorder the rows.
  box.OnKey({.key = Key::Down});  // banana
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.act(), std::nullopt);
    box.Draw(screen, ColourScheme{});
    // If banana is not found, -1 makes the caret check below fail too.
    int banana_at = -1;
    for (int i = 0; i < 4; ++i) {
      const std::string row = screen.RowText(kHeadingRow + 1 + i);
      EXPECT_NE(row.find(std::string("│ ") + step.names[i]), std::string::npos) << row;
      if (std::string_view(step.names[i]) == "banana") banana_at = i;
    }
    EXPECT_EQ(screen.At(step.arrow_column, kHeadingRow).glyph, step.arrow);
    // highlighted() counts rows as the view lists them, not as they stand on the screen.
    EXPECT_EQ(box.highlighted(), 1) << "the highlight stays with banana";
    EXPECT_EQ(Caret(box), (std::pair{kLeft + 2, kHeadingRow + 1 + banana_at}));
  }
  EXPECT_EQ(box.OnKey({.key = Key::Down}), std::nullopt);
  EXPECT_EQ(box.OnKey({.key = Key::Enter}), 2)
      << "the row below banana: cherry, as the view has it";
  // Cherry is highlighted here, so the first double click only moves the highlight to apple and
  // the second one answers.
  EXPECT_EQ(box.OnMouse({.action = MouseAction::Press, .column = kLeft + 3, .row = 3}, true),
            std::nullopt);
  EXPECT_EQ(box.OnMouse({.action = MouseAction::Press, .column = kLeft + 3, .row = 3}, true), 0)
      << "a double click on the top row: apple";
}

// A key the program binds runs its procedure on its form only; the procedure's table box is
// modal and answers with the row chosen.
struct Chosen {
  std::vector<int> answers;
};

void ChooseFruit(Runtime& runtime) {
  // Each opening gets a fresh view, so the highlight starts at apple again.
  const TableView view = Fruit();
  runtime.ProgramData<Chosen>().answers.push_back(runtime.ChooseRow(view));
}

constexpr ControlDesign kControls[] = {{"cbOk", Kind::CommandButton, 0, "&Ok", {1, 1, 8, 3}, 0}};
constexpr FormDesign kBound{{"Bound", "BOUND", "Bound", {0, 0, 40, 10}}, kControls, {}};
constexpr FormDesign kOther{{"Other", "OTHER", "Other", {40, 0, 40, 10}}, kControls, {}};

TEST(TableBoxTest, ABoundKeyOpensTheBoxAndGetsTheRowChosen) {
  // Centred on the 80x25 screen: columns 32 to 46, the rows from row 11.
  constexpr int kFirstRow = 11;
  // The box starts at column (80 - 15) / 2 = 32, and its text two cells further in.
  constexpr int kTextColumn = 34;
  tests::InMemoryRuntime<Chosen> run;
  run.runtime.SetKeyProcedure(kBound, {.key = Key::F2}, &ChooseFruit);
  // F6 brings the bound form back to the front, so only the second F2 opens a box.
  run.terminal.AtIdle([&] {
    run.runtime.ShowForm(kOther);
    run.terminal.Key(Key::F2);  // the other form is in front: nothing
    run.terminal.Key(Key::F6);
    run.terminal.Key(Key::F2);
  });
  run.terminal.AtIdle([&] {
    // The procedure is still waiting inside ChooseRow, so nothing has been stored yet.
    EXPECT_TRUE(run.data.answers.empty());
    EXPECT_NE(run.terminal.RowText(kFirstRow).find("apple     1"), std::string::npos);
    run.terminal.Key(Key::Down);
    run.terminal.Key(Key::Enter);
    // The first box has answered 1 by now; this one is closed by Esc, and the F2 after that opens
    // a third for the next step.
    run.terminal.Key(Key::F2);
    run.terminal.Key(Key::Esc);
    run.terminal.Key(Key::F2);
  });
  run.terminal.AtIdle([&] {
    ASSERT_NE(run.terminal.RowText(kFirstRow + 2).find("cherry"), std::string::npos);
    run.terminal.DoubleClick(kTextColumn, kFirstRow + 2);
  });
  run.terminal.AtIdle(
      [&] { EXPECT_EQ(run.terminal.RowText(kFirstRow).find("apple"), std::string::npos); });
  EXPECT_EQ(run.runtime.Run(kBound), kRunInputEnded);
  // One answer for each box, in order: Enter on banana, Esc, and the double click on cherry.
  EXPECT_EQ(run.data.answers, (std::vector<int>{1, kNoRowChosen, 2}));
}

}  // namespace
}  // namespace rt::testing
