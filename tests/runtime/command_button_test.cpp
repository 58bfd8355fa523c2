/*
 * Runs small forms in an in-memory terminal and checks how command buttons are drawn and what
 * clicks them. Input is queued before the form runs, and the run ends when it is used up. The
 * bound events land in a journal as text such as "A2 click", which the tests compare whole, so an
 * extra event or a wrong order fails as well as a missing one.
 */
#include "runtime/forms/controls/command_button.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// The form's client area starts at screen cell (1, 1); the buttons sit on rows 2..4.
constexpr ControlDesign kControls[] = {
    {"cbGo", Kind::CommandButton, 0, "&Go", {2, 1, 10, 3}, 0},
    {"cbStop", Kind::CommandButton, 0, "S&top && wait", {14, 1, 16, 3}, 1},
};
// The number counts the form's controls from 1, so 'A', 2 is cbStop and is journalled as "A2".
constexpr EventBinding kBindings[] = {
    Bind<'A', 1, Event::Click>(),
    Bind<'A', 1, Event::GotFocus>(),
    Bind<'A', 2, Event::Click>(),
    Bind<'A', 2, Event::GotFocus>(),
};
constexpr FormDesign kForm{{"Buttons", "BUTTONS", "Buttons", {0, 0, 40, 10}}, kControls, kBindings};

class CommandButtonTest : public RuntimeTest {};

// Screen columns are the design's plus one: cbGo at 2 starts at 3. "Go" leaves 6 of the 8 inner
// cells, 3 on each side, which puts the G at column 7. "Stop & wait" leaves 3 of 14, and the odd
// one goes to the right.
TEST_F(CommandButtonTest, DrawsFramedCentredCaptionAndShowsFocusOnTheCaptionRow) {
  RunToEnd(kForm);
  EXPECT_EQ(Cells(terminal, 3, 2, 10), "┌────────┐");
  EXPECT_EQ(Cells(terminal, 3, 3, 10), "│   Go   │");
  EXPECT_EQ(Cells(terminal, 3, 4, 10), "└────────┘");
  EXPECT_EQ(Cells(terminal, 15, 3, 16), "│ Stop & wait  │");
  // cbGo has the focus: its caption row is in the focus colours, its access key in yellow.
  EXPECT_EQ(terminal.At(4, 3), (Cell{' ', 15, 1}));
  EXPECT_EQ(terminal.At(7, 3), (Cell{'G', 14, 1}));
  EXPECT_EQ(terminal.At(8, 3), (Cell{'o', 15, 1}));
  // The frame keeps the form colours even on the caption row; the focus colours only the inside.
  EXPECT_EQ(terminal.At(3, 3), (Cell{0xB3, 0, 7}));
  // cbStop has not: form colours, access key in red.
  EXPECT_EQ(terminal.At(17, 3), (Cell{'S', 0, 7}));
  EXPECT_EQ(terminal.At(18, 3), (Cell{'t', 4, 7}));
  EXPECT_EQ(Caret(terminal), (std::pair{7, 3}));  // on the focused button's first letter
}

// `events` lists what follows the first focus; empty means that the input did nothing to either
// button.
struct ClickCase {
  const char* what;
  std::function<void(MemoryTerminal&)> script;
  std::vector<std::string> events;
};

TEST_F(CommandButtonTest, ClicksByKeyAndByMouse) {
  const ClickCase cases[] = {
      {"Enter", [](MemoryTerminal& t) { t.Key(Key::Enter); }, {"A1 click"}},
      {"Space", [](MemoryTerminal& t) { t.Char(' '); }, {"A1 click"}},
      {"Enter with Alt", [](MemoryTerminal& t) { t.Key(Key::Enter, kAlt); }, {}},
      {"other letters", [](MemoryTerminal& t) { t.Type("xg"); }, {}},
      {"access key, focus first",
       [](MemoryTerminal& t) { t.Char('t', kAlt); },
       {"A2 got focus", "A2 click"}},
      {"click", [](MemoryTerminal& t) { t.Click(20, 3); }, {"A2 got focus", "A2 click"}},
      {"release elsewhere",
       [](MemoryTerminal& t) {
         // The press alone moves the focus; the click waits for a release on the same button.
         t.Mouse(MouseAction::Press, 20, 3);
         t.Mouse(MouseAction::Drag, 20, 8);
         t.Mouse(MouseAction::Release, 20, 8);
       },
       {"A2 got focus"}},
      {"release on the other button",
       [](MemoryTerminal& t) {
         // Column 5 is on cbGo, which neither clicks nor takes the focus back, since the press was
         // not on it.
         t.Mouse(MouseAction::Press, 20, 3);
         t.Mouse(MouseAction::Release, 5, 3);
       },
       {"A2 got focus"}},
      {"press elsewhere, release on it",
       [](MemoryTerminal& t) {
         // Row 8 is below both buttons, so there is no press for the release to complete.
         t.Mouse(MouseAction::Press, 20, 8);
         t.Mouse(MouseAction::Release, 20, 3);
       },
       {}},
      {"right button", [](MemoryTerminal& t) { t.Click(20, 3, 2); }, {}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new runtime for each case, so that focus and journal do not carry over from the one
    // before.
    tests::InMemoryRuntime<Journal> run;
    c.script(run.terminal);
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    // cbGo is first in the tab order and gets the focus as the form opens, before any input.
    std::vector<std::string> expected = {"A1 got focus"};
    expected.insert(expected.end(), c.events.begin(), c.events.end());
    EXPECT_EQ(run.data.events, expected);
  }
}

constexpr ControlDesign kDialogControls[] = {
    {"tbName", Kind::TextBox, 0, "", {2, 1, 10, 3}, 0},
    {"cbOk", Kind::CommandButton, 0, "OK", {14, 1, 10, 3}, 1, -1, -1, {.default_button = true}},
    {"cbCancel",
     Kind::CommandButton,
     0,
     "Cancel",
     {26, 1, 10, 3},
     2,
     -1,
     -1,
     {.cancel_button = true}},
};
// The text box, number 1, has no binding, so its focus leaves no trace in the journal.
constexpr EventBinding kDialogBindings[] = {Bind<'D', 2, Event::Click>(),
                                            Bind<'D', 3, Event::Click>()};
constexpr FormDesign kDialog{
    {"Dialog", "DIALOG", "Dialog", {0, 0, 40, 10}}, kDialogControls, kDialogBindings};

// The focus starts on tbName and must stay there through the first two clicks. Shift+Tab then
// wraps round to cbCancel; had Esc moved the focus to cbCancel, it would reach cbOk and the last
// event would be "D2 click".
TEST_F(CommandButtonTest, EnterAndEscClickTheDefaultAndCancelButtonsFromAnywhere) {
  terminal.Key(Key::Enter);
  terminal.Key(Key::Esc);
  terminal.Key(Key::Tab, kShift);  // the focus on cbCancel: Enter clicks it, not the default
  terminal.Key(Key::Enter);
  RunToEnd(kDialog);
  EXPECT_EQ(events(), (std::vector<std::string>{"D2 click", "D3 click", "D3 click"}));
}

}  // namespace
}  // namespace rt::testing
