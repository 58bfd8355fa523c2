// pty-bench: runs the editor in an 80x25 pty through the test harness, again and again, taking
// turns with a peer program (dialog --msgbox) and the floor (a program that writes one frame in
// one write) measured the same way, and prints Markdown tables of the medians: start-up, first
// frame and memory against the peer and the floor, then the bytes and latency of each step of a
// scripted session, each against its target.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor_scenario.h"
#include "pty_measure.h"
#include "runtime/terminal/tty/terminal_profile.h"
#include "tests/support/scratch_folder.h"

namespace {

using bench::RunFigures;

constexpr const char* kUsage = "usage: pty-bench [--runs N] [--editor PROGRAM]\n";

// Start to the first frame against the peer's and the floor's, the first frame's bytes and peak
// memory against the peer's.
constexpr double kStartRatioTarget = 0.7;
constexpr double kStartFloorTarget = 1.3;
constexpr double kBytesRatioTarget = 2.0;
constexpr double kMemoryRatioTarget = 0.6;
// The start-up's target against the floor holds in every series of this many rounds.
constexpr int kSeriesRounds = 11;

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double MedianOf(const std::vector<RunFigures>& runs,
                const std::function<double(const RunFigures&)>& get) {
  std::vector<double> values;
  for (const RunFigures& run : runs) values.push_back(get(run));
  return Median(values);
}

const char* Verdict(bool met) {
  return met ? "met" : "**missed**";
}

std::string Ratio(double mine, double theirs) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", theirs > 0 ? mine / theirs : 0);
  return text;
}

std::string Target(double ratio_target, const char* against, double mine, double theirs) {
  if (ratio_target <= 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, "≤ %.1f × the %s: %s", ratio_target, against,
                Verdict(theirs > 0 && mine / theirs <= ratio_target));
  return text;
}

void PrintStartUp(const std::vector<RunFigures>& editor, const std::vector<RunFigures>& peer,
                  const std::vector<RunFigures>& floor) {
  struct Row {
    const char* name;
    const char* format;
    std::function<double(const RunFigures&)> get;
    double ratio_target;  // against the peer; 0: none
    double floor_target;  // against the floor; 0: none
  };
  const Row rows[] = {
      {"Start to the version box fully drawn, ms", "%.2f",
       [](const RunFigures& r) { return r.first_frame_ms; }, kStartRatioTarget, kStartFloorTarget},
      {"Bytes of that first frame", "%.0f", [](const RunFigures& r) { return r.first_frame_bytes; },
       kBytesRatioTarget, 0},
      {"Peak resident memory, KiB", "%.0f", [](const RunFigures& r) { return r.peak_rss_kib; },
       kMemoryRatioTarget, 0},
  };
  std::printf("| Start-up | Editor | Peer | Editor / peer | Floor | Editor / floor | Target |\n");
  std::printf("|---|--:|--:|--:|--:|--:|---|\n");
  for (const Row& row : rows) {
    const double mine = MedianOf(editor, row.get);
    const double theirs = MedianOf(peer, row.get);
    const double lowest = MedianOf(floor, row.get);
    std::string targets = Target(row.ratio_target, "peer", mine, theirs);
    if (row.floor_target > 0) targets += "; " + Target(row.floor_target, "floor", mine, lowest);
    std::printf("| %s | ", row.name);
    std::printf(row.format, mine);
    std::printf(" | ");
    std::printf(row.format, theirs);
    std::printf(" | %s | ", Ratio(mine, theirs).c_str());
    std::printf(row.format, lowest);
    std::printf(" | %s | %s |\n", Ratio(mine, lowest).c_str(), targets.c_str());
  }
}

// The first frame against the floor's, in each whole series of rounds.
void PrintSeries(const std::vector<RunFigures>& editor, const std::vector<RunFigures>& floor) {
  const auto first_frame = [](const RunFigures& r) { return r.first_frame_ms; };
  std::string ratios;
  bool met = true;
  for (std::size_t from = 0; from + kSeriesRounds <= editor.size(); from += kSeriesRounds) {
    const auto series = [from](const std::vector<RunFigures>& runs) {
      return std::vector<RunFigures>(
          runs.begin() + static_cast<std::ptrdiff_t>(from),
          runs.begin() + static_cast<std::ptrdiff_t>(from) + kSeriesRounds);
    };
    const double mine = MedianOf(series(editor), first_frame);
    const double lowest = MedianOf(series(floor), first_frame);
    met = met && mine / lowest <= kStartFloorTarget;
    ratios += (ratios.empty() ? "" : ", ") + Ratio(mine, lowest);
  }
  if (ratios.empty()) return;
  std::printf(
      "\nThe first frame against the floor's, the medians of each series of %d rounds in turn: "
      "%s; ≤ %.1f × in every series: %s.\n",
      kSeriesRounds, ratios.c_str(), kStartFloorTarget, Verdict(met));
}

std::string StepTarget(const bench::Step& step, double bytes) {
  if (step.byte_budget == 0) return "";
  return "≤ " + std::to_string(step.byte_budget) + " bytes: " + Verdict(bytes <= step.byte_budget);
}

// Whether any run repainted the whole screen, and whether that was what the step asked for.
std::string RepaintCell(const bench::Step& step, bool repainted) {
  if (repainted == step.repaints) return repainted ? "yes" : "no";
  return repainted ? "yes: **missed**" : "no: **missed**";
}

void PrintSteps(const bench::Scenario& scenario, const std::vector<RunFigures>& runs) {
  std::printf("| Step | Bytes | Latency, ms | Whole screen repainted | Target |\n");
  std::printf("|---|--:|--:|---|---|\n");
  for (std::size_t s = 0; s < scenario.steps.size(); ++s) {
    const bench::Step& step = scenario.steps[s];
    if (step.name.empty()) continue;
    const double bytes = MedianOf(runs, [s](const RunFigures& r) { return r.steps[s].bytes; });
    const double latency =
        MedianOf(runs, [s](const RunFigures& r) { return r.steps[s].latency_ms; });
    const bool repainted = std::any_of(
        runs.begin(), runs.end(), [s](const RunFigures& r) { return r.steps[s].full_repaint; });
    std::printf("| %s | %.0f | %.2f | %s | %s |\n", step.name.c_str(), bytes, latency,
                RepaintCell(step, repainted).c_str(), StepTarget(step, bytes).c_str());
  }
}

int Main(int argc, char** argv) {
  int runs = 21;
  std::string editor = EDITOR_PROGRAM;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 == argc) throw std::invalid_argument("missing the value of " + arg);
    if (arg == "--runs") {
      runs = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--editor") {
      editor = argv[++i];
    } else {
      throw std::invalid_argument("unknown option " + arg);
    }
  }

  const tests::ScratchFolder folder;
  const bench::Scenario scenario = bench::EditorScenario(editor, folder);
  const bench::Scenario peer = bench::PeerScenario();
  const bench::Scenario floor = bench::FloorScenario(FLOOR_PROGRAM);
  std::vector<RunFigures> editor_runs;
  std::vector<RunFigures> peer_runs;
  std::vector<RunFigures> floor_runs;
  // Taking turns, so that a change in the machine's load touches all alike.
  for (int run = 0; run < runs; ++run) {
    editor_runs.push_back(bench::MeasureOnce(scenario));
    peer_runs.push_back(bench::MeasureOnce(peer));
    floor_runs.push_back(bench::MeasureOnce(floor));
  }

  std::printf(
      "Medians of %d runs in an 80x25 pty (TERM=xterm-256color, LANG=C.UTF-8), read through "
      "libvterm; the editor on a generated V1.0 FLIGHT.OVL, the peer `dialog --msgbox` and the "
      "floor `one-write-frame` (one coloured frame in a single write, linked as the editor is) "
      "taking turns with it.\n\n",
      runs);
  PrintStartUp(editor_runs, peer_runs, floor_runs);
  PrintSeries(editor_runs, floor_runs);
  std::printf("\n");
  PrintSteps(scenario, editor_runs);
  std::printf(
      "\nA frame's time and a step's latency run to the last byte of its output, read once the "
      "output has been quiet for %d ms. Only Ctrl+L, a resize and a resume may repaint the whole "
      "screen. Esc waits %d ms to be told from the start of a key's sequence (ESCDELAY).\n",
      bench::kQuietMs, rt::EscDelayFrom(nullptr));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "pty-bench: %s\n%s", error.what(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pty-bench: %s\n", error.what());
    return 1;
  }
}
