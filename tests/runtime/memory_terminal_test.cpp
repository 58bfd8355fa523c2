/*
 * Checks the scripted in-memory terminal that stands in for a real one. Input is queued and read
 * back as events with simulated times, waiting reads run queued idle steps in order, and each
 * present is compared with the screen presented before it.
 */
#include "runtime/terminal/memory/memory_terminal.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(MemoryTerminalTest, ScriptsKeysTextAndTimedMouseEvents) {
  MemoryTerminal terminal;
  terminal.Type("aé☺");
  terminal.Key(Key::Tab, kShift);
  terminal.Click(3, 4);
  terminal.DoubleClick(5, 6);
  std::vector<InputEvent> events;
  while (auto event = terminal.Read(0)) events.push_back(*event);
  // Three characters, one Tab, two events for the click and four for the double click make 10.
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).ch, U'a');
  EXPECT_EQ(std::get<KeyEvent>(events[1]).ch, U'é');
  EXPECT_EQ(std::get<KeyEvent>(events[2]).ch, U'☺');
  EXPECT_EQ(std::get<KeyEvent>(events[3]), (KeyEvent{Key::Tab, 0, true}));
  const auto mouse = [&](std::size_t i) { return std::get<MouseEvent>(events[i]); };
  EXPECT_EQ(mouse(4), (MouseEvent{MouseAction::Press, 0, 3, 4, 1000}));
  EXPECT_EQ(mouse(5), (MouseEvent{MouseAction::Release, 0, 3, 4, 1000}));
  EXPECT_EQ(mouse(6).time_ms, 2000);
  // The second press of the double click comes 100 ms after the first, 2100 against 2000.
  EXPECT_EQ(mouse(8), (MouseEvent{MouseAction::Press, 0, 5, 6, 2100}));
  EXPECT_EQ(mouse(9).action, MouseAction::Release);
}

TEST(MemoryTerminalTest, WaitingReadsRunIdleStepsThenEnd) {
  MemoryTerminal terminal;
  std::vector<int> ran;
  terminal.AtIdle([&] { ran.push_back(1); });
  terminal.AtIdle([&] {
    ran.push_back(2);
    terminal.Key(Key::Enter);
  });
  EXPECT_EQ(terminal.Read(0), std::nullopt);  // a read that does not wait runs no step
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(terminal.steps_left(), 2U);
  EXPECT_EQ(terminal.Read(-1), std::nullopt);  // the step pushed nothing
  EXPECT_EQ(terminal.steps_left(), 1U);
  // The read that runs a step also returns the input the step pushed, here Enter.
  EXPECT_EQ(terminal.Read(50), std::optional<InputEvent>(KeyEvent{Key::Enter}));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(terminal.steps_left(), 0U);
  // With no input and no steps left, a waiting read throws instead of blocking.
  EXPECT_THROW(terminal.Read(-1), InputEnded);
}

TEST(MemoryTerminalTest, CountsPresentsAndTheCellsEachOneChanged) {
  MemoryTerminal terminal;
  Screen screen;
  terminal.Present(screen, std::nullopt);
  EXPECT_EQ(terminal.changed_cells(), kScreenColumns * kScreenRows);
  screen.PutText(1, 2, "ab", 15, 1);
  terminal.Present(screen, CellPosition{3, 2});
  // Just the cells of "a" and "b" differ from the last present; the cursor adds nothing to the
  // count.
  EXPECT_EQ(terminal.changed_cells(), 2);
  EXPECT_EQ(terminal.RowText(2).substr(0, 4), " ab ");
  EXPECT_EQ(terminal.cursor()->column, 3);
  terminal.RedrawAll();
  terminal.Present(screen, std::nullopt);
  EXPECT_EQ(terminal.changed_cells(), kScreenColumns * kScreenRows);
  EXPECT_EQ(terminal.presents(), 3);
  EXPECT_EQ(terminal.redraws(), 1);
}

}  // namespace
}  // namespace rt
