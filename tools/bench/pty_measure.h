#pragma once

#include <string>
#include <vector>

#include "tests/harness/pty_session.h"

// One run of a program in a pty through the test harness: the time and bytes of its first
// frame, then the bytes and latency of each scripted step, and its peak memory.
namespace bench {

struct Step {
  std::string name;  // a row of the table; empty for a step that only leads to the next one
  std::string keys;  // as the terminal sends them
  // The step is done once `shows` is on the screen and `hides` is not; with neither, once any
  // output came. Either way its output counts until the program has been quiet a while.
  std::string shows;
  std::string hides;
  int byte_budget = 0;    // the most bytes the step may cost; 0: no budget
  bool repaints = false;  // a repaint of the whole screen is what the step asks for
};

struct Scenario {
  harness::SpawnOptions spawn;
  std::vector<std::string> ready;  // the first frame is drawn once all of these are on the screen
  std::vector<Step> steps;
};

struct StepFigures {
  double bytes = 0;
  double latency_ms = 0;  // from the keys sent to the step's last byte read
  bool full_repaint = false;
};

struct RunFigures {
  double first_frame_ms = 0;  // from the start of the process to the frame's last byte read
  double first_frame_bytes = 0;
  double peak_rss_kib = 0;
  std::vector<StepFigures> steps;
};

// After a frame or a step, the output counts as complete once none has come for this long.
inline constexpr int kQuietMs = 30;

// Runs the scenario once and ends the program with SIGTERM. Throws harness::HarnessError when a
// frame or a step does not come.
RunFigures MeasureOnce(const Scenario& scenario);

// Whether the output clears the terminal to draw everything anew.
bool IsFullRepaint(std::string_view output);

}  // namespace bench
