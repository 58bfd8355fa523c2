/*
 * Checks the ways to close a form through its window menu, and how that menu is drawn. The table
 * runs each input script twice, first without and then with a close handler, because closing
 * unloads the form in one case and only calls the program in the other. Scripts that must not
 * close the form run through the same loop with the opposite expectation.
 */
#include "runtime/forms/controls/window_menu.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

// Only notes the call in the journal that the runtime holds as program data. It doesn't unload the
// form, so the run goes on until the input ends.
void CloseAsked(Runtime& runtime) {
  runtime.ProgramData<Journal>().events.push_back("close");
}

constexpr ControlDesign kControls[] = {
    {"tbText", Kind::TextBox, 0, "", {1, 1, 12, 3}, 0},
};
// Its control box is on columns 11..13 of row 4; the window menu drops to rows 5..7.
constexpr FormDesign kBoxed{
    {"Boxed", "BOXED", "Boxed", {10, 4, 30, 10}, Border::FixedSingle, true}, kControls, {}};
// Leaves out the border style and the control box flag, so the same position and size come without
// a window menu.
constexpr FormDesign kPlain{{"Plain", "PLAIN", "Plain", {10, 4, 30, 10}}, kControls, {}};

struct Case {
  const char* what;
  const FormDesign* form;
  std::function<void(MemoryTerminal&)> script;
  bool closes;
};

TEST(WindowMenuTest, CloseByMouseKeysAndCtrlC) {
  using T = MemoryTerminal;
  const Case cases[] = {
      {"control box, then Close", &kBoxed,
       [](T& t) {
         t.Click(12, 4);
         t.Click(13, 6);
       },
       true},
      {"Alt+Space, Enter", &kBoxed,
       [](T& t) {
         t.Char(' ', kAlt);
         t.Key(Key::Enter);
       },
       true},
      {"Alt+Space, C", &kBoxed,
       [](T& t) {
         t.Char(' ', kAlt);
         t.Char('c');
       },
       true},
      {"Ctrl+C", &kBoxed, [](T& t) { t.Char('c', kCtrl); }, true},
      {"Alt+Space, Esc", &kBoxed,
       [](T& t) {
         // Enter is the probe here: if Esc had left the menu open, it would choose Close.
         t.Char(' ', kAlt);
         t.Key(Key::Esc);
         t.Key(Key::Enter);
       },
       false},
      {"control box twice", &kBoxed,
       [](T& t) {
         // The second click must shut the menu again; the Enter after it would close the form
         // otherwise.
         t.Click(12, 4);
         t.Click(12, 4);
         t.Key(Key::Enter);
       },
       false},
      {"no control box: Alt+Space", &kPlain,
       [](T& t) {
         t.Char(' ', kAlt);
         t.Key(Key::Enter);
       },
       false},
      {"no control box: Ctrl+C", &kPlain, [](T& t) { t.Char('c', kCtrl); }, false},
      {"no control box: a click where it would be", &kPlain,
       [](T& t) {
         t.Click(12, 4);
         t.Key(Key::Enter);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool handler : {false, true}) {
      // A fresh runtime for each pass, as the one before may have unloaded the form or filled the
      // journal.
      tests::InMemoryRuntime<Journal> run;
      if (handler) run.runtime.SetCloseHandler(*c.form, &CloseAsked);
      c.script(run.terminal);
      const int code = run.runtime.Run(*c.form);
      if (handler) {
        // The program's handler decides; the form stays loaded.
        EXPECT_EQ(code, kRunInputEnded);
        // The whole list is compared, so a handler called twice for one request fails as well.
        EXPECT_EQ(run.data.events,
                  c.closes ? std::vector<std::string>{"close"} : std::vector<std::string>{});
      } else {
        // Unloading the only form ends the run.
        EXPECT_EQ(code, c.closes ? 0 : kRunInputEnded);
        EXPECT_EQ(run.runtime.IsLoaded(*c.form), !c.closes);
      }
    }
  }
}

class WindowMenuDrawingTest : public RuntimeTest {};

TEST_F(WindowMenuDrawingTest, HangsFromTheControlBox) {
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 10, 4, 5), "┌[≡] ");
    // 0xF0 is the byte of ≡ in code page 437, in the middle of the three cells of the control box.
    EXPECT_EQ(terminal.At(12, 4), (Cell{0xF0, 15, 1}));
    terminal.Char(' ', kAlt);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(terminal.At(12, 4), (Cell{0xF0, 15, 0}));  // highlighted while open
    EXPECT_EQ(Cells(terminal, 10, 5, 9), "┌───────┐");
    EXPECT_EQ(Cells(terminal, 10, 6, 9), "│ Close │");
    EXPECT_EQ(Cells(terminal, 10, 7, 9), "└───────┘");
    EXPECT_EQ(terminal.At(12, 6), (Cell{'C', 14, 0}));
    // The caret waits on the C of Close, the letter that chooses the item from the keyboard.
    EXPECT_EQ(Caret(terminal), (std::pair{12, 6}));
  });
  RunToEnd(kBoxed);
}

}  // namespace
}  // namespace rt::testing
