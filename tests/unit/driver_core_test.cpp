// The driver core over a platform of scripted primitives: what each wait takes in, the sizes it
// measures, and what it writes and when, in the order the platform sees it.

#include "runtime/terminal/driver/driver_core.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "runtime/terminal/vt/size_message.h"

namespace rt {
namespace {

// A resize that a wait takes in.
struct NewSize {
  ScreenSize size;
};
// What one wait takes in, in the order it came.
using Arrival = std::variant<InputEvent, NewSize>;

struct Interrupted {};

class ScriptedDriver final : public DriverCore, public CellWriter {
 public:
  static constexpr ScreenSize kMinimum{40, 10};

  ScriptedDriver() : DriverCore("Test", {.minimum = kMinimum}) { UseRenderer({}); }

  // What the next waits take in, one list for each wait.
  std::deque<std::vector<Arrival>> waits;
  ScreenSize size{80, 25};
  // What the platform saw: "take", "give back", and each write.
  std::vector<std::string> seen;
  // The rows of each write of cells, as first-last.
  std::vector<std::string> cell_rows;

  void DrawCells() { DrawThroughCells(this); }

  bool Interactive() const override { return false; }
  void WaitForKey() override {}

 protected:
  void Take() override {
    taken_ = true;
    seen.push_back("take");
  }
  bool Taken() const override { return taken_; }
  void GiveBack() override {
    if (taken_) seen.push_back("give back");
    taken_ = false;
  }
  std::optional<ScreenSize> MeasureSize() override { return size; }
  void Write(std::string_view bytes) override { seen.push_back("write " + std::string(bytes)); }
  void Wait(std::int64_t) override {
    if (waits.empty()) throw Interrupted{};  // the script is done: nothing more comes
    std::vector<Arrival> arrivals = std::move(waits.front());
    waits.pop_front();
    for (Arrival& arrival : arrivals) {
      if (const auto* resize = std::get_if<NewSize>(&arrival)) {
        size = resize->size;
        SizeMayHaveChanged();
      } else {
        input_.push_back(std::get<InputEvent>(arrival));
      }
    }
  }
  std::optional<InputEvent> NextInput() override {
    if (input_.empty()) return std::nullopt;
    InputEvent event = input_.front();
    input_.pop_front();
    return event;
  }
  [[noreturn]] void Interrupt() override {
    GiveBack();
    throw Interrupted{};
  }

  void WriteCells(const Screen&, int first_row, int last_row) override {
    cell_rows.push_back(std::to_string(first_row) + "-" + std::to_string(last_row));
  }
  void PlaceCaret(std::optional<CellPosition>) override {}

 private:
  bool taken_ = false;
  std::deque<InputEvent> input_;
};

const InputEvent kEnter = KeyEvent{.key = Key::Enter};
const InputEvent kCtrlC = KeyEvent{.key = Key::Char, .ch = 'c', .ctrl = true};

// A change of the rows alone, or of the columns alone, is a new size: the Read that sees it
// returns nothing, so that a screen of that size comes, and Size tells it.
TEST(DriverCore, ANewNumberOfRowsOrOfColumnsAloneIsAResize) {
  const ScreenSize sizes[] = {{80, 30}, {100, 25}, {100, 30}};
  for (const ScreenSize& to : sizes) {
    SCOPED_TRACE(std::to_string(to.columns) + "x" + std::to_string(to.rows));
    ScriptedDriver driver;
    driver.Present(Screen(80, 25), std::nullopt);
    driver.waits = {{NewSize{to}}, {kEnter}};
    EXPECT_EQ(driver.Read(-1), std::nullopt);
    EXPECT_EQ(driver.Size(), to);
    EXPECT_EQ(driver.Read(-1), std::optional<InputEvent>(kEnter));
  }
}

// A resize and a key that one wait takes in are read in the order they came: first the resize
// (nothing, for a screen of the new size), then the key, which is not lost.
TEST(DriverCore, AResizeAndAKeyOfOneWaitAreReadInTurn) {
  ScriptedDriver driver;
  driver.Present(Screen(80, 25), std::nullopt);
  driver.waits = {{NewSize{{90, 25}}, kEnter}};
  EXPECT_EQ(driver.Read(-1), std::nullopt);
  EXPECT_EQ(driver.Size(), (ScreenSize{90, 25}));
  driver.Present(Screen(90, 25), std::nullopt);
  EXPECT_EQ(driver.Read(-1), std::optional<InputEvent>(kEnter));
}

// Through the console's cells, a frame writes only the rows from the first to the last that
// changed, and a frame that changed nothing writes none; a redraw writes them all.
TEST(DriverCore, TheCellsPathWritesOnlyTheRowsThatChanged) {
  ScriptedDriver driver;
  driver.DrawCells();
  Screen screen(80, 25);
  driver.Present(screen, std::nullopt);
  screen.PutText(3, 5, "x", 7, 0);
  driver.Present(screen, std::nullopt);
  screen.PutText(3, 2, "y", 7, 0);
  screen.PutText(3, 9, "y", 7, 0);
  driver.Present(screen, std::nullopt);
  driver.Present(screen, std::nullopt);
  driver.RedrawAll();
  driver.Present(screen, std::nullopt);
  EXPECT_EQ(driver.cell_rows, (std::vector<std::string>{"0-24", "5-5", "2-9", "0-24"}));
}

// Ctrl+C while the terminal is too small ends the program; the size message that the same wait
// brought is written first, then the terminal given back.
TEST(DriverCore, CtrlCWhileTooSmallWritesTheSizeMessageBeforeTheTerminalGoesBack) {
  ScriptedDriver driver;
  driver.Present(Screen(80, 25), std::nullopt);
  driver.seen.clear();
  driver.waits = {{NewSize{{30, 8}}, kCtrlC}};
  EXPECT_THROW(driver.Read(-1), Interrupted);
  const std::string message = SizeMessage("Test", ScriptedDriver::kMinimum, 30, 8);
  ASSERT_EQ(driver.seen.size(), 2U);
  EXPECT_NE(driver.seen[0].find(message), std::string::npos) << driver.seen[0];
  EXPECT_EQ(driver.seen[1], "give back");
}

}  // namespace
}  // namespace rt
