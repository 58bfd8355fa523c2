/*
 * Drives a form's menu bar with scripted keys and mouse events on an in-memory terminal. The path
 * tests are tables of cases: each case queues its input, the form runs until that input ends, and
 * the logged events and the cell under the cursor are compared with what the case expects. The
 * key-line and drawing tests instead look at the screen from idle steps, which run once the input
 * queued before them has been handled. Controls are numbered from 1 by their position in the
 * design, and event names such as "M6 click" carry that number.
 */
#include "runtime/forms/controls/menu_bar.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

constexpr Switches kOff{.enabled = false};
constexpr Switches kChecked{.checked = true};

// The bar is row 3 with " File " on columns 7..12, " Edit " 13..18, " Help " 19..24. File's
// drop-down spans columns 7..14 and rows 4..9: Open on row 5, Save 6, the separator 7, Exit 8.
constexpr ControlDesign kControls[] = {
    {"tbText", Kind::TextBox, 0, "", {1, 1, 12, 3}, 0},  // 1
    {"FileMenu", Kind::MenuTitle, 0, "&File"},           // 2
    {"FileOpen", Kind::MenuItem, 2, "&Open"},            // 3
    {"FileSave", Kind::MenuItem, 2, "&Save", {}, kNoTab, -1, -1, kOff},
    {"Sep1", Kind::MenuSeparator, 2, "-"},      // 5
    {"FileExit", Kind::MenuItem, 2, "E&xit"},   // 6
    {"EditMenu", Kind::MenuTitle, 0, "&Edit"},  // 7
    {"EditWrap", Kind::MenuItem, 7, "&Wrap lines", {}, kNoTab, -1, -1, kChecked},
    {"HelpMenu", Kind::MenuTitle, 0, "&Help"},                        // 9
    {"cbUnder", Kind::CommandButton, 0, "&Under", {0, 4, 12, 3}, 1},  // 10, below File's items
};
// The File title (2) and the disabled Save (4) are bound although no case expects an event from
// them: a click that wrongly reached either would turn up in the journal and fail the case.
constexpr EventBinding kBindings[] = {
    Bind<'M', 2, Event::Click>(),  Bind<'M', 3, Event::Click>(), Bind<'M', 4, Event::Click>(),
    Bind<'M', 6, Event::Click>(),  Bind<'M', 8, Event::Click>(), Bind<'M', 9, Event::Click>(),
    Bind<'M', 10, Event::Click>(),
};
// The frame starts at column 5, row 2, which puts the bar on row 3 and its first title, after one
// blank cell, on column 7. The mouse cases and the drawing test use absolute screen positions, so
// moving the form means changing them too.
constexpr FormDesign kForm{
    {"Menus", "MENUS", "Menus", {5, 2, 50, 14}, Border::FixedSingle, true}, kControls, kBindings};

// One row of a path table. The events are the whole expected journal in order, so an extra event
// fails the case as much as a missing one.
struct Case {
  const char* what;
  std::function<void(MemoryTerminal&)> script;
  std::vector<std::string> events;
  bool open_after = false;  // a drop-down or a highlighted title is left on the screen
};

// Runs one case on a runtime of its own, so no open menu or logged event carries over to the next.
// The script only queues input; the form handles it inside Run, which returns when the input is
// used up.
void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  tests::InMemoryRuntime<Journal> run;
  MemoryTerminal& terminal = run.terminal;
  c.script(terminal);
  ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
  EXPECT_EQ(run.data.events, c.events);
  // The cursor stands on the highlighted title or line while the menu is open, and with the
  // menu closed it is back in the text box.
  ASSERT_TRUE(terminal.cursor().has_value());
  const Cell under = terminal.At(terminal.cursor()->column, terminal.cursor()->row);
  // Comparing the two truth values checks both directions: a menu left open by mistake fails just
  // as one closed too early does.
  EXPECT_EQ(under.bg == ColourScheme()[Role::MenuHighlightBg], c.open_after);
}

TEST(MenuBarTest, KeyboardPaths) {
  using T = MemoryTerminal;
  const Case cases[] = {
      {"F10 highlights only", [](T& t) { t.Key(Key::F10); }, {}, true},
      {"F10, Enter opens, Enter chooses",
       [](T& t) {
         t.Key(Key::F10);
         t.Key(Key::Enter);
         // The drop-down opened with Open highlighted, so this Enter chooses control 3.
         t.Key(Key::Enter);
       },
       {"M3 click"}},
      {"Down skips disabled items and separators",
       [](T& t) {
         t.Key(Key::F10);
         t.Key(Key::Down);
         // The first Down opened the menu on Open; this one passes Save and the separator and
         // lands on Exit, control 6.
         t.Key(Key::Down);
         t.Key(Key::Enter);
       },
       {"M6 click"}},
      {"Up wraps to the last item",
       [](T& t) {
         t.Char('f', kAlt);
         t.Key(Key::Up);
         t.Key(Key::Enter);
       },
       {"M6 click"}},
      {"a title without items runs at once",
       [](T& t) {
         t.Key(Key::F10);
         // Left from File, the first title, wraps to Help, the last.
         t.Key(Key::Left);
         t.Key(Key::Down);
       },
       {"M9 click"}},
      {"Right from a drop-down opens the next",
       [](T& t) {
         t.Char('f', kAlt);
         t.Key(Key::Right);
         t.Key(Key::Enter);
       },
       {"M8 click"}},
      {"Right onto a title without items only highlights it",
       [](T& t) {
         t.Char('e', kAlt);
         // Unlike Down or Enter on Help, arriving there with Right raises no click.
         t.Key(Key::Right);
       },
       {},
       true},
      {"item letter chooses", [](T& t) { t.Char('f', kAlt), t.Char('X'); }, {"M6 click"}},
      {"disabled item letter does nothing",
       [](T& t) {
         t.Char('f', kAlt);
         // The letter belongs to Save, which is disabled: nothing is chosen and the drop-down
         // stays open.
         t.Char('s');
       },
       {},
       true},
      {"Alt+letter in a drop-down switches titles",
       [](T& t) {
         t.Char('f', kAlt);
         t.Char('e', kAlt);
         t.Key(Key::Enter);
       },
       {"M8 click"}},
      {"title letter on the bar", [](T& t) { t.Key(Key::F10), t.Char('h'); }, {"M9 click"}},
      {"Alt+letter of a title without items", [](T& t) { t.Char('h', kAlt); }, {"M9 click"}},
      {"Esc closes the drop-down, then the bar",
       [](T& t) {
         t.Char('f', kAlt);
         t.Key(Key::Esc);
         t.Key(Key::Esc);
         // Both menu levels are closed by now, so the cursor must be off the highlight when the
         // input ends.
         t.Type("a");
       },
       {}},
      {"one Esc leaves the bar highlighted",
       [](T& t) {
         t.Char('f', kAlt);
         t.Key(Key::Esc);
       },
       {},
       true},
      {"after Alt+F and Esc, the bar lets an Alt+letter of the form's go to the form",
       [](T& t) {
         t.Char('f', kAlt);
         t.Key(Key::Esc);
         // No title has the letter u, so the bar gives way and the form's button 10 is clicked.
         // Without Alt the same letter is ignored and the bar stays highlighted, as a later case
         // shows.
         t.Char('u', kAlt);
       },
       {"M10 click"}},
      {"from F10 too", [](T& t) { t.Key(Key::F10), t.Char('u', kAlt); }, {"M10 click"}},
      {"an Alt+letter no one has leaves the bar", [](T& t) { t.Key(Key::F10), t.Char('z', kAlt); }},
      {"a title's Alt+letter stays the bar's",
       [](T& t) {
         t.Key(Key::F10);
         t.Char('e', kAlt);
         t.Key(Key::Enter);
       },
       {"M8 click"}},
      {"a plain letter of the form's does nothing on the bar",
       [](T& t) { t.Key(Key::F10), t.Char('u'); },
       {},
       true},
      {"keys in the menu never reach the form",
       [](T& t) {
         t.Key(Key::F10);
         t.Type("zq");
         t.Key(Key::Tab);
         // The menu is still active after the ignored keys, and a second F10 closes it.
         t.Key(Key::F10);
       },
       {}},
  };
  for (const Case& c : cases) Check(c);
}

// The key line offers the menus to either side only where the bar has another title: a bar of
// one title offers neither, with the bar highlighted or its menu open.
constexpr ControlDesign kOneTitle[] = {
    {"FileMenu", Kind::MenuTitle, 0, "&File"},
    {"FileExit", Kind::MenuItem, 1, "E&xit"},
};
constexpr FormDesign kOneTitleForm{
    {"One", "ONE", "One", {5, 2, 50, 14}, Border::FixedSingle, true}, kOneTitle, {}};

// Reads the key line twice per form, first with the bar highlighted and then with its menu open.
TEST(MenuBarTest, OnlyABarOfMoreTitlesOffersTheNextAndThePreviousMenu) {
  const struct {
    const FormDesign& form;
    std::string bar_line;
    std::string menu_line;
  } cases[] = {
      {kForm, "Enter Open  Right Next menu  Left Prev menu  Esc Close",
       "Enter Choose  Right Next menu  Left Prev menu  Esc Close"},
      {kOneTitleForm, "Enter Open  Esc Close", "Enter Choose  Esc Close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form.form.name);
    tests::InMemoryRuntime<Journal> run;
    MemoryTerminal& terminal = run.terminal;
    run.runtime.SetDrawnRows(21);  // the key line below the forms
    // A hint of the program's own; the expected lines leave it out, so the menu's hints must take
    // its place.
    run.runtime.SetKeyHints({{"F9", "Nothing", {.key = Key::F9}}});
    const auto line = [&] {
      const std::string row = terminal.RowText(kScreenRows - 1);
      // Drops the blank first column and the trailing blanks. In " Esc Close  " the last non-blank
      // is at index 9, and 9 characters from index 1 give "Esc Close".
      return row.substr(1, row.find_last_not_of(' '));
    };
    terminal.Key(Key::F10);
    terminal.AtIdle([&] {
      EXPECT_EQ(line(), c.bar_line);
      // Opens File, whose key line the next idle step reads.
      terminal.Key(Key::Enter);
    });
    terminal.AtIdle([&] { EXPECT_EQ(line(), c.menu_line); });
    EXPECT_EQ(run.runtime.Run(c.form), kRunInputEnded);
  }
}

TEST(MenuBarTest, MousePaths) {
  using T = MemoryTerminal;
  const Case cases[] = {
      {"click a title, then an item",
       [](T& t) {
         t.Click(9, 3);
         t.Click(10, 8);
       },
       {"M6 click"}},
      {"press, drag to an item, release",
       [](T& t) {
         t.Mouse(MouseAction::Press, 9, 3);
         // Row 4 is the drop-down's top frame; the drag passes over it to Open on row 5, where the
         // release chooses.
         t.Mouse(MouseAction::Drag, 9, 4);
         t.Mouse(MouseAction::Drag, 9, 5);
         t.Mouse(MouseAction::Release, 9, 5);
       },
       {"M3 click"}},
      {"drag across to another title",
       [](T& t) {
         t.Mouse(MouseAction::Press, 9, 3);
         // Column 15 lies on Edit, so its drop-down replaces File's while the button is still
         // held.
         t.Mouse(MouseAction::Drag, 15, 3);
         t.Mouse(MouseAction::Drag, 15, 5);
         t.Mouse(MouseAction::Release, 15, 5);
       },
       {"M8 click"}},
      {"a click outside closes without acting there",
       [](T& t) {
         t.Click(9, 3);
         t.Click(10, 12);  // cbUnder
       },
       {}},
      {"a click on the open title closes it",
       [](T& t) {
         t.Click(9, 3);
         t.Click(9, 3);
       },
       {}},
      {"a click on another title opens it",
       [](T& t) {
         t.Click(9, 3);
         t.Click(15, 3);
         t.Click(16, 5);
       },
       {"M8 click"}},
      {"a click on a title without items runs it", [](T& t) { t.Click(21, 3); }, {"M9 click"}},
      {"with a drop-down open, a click on a title without items runs it",
       [](T& t) {
         t.Click(9, 3);
         // Column 21 lies on Help, which has no drop-down to open, so the click runs it.
         t.Click(21, 3);
       },
       {"M9 click"}},
      {"with the bar highlighted, a click on a title without items runs it",
       [](T& t) {
         t.Key(Key::F10);
         t.Click(21, 3);
       },
       {"M9 click"}},
      {"a disabled item and a separator do nothing",
       [](T& t) {
         t.Click(9, 3);
         t.Click(10, 6);
         t.Click(10, 7);
         t.Click(7, 5);  // the frame
       },
       {},
       true},
      {"release off the items chooses nothing",
       [](T& t) {
         t.Mouse(MouseAction::Press, 9, 3);
         t.Mouse(MouseAction::Drag, 9, 5);
         // Letting go outside the menu leaves it open, whereas a full click outside closes it.
         t.Mouse(MouseAction::Release, 30, 5);
       },
       {},
       true},
  };
  for (const Case& c : cases) Check(c);
}

class MenuDrawingTest : public RuntimeTest {};

TEST_F(MenuDrawingTest, BarAndDropDownInTheMenuColours) {
  // The first step sets colours and queues keys; the second sees the screen after those keys were
  // handled.
  terminal.AtIdle([&] {
    runtime.SetColourEntry(9, 3);
    runtime.SetColourEntry(10, 0);
    terminal.Char('f', kAlt);
    terminal.Key(Key::Down);
  });
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 5, 3, 22), "│  File  Edit  Help   ");
    EXPECT_EQ(terminal.At(6, 3), (Cell{' ', 0, 3}));
    EXPECT_EQ(terminal.At(7, 3), (Cell{' ', 15, 0}));  // the open title highlighted
    EXPECT_EQ(terminal.At(8, 3), (Cell{'F', 14, 0}));
    EXPECT_EQ(terminal.At(14, 3), (Cell{'E', 14, 3}));  // access keys in entry 14
    EXPECT_EQ(terminal.At(15, 3), (Cell{'d', 0, 3}));
    EXPECT_EQ(Cells(terminal, 7, 4, 8), "┌──────┐");
    EXPECT_EQ(Cells(terminal, 7, 5, 8), "│ Open │");
    EXPECT_EQ(Cells(terminal, 7, 6, 8), "│ Save │");
    EXPECT_EQ(Cells(terminal, 7, 7, 8), "├──────┤");
    EXPECT_EQ(Cells(terminal, 7, 8, 8), "│ Exit │");
    EXPECT_EQ(Cells(terminal, 7, 9, 8), "└──────┘");
    // At gives the raw glyph byte, here code page 437's vertical line, where Cells gives readable
    // text.
    EXPECT_EQ(terminal.At(7, 5), (Cell{0xB3, 0, 3}));
    // A disabled item's access key is drawn in the disabled colour, not in entry 14.
    EXPECT_EQ(terminal.At(9, 6), (Cell{'S', 8, 3}));   // disabled
    EXPECT_EQ(terminal.At(9, 8), (Cell{'E', 15, 0}));  // highlighted after Down
    EXPECT_EQ(terminal.At(10, 8), (Cell{'x', 14, 0}));
    // Column 15 is one past the drop-down's right edge at column 14.
    EXPECT_EQ(terminal.At(15, 5).bg, 0);  // shadow
    EXPECT_EQ(terminal.At(15, 5).fg, 8);
    EXPECT_EQ(Caret(terminal), (std::pair{9, 8}));  // on the highlighted line
    terminal.Key(Key::Right);
  });
  // The check mark of a checked item takes the blank cell before its caption.
  terminal.AtIdle([&] { EXPECT_EQ(Cells(terminal, 13, 5, 14), "│√Wrap lines │"); });
  RunToEnd(kForm);
}

}  // namespace
}  // namespace rt::testing
