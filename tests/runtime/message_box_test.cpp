#include "runtime/forms/controls/message_box.h"

#include "tests/runtime/runtime_fixture.h"

namespace rt::testing {
namespace {

class MessageBoxTest : public RuntimeTest {
 protected:
  // Shows a box with `script` as its input and gives its answer, or nothing when the script
  // ran out with the box still waiting.
  std::optional<int> Answer(int type, const std::function<void(MemoryTerminal&)>& script) {
    tests::InMemoryRuntime<> run;
    script(run.terminal);
    try {
      return run.runtime.MessageBox("Question", type, "Title");
    } catch (const InputEnded&) {
      return std::nullopt;
    }
  }
};

struct SetCase {
  int type;
  const char* buttons;  // the button row as shown
  int enter;            // the default button's answer
  std::optional<int> esc;
};

TEST_F(MessageBoxTest, ButtonSetsDefaultsAndEscape) {
  const SetCase cases[] = {
      {0, "│   OK   │", kAnswerOk, kAnswerOk},
      {1, "│   OK   │  │ Cancel │", kAnswerOk, kAnswerCancel},
      {2, "│ Abort  │  │ Retry  │  │ Ignore │", kAnswerAbort, std::nullopt},
      {3, "│  Yes   │  │   No   │  │ Cancel │", kAnswerYes, kAnswerCancel},
      {4, "│  Yes   │  │   No   │", kAnswerYes, std::nullopt},
      {5, "│ Retry  │  │ Cancel │", kAnswerRetry, kAnswerCancel},
      {6, "│   OK   │", kAnswerOk, kAnswerOk},
      {7, "│   OK   │", kAnswerOk, kAnswerOk},
      {kMbYesNoCancel | kMbDefaultButton2, "│  Yes   │  │   No   │  │ Cancel │", kAnswerNo,
       kAnswerCancel},
      {kMbYesNoCancel | kMbDefaultButton3, "│  Yes   │  │   No   │  │ Cancel │", kAnswerCancel,
       kAnswerCancel},
      {kMbAbortRetryIgnore | kMbDefaultButton2, "│ Abort  │  │ Retry  │  │ Ignore │", kAnswerRetry,
       std::nullopt},
      // A default beyond the set falls back to the first button; so does default 4 (bits 8-9 = 3).
      {kMbYesNo | kMbDefaultButton3, "│  Yes   │  │   No   │", kAnswerYes, std::nullopt},
      {kMbOkCancel | 0x300, "│   OK   │  │ Cancel │", kAnswerOk, kAnswerCancel},
      // Other bits do nothing.
      {kMbRetryCancel | 0x1000 | 0x40, "│ Retry  │  │ Cancel │", kAnswerRetry, kAnswerCancel},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    tests::InMemoryRuntime<> run;
    run.terminal.AtIdle([&] {
      EXPECT_TRUE(Shows(run.terminal, c.buttons));
      run.terminal.Key(Key::Enter);
    });
    EXPECT_EQ(run.runtime.MessageBox("Question", c.type, "Title"), c.enter);
    EXPECT_EQ(Answer(c.type, [](MemoryTerminal& t) { t.Key(Key::Esc); }), c.esc);
  }
}

TEST_F(MessageBoxTest, ButtonsAreChosenByKeysAccessLettersAndMouse) {
  // Yes / No / Cancel: the buttons span columns 22..31, 34..43 and 46..55 on rows 12..14.
  struct Case {
    const char* what;
    std::function<void(MemoryTerminal&)> script;
    std::optional<int> answer;
  };
  const Case cases[] = {
      {"Right, Enter",
       [](MemoryTerminal& t) {
         t.Key(Key::Right);
         t.Key(Key::Enter);
       },
       kAnswerNo},
      {"Left wraps",
       [](MemoryTerminal& t) {
         t.Key(Key::Left);
         t.Key(Key::Enter);
       },
       kAnswerCancel},
      {"Tab, Tab, Shift+Tab, Space",
       [](MemoryTerminal& t) {
         t.Key(Key::Tab);
         t.Key(Key::Tab);
         t.Key(Key::Tab, kShift);
         t.Char(' ');
       },
       kAnswerNo},
      {"letter", [](MemoryTerminal& t) { t.Char('n'); }, kAnswerNo},
      {"capital letter", [](MemoryTerminal& t) { t.Char('Y'); }, kAnswerYes},
      {"Alt+letter", [](MemoryTerminal& t) { t.Char('n', kAlt); }, kAnswerNo},
      {"Cancel has no access key", [](MemoryTerminal& t) { t.Char('c'); }, std::nullopt},
      {"Ctrl+letter", [](MemoryTerminal& t) { t.Char('n', kCtrl); }, std::nullopt},
      {"click", [](MemoryTerminal& t) { t.Click(50, 13); }, kAnswerCancel},
      {"press on one, release on another",
       [](MemoryTerminal& t) {
         t.Mouse(MouseAction::Press, 50, 13);
         t.Mouse(MouseAction::Release, 38, 13);
       },
       std::nullopt},
      {"click outside the buttons", [](MemoryTerminal& t) { t.Click(40, 10); }, std::nullopt},
      {"press moves the focus, Enter chooses",
       [](MemoryTerminal& t) {
         t.Mouse(MouseAction::Press, 38, 13);
         t.Mouse(MouseAction::Release, 38, 20);
         t.Key(Key::Enter);
       },
       kAnswerNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Answer(kMbYesNoCancel, c.script), c.answer);
  }
}

TEST_F(MessageBoxTest, IsCentredAndSizedToItsContents) {
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 27, 8, 26), "┌         Title          ┐");
    EXPECT_EQ(Cells(terminal, 27, 9, 26), "│                        │");
    EXPECT_EQ(Cells(terminal, 27, 10, 26), "│         Hello          │");
    EXPECT_EQ(Cells(terminal, 27, 12, 26), "│       ┌────────┐       │");
    EXPECT_EQ(Cells(terminal, 27, 13, 26), "│       │   OK   │       │");
    EXPECT_EQ(Cells(terminal, 27, 14, 26), "│       └────────┘       │");
    EXPECT_EQ(Cells(terminal, 27, 15, 26), "└────────────────────────┘");
    EXPECT_EQ(terminal.At(37, 8), (Cell{'T', 15, 1}));  // the title bar in entries 17 on 16
    EXPECT_EQ(terminal.At(37, 10), (Cell{'H', 0, 7}));
    EXPECT_EQ(terminal.At(36, 13), (Cell{' ', 15, 1}));  // the default button has the focus
    // A shadow right of and below the box, over the desktop.
    EXPECT_EQ(terminal.At(53, 9), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(terminal.At(29, 16), (Cell{0xB0, 8, 0}));
    EXPECT_EQ(terminal.At(28, 16), (Cell{0xB0, 7, 1}));
    EXPECT_EQ(Caret(terminal), (std::pair{39, 13}));  // on the focused button's first letter
    terminal.Key(Key::Enter);
  });
  EXPECT_EQ(runtime.MessageBox("Hello", kMbOk, "Title"), kAnswerOk);
}

TEST_F(MessageBoxTest, LinesBreakAtCrLfAndCrLfAndEveryByteShowsAsAGlyph) {
  terminal.AtIdle([&] {
    // Five lines, the last one empty: the box is 12 rows high from row 6.
    EXPECT_EQ(Cells(terminal, 27, 6, 1), "┌");
    EXPECT_EQ(Cells(terminal, 27, 8, 26), "│         one ☺          │");
    EXPECT_EQ(Cells(terminal, 27, 9, 26), "│         two            │");
    EXPECT_EQ(Cells(terminal, 27, 10, 26), "│         three          │");
    EXPECT_EQ(Cells(terminal, 27, 11, 26), "│         four           │");
    EXPECT_EQ(Cells(terminal, 27, 12, 26), "│                        │");
    EXPECT_EQ(Cells(terminal, 27, 17, 1), "└");
    terminal.Key(Key::Enter);
  });
  runtime.MessageBox(std::string("one \x01\rtwo\nthree\r\nfour\n"), kMbOk, "");
}

TEST_F(MessageBoxTest, AnEmptyMessageAndTitleStillMakeAProperBox) {
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 26, 8, 28), "┌                          ┐");
    EXPECT_EQ(Cells(terminal, 26, 10, 28), "│                          │");
    EXPECT_EQ(Cells(terminal, 26, 13, 28), "│  │   OK   │  │ Cancel │  │");
    EXPECT_EQ(Cells(terminal, 26, 15, 28), "└──────────────────────────┘");
    terminal.Key(Key::Esc);
  });
  EXPECT_EQ(runtime.MessageBox("", kMbOkCancel, ""), kAnswerCancel);
}

TEST_F(MessageBoxTest, LongLinesWrapAtABlankAndTheBoxStaysOnTheScreen) {
  const std::string line = std::string(70, 'x') + " end";
  terminal.AtIdle([&] {
    EXPECT_EQ(Cells(terminal, 0, 8, 1), "┌");
    EXPECT_EQ(Cells(terminal, 79, 8, 1), "┐");
    EXPECT_EQ(Cells(terminal, 0, 10, 8), "│  word ");
    EXPECT_EQ(Cells(terminal, 0, 11, 80), "│  " + line + "  │");
    terminal.Key(Key::Enter);
  });
  runtime.MessageBox("word " + line, kMbOk, "");
}

// A box from a procedure is modal over the forms: keys reach the box only.
void Ask(Runtime& runtime) {
  runtime.ProgramData<Journal>().events.push_back(
      "answer " + std::to_string(runtime.MessageBox("Sure?", kMbYesNo, "Ask")));
}
constexpr ControlDesign kControls[] = {
    {"tbA", Kind::TextBox, 0, "", {1, 1, 10, 3}, 0},
    {"cbAsk", Kind::CommandButton, 0, "&Ask", {12, 1, 10, 3}, 1},
};
constexpr EventBinding kBindings[] = {Bind<'A', 1, Event::GotFocus>(), {2, Event::Click, &Ask}};
constexpr FormDesign kForm{{"Ask", "ASK", "Ask", {0, 0, 30, 8}}, kControls, kBindings};

TEST_F(MessageBoxTest, IsModalOverTheForms) {
  terminal.Char('a', kAlt);
  terminal.AtIdle([&] {
    EXPECT_EQ(Caret(terminal), (std::pair{32, 13}));  // on the box's button, not the form's
    EXPECT_EQ(terminal.At(32, 13).bg, ColourScheme()[Role::FocusBg]);
    terminal.Key(Key::Tab);
    terminal.Type("x");
    terminal.Click(5, 3);
    terminal.Key(Key::Esc);
  });
  terminal.AtIdle([&] {
    EXPECT_TRUE(Shows(terminal, "Sure?"));
    terminal.Char('n');
  });
  RunToEnd(kForm);
  EXPECT_EQ(runtime.GetProperty(kForm, 1, TextProperty::Text), "");
  EXPECT_EQ(runtime.FocusedPlace(kForm), 2);
  EXPECT_EQ(events(), (std::vector<std::string>{"A1 got focus", "answer 7"}));
}

// The box's loop is the program's: Ctrl+L redraws the whole screen there too, and answers nothing.
TEST_F(MessageBoxTest, CtrlLRedrawsTheWholeScreenAndLeavesTheBoxWaiting) {
  MemoryTerminal term;
  Runtime case_runtime(term);
  term.Char('l', kCtrl);
  term.AtIdle([&] {
    EXPECT_EQ(term.redraws(), 1);
    EXPECT_EQ(term.changed_cells(), kScreenColumns * kScreenRows);
    EXPECT_TRUE(Shows(term, "Question"));
    term.Key(Key::Enter);
  });
  EXPECT_EQ(case_runtime.MessageBox("Question", kMbOkCancel, "Title"), kAnswerOk);
}

// The keys a box offers on the key-hint line are its own, each as it answers: Enter follows the
// focus, a letter stands for its button, Esc shows only where it answers.
TEST(MessageBoxKeyHints, EachSetOffersTheKeysThatAnswerIt) {
  struct Case {
    int type;
    std::string_view hints;
  };
  const Case cases[] = {
      {kMbOk, "Enter OK, Esc OK"},
      {kMbOkCancel, "Enter OK, Esc Cancel"},
      {kMbAbortRetryIgnore | kMbDefaultButton3, "Enter Ignore, A Abort, R Retry, I Ignore"},
      {kMbYesNoCancel | kMbDefaultButton2, "Enter No, Y Yes, N No, Esc Cancel"},
      {kMbYesNo, "Enter Yes, Y Yes, N No"},
      {kMbRetryCancel, "Enter Retry, R Retry, Esc Cancel"},
  };
  const auto text = [](const MessageBoxView& box) {
    std::string text;
    for (const KeyHint& hint : box.KeyHints()) {
      if (!text.empty()) text += ", ";
      text += std::string(hint.keys) + ' ' + std::string(hint.action);
      // The hint's key answers as the button it names.
      MessageBoxView copy = box;
      const std::optional<int> answer = copy.OnKey(hint.key);
      EXPECT_TRUE(answer.has_value()) << hint.keys << " answers nothing";
    }
    return text;
  };
  for (const Case& c : cases) {
    MessageBoxView box("Question", c.type, "Title");
    EXPECT_EQ(text(box), c.hints) << "type " << c.type;
  }
  MessageBoxView box("Question", kMbYesNoCancel, "Title");
  box.OnKey({.key = Key::Tab});
  EXPECT_EQ(text(box), "Enter No, Y Yes, N No, Esc Cancel") << "Enter follows the focus";
}

// F1 shows the help over a box, and F1 again closes it: the box is still there to answer.
TEST_F(MessageBoxTest, F1ShowsTheHelpOverABoxAndClosesItAgain) {
  runtime.SetHelp({"Y answers yes"}, "Keys");
  terminal.Key(Key::F1);
  terminal.AtIdle([&] {
    EXPECT_TRUE(Shows(terminal, "Y answers yes"));
    terminal.Key(Key::F1);
  });
  terminal.AtIdle([&] {
    EXPECT_FALSE(Shows(terminal, "Y answers yes"));
    EXPECT_TRUE(Shows(terminal, "Sure?"));
    terminal.Char('y');
  });
  EXPECT_EQ(runtime.MessageBox("Sure?", kMbYesNo, "Ask"), kAnswerYes);
}

// Help of two pages: F1 turns to the next page and, on the last, closes it; Esc closes it on
// any page.
TEST_F(MessageBoxTest, F1TurnsTheHelpsPagesAndEscClosesIt) {
  runtime.SetHelp({"Y answers yes", "N answers no"}, "Keys");
  terminal.Key(Key::F1);
  terminal.AtIdle([&] {
    EXPECT_TRUE(Shows(terminal, "Y answers yes"));
    terminal.Key(Key::F1);
  });
  terminal.AtIdle([&] {
    EXPECT_FALSE(Shows(terminal, "Y answers yes"));
    EXPECT_TRUE(Shows(terminal, "N answers no"));
    terminal.Key(Key::F1);
  });
  terminal.AtIdle([&] {
    EXPECT_FALSE(Shows(terminal, "N answers no"));
    EXPECT_TRUE(Shows(terminal, "Sure?"));
    terminal.Key(Key::F1);
  });
  terminal.AtIdle([&] {
    EXPECT_TRUE(Shows(terminal, "Y answers yes"));
    terminal.Key(Key::Esc);
  });
  terminal.AtIdle([&] {
    EXPECT_FALSE(Shows(terminal, "Y answers yes"));
    EXPECT_FALSE(Shows(terminal, "N answers no")) << "Esc closes every page";
    terminal.Char('y');
  });
  EXPECT_EQ(runtime.MessageBox("Sure?", kMbYesNo, "Ask"), kAnswerYes);
}

}  // namespace
}  // namespace rt::testing
