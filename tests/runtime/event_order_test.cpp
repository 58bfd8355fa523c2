// When procedures run: click and load at once, got focus after the running procedure, events
// raised by setting properties before the set returns, and how a run ends.
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

void Say(Runtime& runtime, std::string what) {
  runtime.ProgramData<Journal>().events.push_back(std::move(what));
}

void LoadMain(Runtime& runtime);
void ShowSecond(Runtime& runtime);
void SetSelection(Runtime& runtime);
void EndAfterBox(Runtime& runtime);
void EndFromClick(Runtime& runtime);
void SelectOnFocus(Runtime& runtime);
extern const FormDesign kNested;

// A control's place is its position in this table, counted from 1; bindings and property calls use
// that number, and place 0 means the form.
constexpr ControlDesign kMainControls[] = {
    {"lbItems", Kind::ListBox, 0, "", {1, 0, 12, 5}, 0},
    {"tbName", Kind::TextBox, 0, "", {14, 0, 10, 3}, 1},
    {"cbShow", Kind::CommandButton, 0, "&Show", {1, 6, 10, 3}, 2},
    {"cbSet", Kind::CommandButton, 0, "S&et", {12, 6, 10, 3}, 3},
    {"cbEnd", Kind::CommandButton, 0, "E&nd", {23, 6, 10, 3}, 4},
};
// Bind supplies procedures that only log, such as "A1 click" for letter A and place 1. Places 3
// and 5 have no got-focus binding, so the journal stays silent when those buttons take the focus.
constexpr EventBinding kMainBindings[] = {
    {0, Event::Load, &LoadMain},     Bind<'A', 1, Event::Click>(),
    Bind<'A', 1, Event::GotFocus>(), Bind<'A', 2, Event::GotFocus>(),
    {3, Event::Click, &ShowSecond},  {4, Event::Click, &SetSelection},
    Bind<'A', 4, Event::GotFocus>(), {5, Event::Click, &EndAfterBox},
};
constexpr FormDesign kMain{{"Main", "MAIN", "Main", {0, 0, 40, 12}, Border::FixedSingle, true},
                           kMainControls,
                           kMainBindings};

constexpr ControlDesign kSecondControls[] = {
    {"tbValue", Kind::TextBox, 0, "", {1, 1, 10, 3}, 0},
};
constexpr EventBinding kSecondBindings[] = {
    Bind<'B', 0, Event::Load>(),
    Bind<'B', 1, Event::GotFocus>(),
};
constexpr FormDesign kSecond{
    {"Second", "SECOND", "Second", {42, 2, 30, 8}}, kSecondControls, kSecondBindings};

void LoadMain(Runtime& runtime) {
  Say(runtime, "A0 load");
  for (const char* item : {"apple", "banana", "cherry"}) {
    // The current count is the index after the last item, so the names go in at 0, 1 and 2 and
    // keep their order.
    runtime.AddListItem(kMain, 1, item, runtime.GetProperty(kMain, 1, NumberProperty::ListCount));
  }
}

void ShowSecond(Runtime& runtime) {
  Say(runtime, "show begins");
  // Loads kSecond if needed, so "B0 load" is logged inside this call. Its got-focus event waits
  // until this procedure has returned.
  runtime.ShowForm(kSecond);
  Say(runtime, "show returned");
}

void SetSelection(Runtime& runtime) {
  Say(runtime, "set to 2");
  // Index 2 is "cherry", the last item LoadMain added. The selection changes, so the click
  // procedure runs before the next Say.
  runtime.SetProperty(kMain, 1, NumberProperty::SelectedIndex, 2);
  Say(runtime, "set to 2 again");
  // The index is unchanged, so no click is raised.
  runtime.SetProperty(kMain, 1, NumberProperty::SelectedIndex, 2);
  Say(runtime, "set to -1");
  // Clearing the selection raises no click either, although the index does change.
  runtime.SetProperty(kMain, 1, NumberProperty::SelectedIndex, -1);
  Say(runtime, "done");
}

void EndAfterBox(Runtime& runtime) {
  // The call returns only once the box is answered, and the answer is ignored: Yes and No both
  // lead to EndProgram.
  runtime.MessageBox("Really?", kMbYesNo, "End");
  runtime.EndProgram();
}

class EventOrderTest : public RuntimeTest {};

TEST_F(EventOrderTest, LoadRunsBeforeShowingThenTheFirstControlGetsFocus) {
  // The step runs once the input queued so far is used up, here after the form is shown and has
  // its focus.
  terminal.AtIdle([&] {
    EXPECT_EQ(runtime.ShownForms(), std::vector<const FormDesign*>{&kMain});
    EXPECT_EQ(runtime.FocusedPlace(kMain), 1);
  });
  RunToEnd(kMain);
  EXPECT_EQ(events(), (std::vector<std::string>{"A0 load", "A1 got focus"}));
}

TEST_F(EventOrderTest, ClickRunsAtOnceAndGotFocusAfterTheRunningProcedure) {
  terminal.Char('s', kAlt);
  RunToEnd(kMain);
  // "B1 got focus" comes after "show returned", while "B0 load" comes before it: loading is
  // immediate, focus events are deferred.
  EXPECT_EQ(events(), (std::vector<std::string>{"A0 load", "A1 got focus", "show begins", "B0 load",
                                                "show returned", "B1 got focus"}));
  EXPECT_EQ(runtime.ActiveForm(), &kSecond);
}

TEST_F(EventOrderTest, SettingTheSelectedIndexClicksBeforeReturningUnlessItIsAlreadySelected) {
  terminal.Char('e', kAlt);
  RunToEnd(kMain);
  EXPECT_EQ(events(),
            (std::vector<std::string>{"A0 load", "A1 got focus", "A4 got focus", "set to 2",
                                      "A1 click", "set to 2 again", "set to -1", "done"}));
}

TEST_F(EventOrderTest, TouchingAFormLoadsItUnshownOnce) {
  terminal.AtIdle([&] {
    EXPECT_FALSE(runtime.IsLoaded(kSecond));
    // Reading a property is enough to load the form, which is why IsLoaded turns true and "B0
    // load" is logged. The later accesses find it loaded and do not run the load procedure again.
    EXPECT_EQ(runtime.GetProperty(kSecond, 1, TextProperty::Text), "");
    // The control is found although the case of its name differs from tbValue in the design.
    runtime.SetPropertyByName(kSecond, "tbvalue", TextProperty::Text, "x");
    EXPECT_TRUE(runtime.IsLoaded(kSecond));
    EXPECT_EQ(runtime.GetProperty(kSecond, 0, NumberProperty::Visible), 0);
    EXPECT_EQ(runtime.ShownForms(), std::vector<const FormDesign*>{&kMain});
  });
  RunToEnd(kMain);
  // There is no "B1 got focus", because a form that is loaded but not shown takes no focus.
  EXPECT_EQ(events(), (std::vector<std::string>{"A0 load", "A1 got focus", "B0 load"}));
}

TEST_F(EventOrderTest, EndProgramAfterAModalBoxEndsTheRunWithZero) {
  terminal.Char('n', kAlt);
  // This step runs while the box is still open inside EndAfterBox, so the y queued here answers
  // it.
  terminal.AtIdle([&] {
    EXPECT_TRUE(Shows(terminal, "Really?"));
    terminal.Char('y');
    terminal.Key(Key::Tab);  // never reached
  });
  EXPECT_EQ(runtime.Run(kMain), 0);
  EXPECT_TRUE(terminal.has_input());
  EXPECT_EQ(terminal.restores(), 1);
}

// Ends the program from a click raised by a set inside a got-focus procedure.
void LoadNested(Runtime& runtime);
// The events nest: the first focus runs SelectOnFocus, its set raises the click before returning,
// and EndFromClick ends the program from inside both.
constexpr EventBinding kNestedBindings[] = {
    {0, Event::Load, &LoadNested},
    {1, Event::GotFocus, &SelectOnFocus},
    {1, Event::Click, &EndFromClick},
};
extern const FormDesign kNested{
    {"Nested", "NESTED", "Nested", {0, 0, 40, 12}}, kMainControls, kNestedBindings};

void LoadNested(Runtime& runtime) {
  // Load runs before the first focus, so the item is there when SelectOnFocus selects index 0.
  runtime.AddListItem(kNested, 1, "one", 0);
}
void SelectOnFocus(Runtime& runtime) {
  runtime.SetProperty(kNested, 1, NumberProperty::SelectedIndex, 0);
}
void EndFromClick(Runtime& runtime) {
  runtime.EndProgram();
}

TEST_F(EventOrderTest, EndProgramFromNestedEventsEndsTheRunWithZero) {
  terminal.Key(Key::Tab);  // never reached
  EXPECT_EQ(runtime.Run(kNested), 0);
  EXPECT_TRUE(terminal.has_input());
  EXPECT_EQ(terminal.restores(), 1);
}

TEST_F(EventOrderTest, TheRunEndsWithZeroWhenNoFormIsLoadedAnyMore) {
  terminal.Char(' ', kAlt);  // the window menu
  terminal.Key(Key::Enter);  // Close, which unloads the form without a close handler
  terminal.Key(Key::Tab);    // never reached
  EXPECT_EQ(runtime.Run(kMain), 0);
  EXPECT_FALSE(runtime.IsLoaded(kMain));
  EXPECT_TRUE(terminal.has_input());
}

}  // namespace
}  // namespace rt::testing
