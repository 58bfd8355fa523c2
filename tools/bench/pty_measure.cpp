/*
 * Drives a program in a pty session through a scenario and turns what the session recorded into
 * figures. The order is fixed: first frame, steps, then SIGTERM and exit, which yields the peak
 * memory. Each wait for a condition is followed by a wait for quiet, so trailing output is charged
 * to the frame or step that caused it.
 */
#include "pty_measure.h"

#include <signal.h>

#include <algorithm>
#include <chrono>

namespace bench {
namespace {

using harness::Clock;
using harness::PtySession;
using harness::VtScreen;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Waits until the step is done, by its screen condition or by any output after `mark`.
void WaitForStep(PtySession& session, const Step& step, std::size_t mark) {
  if (step.shows.empty() && step.hides.empty()) {
    session.WaitFor([&](const VtScreen&) { return session.Mark() > mark; },
                    "output after the step \"" + step.keys + "\"");
    return;
  }
  session.WaitFor(
      [&](const VtScreen& screen) {
        // An empty text counts as met, so a step may give just one of the two.
        return (step.shows.empty() || screen.Contains(step.shows)) &&
               (step.hides.empty() || !screen.Contains(step.hides));
      },
      "the screen after the step " + (step.name.empty() ? "\"" + step.keys + "\"" : step.name));
}

}  // namespace

bool IsFullRepaint(std::string_view output) {
  return output.find("\x1b[2J") != std::string_view::npos;
}

RunFigures MeasureOnce(const Scenario& scenario) {
  RunFigures figures;
  PtySession session(scenario.spawn);
  session.WaitFor(
      [&](const VtScreen& screen) {
        return std::all_of(scenario.ready.begin(), scenario.ready.end(),
                           [&](const std::string& text) { return screen.Contains(text); });
      },
      "the first frame");
  session.WaitForQuiet(kQuietMs);
  // Timed to the last output, not to now, which leaves the quiet wait out of the figure.
  figures.first_frame_ms = Ms(session.LastOutputTime() - session.StartTime());
  figures.first_frame_bytes = static_cast<double>(session.Mark());
  for (const Step& step : scenario.steps) {
    // Taken before the keys go out, or a fast answer could be missed. A mark of 5000 that grows to
    // 5120 makes a step of 120 bytes.
    const std::size_t mark = session.Mark();
    const Clock::time_point sent = Clock::now();
    session.Send(step.keys);
    WaitForStep(session, step, mark);
    session.WaitForQuiet(kQuietMs);
    const std::string_view output = session.OutputSince(mark);
    figures.steps.push_back({static_cast<double>(output.size()),
                             Ms(session.LastOutputTime() - sent), IsFullRepaint(output)});
  }
  session.Signal(SIGTERM);
  figures.peak_rss_kib = static_cast<double>(session.WaitForExit().max_rss_kb);
  return figures;
}

}  // namespace bench
