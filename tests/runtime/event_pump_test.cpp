// The event pump on its own: Ctrl+L, and Esc held for a letter that makes it Alt and the letter.
#include "runtime/forms/engine/event_pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/terminal/memory/memory_terminal.h"
#include "tests/support/event_printing.h"

namespace rt {
namespace {

KeyEvent Esc() {
  return {.key = Key::Esc};
}
KeyEvent Letter(char32_t ch, bool alt = false) {
  return {.key = Key::Char, .ch = ch, .alt = alt};
}

TEST(EventPump, HoldsEscForALetterAndRedrawsWithoutHandingOnCtrlL) {
  using T = MemoryTerminal;
  const struct {
    const char* what;
    bool escape_then_letter;  // as the pump's owner has it when the Esc comes
    std::function<void(T&)> script;
    std::vector<InputEvent> handled;
    int redraws;
  } cases[] = {
      {"Esc g is Alt+G", true, [](T& t) { t.Key(Key::Esc), t.Char('g'); }, {Letter('g', true)}, 0},
      {"Esc Esc g: Esc, then Alt+G",
       true,
       [](T& t) { t.Key(Key::Esc), t.Key(Key::Esc), t.Char('g'); },
       {Esc(), Letter('g', true)},
       0},
      {"Esc Ctrl+L: Esc, and the redraw, which is no event",
       true,
       [](T& t) { t.Key(Key::Esc), t.Char('l', kCtrl), t.Char('g'); },
       {Esc(), Letter('g')},
       1},
      {"Esc Tab: Esc, then Tab",
       true,
       [](T& t) { t.Key(Key::Esc), t.Key(Key::Tab); },
       {Esc(), KeyEvent{.key = Key::Tab}},
       0},
      {"Esc and no letter within the wait: Esc",
       true,
       [](T& t) {
         t.Key(Key::Esc);
         t.AtIdle([] {});
         t.AtIdle([&t] { t.Char('g'); });
       },
       {Esc(), Letter('g')},
       0},
      {"Esc as the input ends: Esc", true, [](T& t) { t.Key(Key::Esc); }, {Esc()}, 0},
      {"where the owner takes no Esc-then-letter: Esc, then g",
       false,
       [](T& t) { t.Key(Key::Esc), t.Char('g'); },
       {Esc(), Letter('g')},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryTerminal terminal;
    c.script(terminal);
    std::vector<InputEvent> handled;
    const Screen screen;
    EXPECT_THROW(PumpEvents(
                     terminal, [&] { terminal.Present(screen, std::nullopt); },
                     [&](const InputEvent& event) {
                       handled.push_back(event);
                       return false;
                     },
                     [&] { return c.escape_then_letter; }),
                 InputEnded);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(terminal.redraws(), c.redraws);
  }
}

// While Esc waits for its letter the screen shows what came before it, and the wait is a second.
TEST(EventPump, PresentsBeforeTheWaitForTheLetter) {
  MemoryTerminal terminal;
  terminal.Char('a');
  terminal.Key(Key::Esc);
  int timeout = 0;
  terminal.AtIdle([&] {
    timeout = terminal.read_timeout_ms();
    terminal.Char('g');
  });
  int presents = 0;
  std::vector<int> handled_at;
  EXPECT_THROW(PumpEvents(
                   terminal, [&] { ++presents; },
                   [&](const InputEvent&) {
                     handled_at.push_back(presents);
                     return false;
                   },
                   [] { return true; }),
               InputEnded);
  EXPECT_EQ(timeout, kEscapeThenLetterMs);
  // a at the first present; Alt+G after the one made while Esc waited.
  EXPECT_EQ(handled_at, (std::vector<int>{1, 2}));
}

// A handler that ends the loop on the held Esc ends it there: what came after, read to tell it
// from a letter, goes nowhere.
TEST(EventPump, EndsOnTheHeldEscWhenItsHandlerSaysSo) {
  MemoryTerminal terminal;
  terminal.Key(Key::Esc);
  terminal.Key(Key::Tab);
  std::vector<InputEvent> handled;
  PumpEvents(
      terminal, [] {},
      [&](const InputEvent& event) {
        handled.push_back(event);
        return true;
      },
      [] { return true; });
  EXPECT_EQ(handled, std::vector<InputEvent>{Esc()});
}

}  // namespace
}  // namespace rt
