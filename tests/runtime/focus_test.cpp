// Tab order, access keys of labels, and which control has the focus as forms are shown,
// activated, hidden and clicked.
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

void ShowOther(Runtime& runtime);

constexpr Switches kHidden{.visible = false};
constexpr Switches kDisabled{.enabled = false};

// Client area from screen cell (1, 1).
constexpr ControlDesign kControls[] = {
    {"lbList", Kind::ListBox, 0, "", {1, 0, 10, 4}, 0},        // 1
    {"tbA", Kind::TextBox, 0, "", {12, 0, 8, 3}, 1},           // 2
    {"lblName", Kind::Label, 0, "&Name", {21, 0, 6, 1}, 2},    // 3
    {"tbC", Kind::TextBox, 0, "", {21, 1, 8, 3}, 4},           // 4
    {"tbB", Kind::TextBox, 0, "", {30, 1, 8, 3}, 3},           // 5
    {"cbOk", Kind::CommandButton, 0, "&Ok", {1, 5, 8, 3}, 5},  // 6
    {"tbHidden", Kind::TextBox, 0, "", {10, 5, 8, 3}, 6, -1, -1, kHidden},
    {"tbLoose", Kind::TextBox, 0, "", {19, 5, 8, 3}},  // 8: not in tab order
    {"cbOff", Kind::CommandButton, 0, "O&ff", {28, 5, 8, 3}, 7, -1, -1, kDisabled},
    {"cbOther", Kind::CommandButton, 0, "Ot&her", {1, 9, 10, 3}, 8},  // 10
};
// Places 3, 7 and 9 have no got-focus binding: they are the label, the hidden box and the disabled
// button, which the Tab key skips.
constexpr EventBinding kBindings[] = {
    Bind<'A', 1, Event::GotFocus>(),  Bind<'A', 2, Event::GotFocus>(),
    Bind<'A', 4, Event::GotFocus>(),  Bind<'A', 5, Event::GotFocus>(),
    Bind<'A', 6, Event::GotFocus>(),  Bind<'A', 8, Event::GotFocus>(),
    Bind<'A', 10, Event::GotFocus>(), {10, Event::Click, &ShowOther},
};
constexpr FormDesign kForm{{"Focus", "FOCUS", "Focus", {0, 0, 42, 14}}, kControls, kBindings};

constexpr ControlDesign kOtherControls[] = {
    {"tbX", Kind::TextBox, 0, "", {1, 0, 8, 3}, 0},
    {"tbY", Kind::TextBox, 0, "", {10, 0, 8, 3}, 1},
    {"cbGo", Kind::CommandButton, 0, "&Go", {1, 3, 8, 3}, 2},
};
constexpr EventBinding kOtherBindings[] = {
    Bind<'B', 1, Event::GotFocus>(),
    Bind<'B', 2, Event::GotFocus>(),
    Bind<'B', 3, Event::GotFocus>(),
    Bind<'B', 3, Event::Click>(),
};
// Beside the first form, with cells of its own from column 44.
constexpr FormDesign kOther{
    {"Other", "OTHER", "Other", {44, 0, 30, 9}}, kOtherControls, kOtherBindings};

// Reached by Alt+H, the access key of cbOther. That button takes the focus before its click, so
// kForm's focus is then on place 10.
void ShowOther(Runtime& runtime) {
  runtime.ShowForm(kOther);
}

// The script queues input before the run starts; focused is the place in kForm expected to have
// the focus when that input is used up.
struct Case {
  const char* what;
  std::function<void(MemoryTerminal&)> script;
  int focused;
};

// By tab position the round is 1, 2, 5, 4, 6, 10, followed by 8, which has no position, and then 1
// again. The expected places below count along this round.
TEST(FocusTest, TabOrderByTabPositionSkippingLabelsHiddenAndDisabledControls) {
  const Case cases[] = {
      {"at start", [](MemoryTerminal&) {}, 1},
      {"Tab", [](MemoryTerminal& t) { t.Key(Key::Tab); }, 2},
      {"tab position, not design order",
       [](MemoryTerminal& t) {
         // The second Tab passes the label at position 2 and reaches tbB at position 3, although
         // tbC stands before it in the table.
         t.Key(Key::Tab);
         t.Key(Key::Tab);
       },
       5},
      {"four Tabs",
       [](MemoryTerminal& t) {
         for (int i = 0; i < 4; ++i) t.Key(Key::Tab);
       },
       6},
      {"untabbed controls come last, in design order",
       [](MemoryTerminal& t) {
         for (int i = 0; i < 6; ++i) t.Key(Key::Tab);
       },
       8},
      {"back round to the first",
       [](MemoryTerminal& t) {
         for (int i = 0; i < 7; ++i) t.Key(Key::Tab);
       },
       1},
      {"Shift+Tab from the first", [](MemoryTerminal& t) { t.Key(Key::Tab, kShift); }, 8},
      {"label access key: the next in tab order", [](MemoryTerminal& t) { t.Char('n', kAlt); }, 5},
      {"a click on a label", [](MemoryTerminal& t) { t.Click(23, 1); }, 1},
      {"a click on a disabled button", [](MemoryTerminal& t) { t.Click(31, 7); }, 1},
      {"a click on an untabbed box", [](MemoryTerminal& t) { t.Click(22, 7); }, 8},
      {"Tab from an untabbed box",
       [](MemoryTerminal& t) {
         // tbLoose covers screen columns 20 to 27 and rows 6 to 8, so (22, 7) lies inside it. It
         // is last in the round, and Tab wraps to the first control.
         t.Click(22, 7);
         t.Key(Key::Tab);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A runtime of its own for each case, so that no focus or leftover input carries over to the
    // next.
    tests::InMemoryRuntime<Journal> run;
    c.script(run.terminal);
    // Running out of input ends the run with the form still loaded, so its focus can be read
    // afterwards.
    ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
    EXPECT_EQ(run.runtime.FocusedPlace(kForm), c.focused);
  }
}

class FormFocusTest : public RuntimeTest {
 protected:
  // Both forms shown, the first one active.
  void ShowBoth() {
    // Alt+H shows kOther and makes it active, then F6 switches back. The journal gets "A10 got
    // focus", "B1 got focus" and "A10 got focus" from this.
    terminal.Char('h', kAlt);
    terminal.Key(Key::F6);
  }
};

TEST_F(FormFocusTest, EachFormKeepsItsFocusAcrossActivation) {
  ShowBoth();
  terminal.Click(13, 2);  // the first form's focus on tbA
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.ActiveForm(), &kForm);
    EXPECT_EQ(runtime.FocusedPlace(kForm), 2);
    // From kForm: F6 logs B1, Tab logs B2, and F6 back logs A2, the place the click had focused.
    terminal.Key(Key::F6);
    terminal.Key(Key::Tab);  // the other form's focus on tbY
    terminal.Key(Key::F6);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.ActiveForm(), &kForm);
    EXPECT_EQ(runtime.FocusedPlace(kForm), 2);
    // Row 0 of kOther, whose columns are 44 to 73. No control is hit, so the form comes back with
    // the focus it had, on tbY.
    terminal.Click(60, 0);  // the other form's title bar
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.ActiveForm(), &kOther);
    EXPECT_EQ(runtime.FocusedPlace(kOther), 2);
  });
  RunToEnd(kForm);
  EXPECT_EQ(events(), (std::vector<std::string>{"A1 got focus", "A10 got focus", "B1 got focus",
                                                "A10 got focus", "A2 got focus", "B1 got focus",
                                                "B2 got focus", "A2 got focus", "B2 got focus"}));
}

TEST_F(FormFocusTest, AClickOnAnInactiveFormActivatesItAndActsOnTheControl) {
  ShowBoth();
  terminal.AtIdle([&] {
    // Drops what the start and ShowBoth logged, leaving just the effects of the click.
    events().clear();
    terminal.Click(47, 5);  // the other form's Go button
  });
  RunToEnd(kForm);
  EXPECT_EQ(runtime.ActiveForm(), &kOther);
  // The active form is last in the list; before the click kForm was.
  EXPECT_EQ(runtime.ShownForms(), (std::vector<const FormDesign*>{&kForm, &kOther}));
  // Activation first gives the focus back to place 1, where it was; only then does the click move
  // it to the button and press it.
  EXPECT_EQ(events(), (std::vector<std::string>{"B1 got focus", "B3 got focus", "B3 click"}));
}

TEST_F(FormFocusTest, ShowFormFocusesTheFirstControlEvenWhenShownAlready) {
  ShowBoth();
  terminal.AtIdle([&] {
    // The form is already shown, so this only activates it and puts the focus on its first
    // control.
    runtime.ShowForm(kOther);
    EXPECT_EQ(runtime.ActiveForm(), &kOther);
    terminal.Key(Key::Tab);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.FocusedPlace(kOther), 2);
    // The focus goes from 2 back to 1 before the call returns, whereas switching with F6 would
    // have kept it on 2.
    runtime.ShowForm(kOther);
    EXPECT_EQ(runtime.FocusedPlace(kOther), 1);
  });
  RunToEnd(kForm);
}

TEST_F(FormFocusTest, HidingTheActiveFormGivesTheFocusBackToTheOneBelow) {
  ShowBoth();
  terminal.AtIdle([&] {
    terminal.Key(Key::F6);  // the other form on top again
  });
  terminal.AtIdle([&] {
    events().clear();
    // kForm takes over with the focus it had, on the button that opened kOther. Hiding does not
    // unload, so kOther stays loaded.
    runtime.HideForm(kOther);
    EXPECT_EQ(runtime.ActiveForm(), &kForm);
    EXPECT_EQ(runtime.FocusedPlace(kForm), 10);
    EXPECT_TRUE(runtime.IsLoaded(kOther));
    terminal.Key(Key::F6);  // a single shown form: nothing to switch to
  });
  RunToEnd(kForm);
  EXPECT_EQ(runtime.ActiveForm(), &kForm);
  // One entry only: the F6 with a single shown form raises no further focus event.
  EXPECT_EQ(events(), std::vector<std::string>{"A10 got focus"});
}

TEST_F(FormFocusTest, HidingTheFocusedControlMovesTheFocusOn) {
  terminal.Key(Key::Tab);
  terminal.AtIdle([&] {
    // The focus goes to place 1, not to place 5, which Tab would have reached from tbA.
    runtime.SetPropertyByName(kForm, "tbA", NumberProperty::Visible, 0);
    EXPECT_EQ(runtime.FocusedPlace(kForm), 1);
  });
  RunToEnd(kForm);
}

}  // namespace
}  // namespace rt::testing
