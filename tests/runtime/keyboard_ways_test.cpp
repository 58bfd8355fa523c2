// Ways in from every keyboard: Esc and then a letter for Alt and the letter, and a paste that is
// only ever text for a text box.
#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

void AskYesNo(Runtime& runtime) {
  const int answer = runtime.MessageBox("Sure?", kMbYesNo, "Ask");
  runtime.ProgramData<Journal>().events.push_back("answer " + std::to_string(answer));
}

// The text box's text begins at (8, 6), below the menu bar on row 3.
constexpr ControlDesign kControls[] = {
    {"tbText", Kind::TextBox, 0, "", {1, 1, 12, 3}, 0},            // 1
    {"cbGo", Kind::CommandButton, 0, "&Go", {16, 1, 10, 3}, 1},    // 2
    {"cbAsk", Kind::CommandButton, 0, "As&k", {28, 1, 10, 3}, 2},  // 3
    {"FileMenu", Kind::MenuTitle, 0, "&File"},                     // 4
    {"FileOpen", Kind::MenuItem, 4, "&Open"},                      // 5
};
constexpr EventBinding kBindings[] = {
    Bind<'K', 2, Event::Click>(), {3, Event::Click, &AskYesNo}, Bind<'K', 5, Event::Click>()};
constexpr FormDesign kForm{{"Keys", "KEYS", "Keys", {5, 2, 50, 10}}, kControls, kBindings};

struct Case {
  const char* what;
  std::function<void(MemoryTerminal&)> script;
  std::vector<std::string> events;
  std::string text;  // of the text box at the end
};

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  tests::InMemoryRuntime<Journal> run;
  c.script(run.terminal);
  ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
  EXPECT_EQ(run.data.events, c.events);
  EXPECT_EQ(run.runtime.GetProperty(kForm, 1, TextProperty::Text), c.text);
}

// A letter that comes after Esc before the runtime has waited a second for it (here: before
// the script's next idle step) is Alt and the letter; after the wait, Esc was Esc.
TEST(EscapeThenLetterTest, ActsAsAltAndTheLetterWhereNoMenuOrBoxIsOpen) {
  using T = MemoryTerminal;
  const Case cases[] = {
      {"Esc g clicks Go", [](T& t) { t.Key(Key::Esc), t.Char('g'); }, {"K2 click"}, ""},
      {"Esc G too", [](T& t) { t.Key(Key::Esc), t.Char('G'); }, {"K2 click"}, ""},
      {"Esc f opens the File menu, o chooses Open",
       [](T& t) {
         t.Key(Key::Esc);
         t.Char('f');
         t.Char('o');
       },
       {"K5 click"},
       ""},
      {"Esc, a second, g is a g",
       [](T& t) {
         t.Key(Key::Esc);
         t.AtIdle([] {});  // the second passes without a key
         t.AtIdle([&t] { t.Char('g'); });
       },
       {},
       "g"},
      {"Esc Esc g: the first Esc is Esc, the second makes Alt+G",
       [](T& t) {
         t.Key(Key::Esc);
         t.Key(Key::Esc);
         t.Char('g');
       },
       {"K2 click"},
       ""},
      {"Esc Tab is Esc and Tab",
       [](T& t) { t.Key(Key::Esc), t.Key(Key::Tab), t.Char(' '); },
       {"K2 click"},
       ""},
      {"a pasted letter after Esc is text",
       [](T& t) {
         t.Key(Key::Esc);
         t.Paste("g");
       },
       {},
       "g"},
      {"in a menu Esc closes it, and the letter is typed",
       [](T& t) {
         t.Key(Key::F10);
         t.Key(Key::Esc);
         t.Char('g');
       },
       {},
       "g"},
      {"in a box Esc keeps its meaning: Yes and No have none, and k answers nothing",
       [](T& t) {
         t.Char('k', kAlt);
         t.Key(Key::Esc);
         t.Char('k');
         t.Char('n');
       },
       {"answer 7"},
       ""},
  };
  for (const Case& c : cases) Check(c);
}

// The letter may come up to a second after Esc: so long does the runtime wait for it.
TEST(EscapeThenLetterTest, WaitsASecondForTheLetter) {
  tests::InMemoryRuntime<Journal> run;
  std::optional<int> waited;
  run.terminal.Key(Key::Esc);
  run.terminal.AtIdle([&run, &waited] {
    waited = run.terminal.read_timeout_ms();
    run.terminal.Char('g');
  });
  ASSERT_EQ(run.runtime.Run(kForm), kRunInputEnded);
  EXPECT_EQ(waited, 1000);
  EXPECT_EQ(run.data.events, std::vector<std::string>{"K2 click"});
}

// A paste is text for a text box and nothing else: in a message box, a menu or on a button its
// letters and blanks do nothing.
TEST(PasteTest, IsTextForATextBoxOnly) {
  using T = MemoryTerminal;
  const Case cases[] = {
      {"into the text box", [](T& t) { t.Paste("Heavy Destroyer"); }, {}, "Heavy Destroyer"},
      {"in a Yes/No box its 'y' answers nothing",
       [](T& t) {
         t.Char('k', kAlt);
         t.Paste("Heavy Destroyer");
         t.Char('n');
       },
       {"answer 7"},
       ""},
      {"on a focused button its blank presses nothing",
       [](T& t) {
         t.Key(Key::Tab);
         t.Paste("a b");
       },
       {},
       ""},
      {"in the menu bar its 'o' chooses nothing",
       [](T& t) {
         t.Char('f', kAlt);
         t.Paste("open");
         t.Key(Key::Esc);
         t.Key(Key::Esc);
       },
       {},
       ""},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace rt::testing
