/*
 * Checks what keys, typed text and the mouse do to a text box's text, caret and selection, and how
 * the box is drawn. The table of editing cases queues its keys, runs the form and reads the
 * outcome back through the runtime's properties. The fixture tests look at the form in the middle
 * of a run: the callbacks given to AtIdle take turns, one each time the queued input is used up,
 * and a callback checks the present state before it queues input for the next. Both kinds share
 * one form of two boxes, where the first starts with the focus.
 */
#include "runtime/forms/controls/text_box.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// Declared ahead because kBindings needs its address, while its body needs kForm, which holds
// kBindings.
void SelectAll(Runtime& runtime);

// Box 1 spans screen columns 2..11 and rows 2..4: eight text cells from column 3 on row 3.
constexpr ControlDesign kControls[] = {
    {"tbA", Kind::TextBox, 0, "", {1, 1, 10, 3}, 0},
    {"tbB", Kind::TextBox, 0, "start", {12, 1, 10, 3}, 1, 1, 3},
};
// Places count the controls from 1, so 2 is tbB; tbA gets the focus without its selection being
// touched.
constexpr EventBinding kBindings[] = {{2, Event::GotFocus, &SelectAll}};
constexpr FormDesign kForm{{"Boxes", "BOXES", "Boxes", {0, 0, 30, 8}}, kControls, kBindings};

void SelectAll(Runtime& runtime) {
  // Only the length is set, so the selection runs from wherever SelStart stands: with the start at
  // 0, a length of 5 covers the whole of "start".
  const int length = static_cast<int>(runtime.GetProperty(kForm, 2, TextProperty::Text).size());
  runtime.SetProperty(kForm, 2, NumberProperty::SelLength, length);
}

struct EditCase {
  const char* what;
  std::string text;
  int sel_start;
  int sel_length;
  std::function<void(MemoryTerminal&)> keys;
  std::string after;
  // The start is the lower end of the selection whichever way it was made: Shift+Left twice from 3
  // gives start 1 and length 2.
  int start_after;
  int length_after;
};

TEST(TextBoxTest, Editing) {
  using T = MemoryTerminal;
  const EditCase cases[] = {
      {"type at the caret", "abc", 1, 0, [](T& t) { t.Type("xy"); }, "axybc", 3, 0},
      {"type over the selection", "abcdef", 1, 3, [](T& t) { t.Type("Z"); }, "aZef", 2, 0},
      {"Backspace", "abc", 1, 0, [](T& t) { t.Key(Key::Backspace); }, "bc", 0, 0},
      {"Backspace at 0", "abc", 0, 0, [](T& t) { t.Key(Key::Backspace); }, "abc", 0, 0},
      {"Backspace deletes the selection", "abcdef", 1, 3, [](T& t) { t.Key(Key::Backspace); },
       "aef", 1, 0},
      {"Delete", "abc", 1, 0, [](T& t) { t.Key(Key::Delete); }, "ac", 1, 0},
      {"Delete at the end", "abc", 3, 0, [](T& t) { t.Key(Key::Delete); }, "abc", 3, 0},
      {"Delete deletes the selection", "abcdef", 1, 3, [](T& t) { t.Key(Key::Delete); }, "aef", 1,
       0},
      {"Left and Right stop at the ends", "ab", 0, 0,
       [](T& t) {
         // Left has nowhere to go from 0; the Rights then reach 1 and 2, and the third must stay
         // at 2, the end of "ab".
         t.Key(Key::Left);
         t.Key(Key::Right);
         t.Key(Key::Right);
         t.Key(Key::Right);
       },
       "ab", 2, 0},
      {"Home and End", "abc", 1, 0,
       [](T& t) {
         // Each typed mark shows where the key before it put the caret: "abc!" after End, then
         // "^abc!" after Home.
         t.Key(Key::End);
         t.Type("!");
         t.Key(Key::Home);
         t.Type("^");
       },
       "^abc!", 1, 0},
      {"Shift+Left extends backwards", "abc", 3, 0,
       [](T& t) {
         t.Key(Key::Left, kShift);
         t.Key(Key::Left, kShift);
       },
       "abc", 1, 2},
      {"Shift+End and Shift+Home", "abcd", 2, 0,
       [](T& t) {
         // Both keys extend from the same anchor at 2: End selects 2 to 4, then Home turns the
         // selection round to 0 to 2 and lets go of "cd".
         t.Key(Key::End, kShift);
         t.Key(Key::Home, kShift);
       },
       "abcd", 0, 2},
      {"Left collapses a selection to its start", "abcdef", 1, 3, [](T& t) { t.Key(Key::Left); },
       "abcdef", 1, 0},
      {"Right collapses a selection to its end", "abcdef", 1, 3, [](T& t) { t.Key(Key::Right); },
       "abcdef", 4, 0},
      {"a selection made backwards is replaced too", "abcdef", 4, 0,
       [](T& t) {
         // Selects "cd" from its end, leaving the caret at 2; the dash must replace both
         // characters and leave the caret after itself, at 3.
         t.Key(Key::Left, kShift);
         t.Key(Key::Left, kShift);
         t.Type("-");
       },
       "ab-ef", 3, 0},
      {"characters of code page 437 are stored as its bytes", "", 0, 0, [](T& t) { t.Type("é☺½"); },
       "\x82\x01\xAB", 3, 0},
      {"characters outside code page 437 are dropped", "", 0, 0, [](T& t) { t.Type("a€\u4E2Db"); },
       "ab", 2, 0},
      {"Ctrl and Alt letters are not typed", "", 0, 0,
       [](T& t) {
         // A q let through with Ctrl or Alt would stand before the Q in the expected text.
         t.Char('q', kCtrl);
         t.Char('q', kAlt);
         t.Char('Q', kShift);
       },
       "Q", 1, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    tests::InMemoryRuntime<> run;
    // The text goes in before the selection, whose start and length count its characters. The keys
    // are queued before Run, which works through them and returns kRunInputEnded when none are
    // left.
    run.runtime.SetProperty(kForm, 1, TextProperty::Text, c.text);
    run.runtime.SetProperty(kForm, 1, NumberProperty::SelStart, c.sel_start);
    run.runtime.SetProperty(kForm, 1, NumberProperty::SelLength, c.sel_length);
    c.keys(run.terminal);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    EXPECT_EQ(run.runtime.GetProperty(kForm, 1, TextProperty::Text), c.after);
    EXPECT_EQ(run.runtime.GetProperty(kForm, 1, NumberProperty::SelStart), c.start_after);
    EXPECT_EQ(run.runtime.GetProperty(kForm, 1, NumberProperty::SelLength), c.length_after);
  }
}

class TextBoxDrawingTest : public RuntimeTest {};

TEST_F(TextBoxDrawingTest, ScrollsToKeepTheCaretInView) {
  terminal.Type("abcdefghijkl");
  terminal.AtIdle([&] {
    // Twelve characters in eight cells: the caret's cell after the last one.
    EXPECT_EQ(Cells(terminal, 2, 3, 10), "│fghijkl │");
    // The caret stands at 12 and must have a cell of its own, so the view starts at character 12 -
    // 7 = 5, the f, and the caret is in the last cell, column 3 + 7 = 10.
    EXPECT_EQ(Caret(terminal), std::pair(10, 3));
    terminal.Key(Key::Home);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 3, 10), "│abcdefgh│");
    EXPECT_EQ(Caret(terminal), std::pair(3, 3));
    // The first seven steps stay in view; the eighth takes the caret to 8, one past the last cell,
    // and scrolls the text by a single character.
    for (int i = 0; i < 8; ++i) terminal.Key(Key::Right);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 3, 10), "│bcdefghi│");
    EXPECT_EQ(Caret(terminal), std::pair(10, 3));
    terminal.Key(Key::End);
    // End scrolls the view to start at 5 again. Six characters remain after the deletions, and a
    // view left at 5 would show only the f.
    for (int i = 0; i < 6; ++i) terminal.Key(Key::Backspace);
  });
  terminal.AtIdle([&] {
    // The shortened text pulls back into the box.
    EXPECT_EQ(Cells(terminal, 2, 3, 10), "│abcdef  │");
    EXPECT_EQ(Caret(terminal), std::pair(9, 3));
  });
  RunToEnd(kForm);
}

TEST_F(TextBoxDrawingTest, ShowsTheSelectionReversedOnlyWhileFocused) {
  runtime.SetProperty(kForm, 1, TextProperty::Text, "abcd");
  runtime.SetProperty(kForm, 1, NumberProperty::SelStart, 1);
  runtime.SetProperty(kForm, 1, NumberProperty::SelLength, 2);
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 2, 2, 10), "┌────────┐");
    EXPECT_EQ(Cells(terminal, 2, 3, 10), "│abcd    │");
    EXPECT_EQ(Cells(terminal, 2, 4, 10), "└────────┘");
    EXPECT_EQ(terminal.At(3, 3), (Cell{'a', 0, 7}));
    // Characters 1 and 2 are selected, on columns 4 and 5; their two colours are swapped against
    // the 0 on 7 of the rest of the box.
    EXPECT_EQ(terminal.At(4, 3), (Cell{'b', 7, 0}));
    EXPECT_EQ(terminal.At(5, 3), (Cell{'c', 7, 0}));
    EXPECT_EQ(terminal.At(6, 3), (Cell{'d', 0, 7}));
    // The caret is drawn at the end of the selection: 3 + 1 + 2 = 6.
    EXPECT_EQ(Caret(terminal), std::pair(6, 3));
    // tbB's own colours; its got-focus procedure selects its whole text.
    EXPECT_EQ(terminal.At(14, 3), (Cell{'s', 1, 3}));
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    // The selection of tbA loses its reversed colours with the focus, while tbB, whose text starts
    // on column 14, now shows all five characters reversed and the caret behind them.
    EXPECT_EQ(terminal.At(4, 3), (Cell{'b', 0, 7}));
    EXPECT_EQ(terminal.At(14, 3), (Cell{'s', 3, 1}));
    EXPECT_EQ(terminal.At(18, 3), (Cell{'t', 3, 1}));
    EXPECT_EQ(terminal.At(19, 3), (Cell{' ', 1, 3}));
    EXPECT_EQ(Caret(terminal), std::pair(19, 3));
  });
  RunToEnd(kForm);
}

TEST_F(TextBoxDrawingTest, ATypedCharacterChangesOnlyItsCell) {
  runtime.SetProperty(kForm, 1, TextProperty::Text, "ab");
  runtime.SetProperty(kForm, 1, NumberProperty::SelStart, 2);
  terminal.AtIdle([&] { terminal.Type("c"); });
  terminal.AtIdle([&] {
    // Redrawing the whole box with the same contents must not count as change; the caret's move
    // from column 5 to 6 does not count either.
    EXPECT_EQ(terminal.changed_cells(), 1);
    EXPECT_EQ(terminal.At(5, 3), (Cell{'c', 0, 7}));
    EXPECT_EQ(Caret(terminal), std::pair(6, 3));
  });
  RunToEnd(kForm);
}

TEST_F(TextBoxDrawingTest, MousePutsTheCaretAndDragSelects) {
  runtime.SetProperty(kForm, 1, TextProperty::Text, "abcdef");
  terminal.Click(5, 3);
  terminal.AtIdle([&] {
    // Column 5 is two cells right of the first text cell, so the caret goes to 2.
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 2);
    terminal.Click(11, 3);  // past the end of the text
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 6);
    // Shift keeps the anchor at 6 and moves the caret to column 4, character 1, which selects 1 to
    // 6.
    terminal.Click(4, 3, 0, kShift);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 1);
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelLength), 5);
    // A press without Shift drops the old selection and sets a new anchor at 0. The last drag, to
    // column 6, decides the length: 6 - 3 = 3.
    terminal.Mouse(MouseAction::Press, 3, 3);
    terminal.Mouse(MouseAction::Drag, 5, 3);
    terminal.Mouse(MouseAction::Drag, 6, 3);
    terminal.Mouse(MouseAction::Release, 6, 3);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelStart), 0);
    EXPECT_EQ(runtime.GetProperty(kForm, 1, NumberProperty::SelLength), 3);
  });
  RunToEnd(kForm);
}

TEST_F(TextBoxDrawingTest, AClickThatGivesTheFocusPlacesTheCaretAfterTheGotFocusProcedure) {
  terminal.Click(16, 3);
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.FocusedPlace(kForm), 2);
    // SelectAll alone would leave start 0 and length 5. Start 2, from column 16 - 14, and length 0
    // show that the click was applied after it.
    EXPECT_EQ(runtime.GetProperty(kForm, 2, NumberProperty::SelStart), 2);
    EXPECT_EQ(runtime.GetProperty(kForm, 2, NumberProperty::SelLength), 0);
  });
  RunToEnd(kForm);
}

}  // namespace
}  // namespace rt::testing
